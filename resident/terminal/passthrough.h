// The real terminal with a child program on a pseudo-terminal behind it:
// keys go to the child, the child's output to the terminal and into the
// libvterm copy of its screen, window size changes and signals on to the
// child. For a pop-up the terminal is taken from the child and given back
// later with the child's screen and modes as they are by then, while the
// child goes on running.
#pragma once
#include <memory>
#include <string>

#include "resident/terminal/pty.h"
#include "resident/terminal/termmodes.h"
#include "resident/terminal/vtscreen.h"

namespace zem {

class HotKeyMatcher;

class Passthrough {
 public:
  Passthrough();
  ~Passthrough();
  Passthrough(const Passthrough&) = delete;
  Passthrough& operator=(const Passthrough&) = delete;

  // Puts the terminal on standard input and output into raw mode and
  // starts the child on a pty of its size, after writing greeting to the
  // terminal (it is part of the child's screen from then on). False with a
  // message in error.
  bool Start(char* const* argv, const std::string& greeting, std::string& error);

  enum Event { kHotKey, kChildEnded };
  // Passes everything through until the hot key (taken out of the input;
  // what followed it in the same read is in PendingKeys) or the child's
  // end.
  Event Run(HotKeyMatcher& hot);
  std::string& PendingKeys() { return pending_keys_; }

  // The pop-up. BeginPopup leaves the terminal in plain modes for drawing;
  // from then on the child's output only goes into its screen copy and its
  // queries are answered from there.
  void BeginPopup();
  // Waits up to timeout_ms (-1: no limit) for input and appends the keys to
  // keys, taking in the child's output meanwhile; resized is set when the
  // terminal changed its size (Rows, Cols). Returns as soon as there are
  // keys, a resize, or the time is up.
  void Wait(int timeout_ms, std::string& keys, bool& resized);
  // The child's screen as it is now, its modes, pen and cursor.
  void EndPopup();
  // During the pop-up: the child's screen as it is now, without its modes
  // (after a resize, before the pop-up is drawn again).
  void RedrawChildScreen();

  void Write(const std::string& bytes);  // to the terminal
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  bool ChildEnded() const { return child_.Ended(); }
  // Standard input has ended: the terminal is gone.
  bool TerminalGone() const { return terminal_gone_; }

  // After the child's end: gives the terminal back as it was found (also
  // switching off what the child left on) and returns the child's exit
  // status.
  int Finish();

  // The terminal modes saved at Start are put back (also from the handler
  // of a signal that ends zemtsr, which switches off the child's modes
  // first).
  static void RestoreTerminal();

 private:
  void ReadSize();
  void OnResize();
  bool Poll(int timeout_ms, std::string& input, bool* resized);
  void TakeChildOutput();
  bool ReapChild();
  void TakeSignals(bool* resized);
  void FlushToChild();
  void LoseTerminal();
  void DrawChild(bool after_popup, bool child_modes);
  std::string EndChildSequence();
  std::string LeaveSequence() const;
  void UpdateLeaveSequence();
  static void ToChild(const char* bytes, size_t count, void* user);

  PtyChild child_;
  std::unique_ptr<VtScreen> vt_;
  TermModes modes_;
  int rows_ = 24, cols_ = 80;
  bool popup_ = false;
  bool shown_alt_ = false;      // the terminal shows the alternate screen
  std::string shown_primary_;   // the normal screen when the pop-up began
  std::string to_child_;        // keys the pty has not taken yet
  std::string pending_keys_;
  bool child_output_closed_ = false;
  bool terminal_gone_ = false;
  bool poll_failed_ = false;  // the wait itself failed: nothing to wait for
};

}  // namespace zem
