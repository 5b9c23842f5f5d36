// What stands between a child program's output and libvterm: every escape
// sequence is passed on in a form the library handles safely, the rest of
// the bytes as they are. libvterm 0.1.4 crashes or hangs on some input (a
// control sequence of more than 16 parameters, a repeat before any
// character, a screen shrunk while insert mode is on), so the screen copy
// only ever sees:
//   - control sequences of at most kMaxArgs parameters and sub-parameters
//     (SGR and mode switches with more are split into several of their
//     kind, other sequences cut), every number at most kMaxNumber, at most
//     two intermediate bytes; a malformed one is dropped whole;
//   - no repeat (REP): the guard writes the last character out again
//     itself, at most one screen full;
//   - escape sequences with at most two intermediate bytes;
//   - no C1 control written in UTF-8 (U+0080-U+009F).
// The sink hears, besides the bytes, where the cursor may have been put
// back to a saved place (which may lie outside a screen shrunk since).
// The terminal itself gets the child's bytes unchanged; this is only for
// the copy.
#pragma once
#include <stddef.h>

#include <string>

namespace zem {

class VtGuard {
 public:
  static const int kMaxArgs = 16;
  static const int kMaxNumber = 9999;
  static const size_t kMaxSequence = 512;  // longer ones are dropped

  class Sink {
   public:
    virtual void Bytes(const char* bytes, size_t count) = 0;
    // The bytes so far may have restored a saved cursor position.
    virtual void CursorRestored() = 0;
    // The rows above the screen are to be forgotten (ED 3).
    virtual void HistoryErased() = 0;

   protected:
    ~Sink() = default;
  };

  void SetSize(int rows, int cols) { cells_ = rows * cols; }
  void Feed(const char* bytes, size_t count, Sink& sink);
  // Insert mode (IRM) as the child left it.
  bool InsertMode() const { return insert_; }
  // Whether left and right margins can be set (DECLRMM): then CSI s sets
  // them rather than saving the cursor.
  bool SideMargins() const { return side_margins_; }

 private:
  void Flush(Sink& sink);
  void Csi(Sink& sink);
  void Esc(char final, Sink& sink);
  void TrackCharacter(unsigned char u);
  void Restoring();

  enum State { kGround, kEsc, kCsi, kString, kStringEsc };
  State state_ = kGround;
  std::string seq_;      // the sequence being read, from its ESC on
  std::string pending_;  // plain bytes not yet handed to the sink
  std::string last_char_;  // the last character printed, for REP
  std::string char_;       // a character being read
  size_t char_length_ = 0;
  bool insert_ = false;
  bool side_margins_ = false;
  bool saved_ = false;  // a cursor was saved since the last reset
  bool bad_ = false;     // the sequence being read is dropped
  bool lead_c2_ = false; // C2 held back until the next byte tells
  int cells_ = 80 * 25;
};

}  // namespace zem
