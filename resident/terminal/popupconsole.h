// The console of zemtsr's pop-up on a terminal: the 80 x 25 cells drawn
// over the child's screen, centred in a larger terminal, with keys decoded
// from the bytes the terminal sends (the sequences of the terminal
// console). While it waits for a key, the child's output keeps flowing
// into the child's screen copy.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/cellconsole.h"
#include "platform/posix/cellview.h"
#include "platform/posix/terminalkeys.h"

namespace zem {

class Passthrough;

// Thrown out of the key reading when the terminal is gone: nobody is left
// to answer the pop-up.
struct TerminalLost {};

// The line that stands at the top of a terminal too small for the pop-up.
std::string TooSmallLine(int cols, int rows);

class PopupConsole final : public CellConsole {
 public:
  explicit PopupConsole(Passthrough& pass) : pass_(pass) {}

  // From now on the cells are shown on the terminal (from the next wait
  // for a key on), over what it shows; keys typed with the hot key first.
  // False (nothing shown) when the keys cannot be decoded: no terminal
  // description for $TERM, nor for xterm.
  bool Show(const std::string& typed_ahead);
  void Hide() { shown_ = false; }
  // Where the pop-up's top left cell stands on the terminal (0-based).
  int Left() const { return left_; }
  int Top() const { return top_; }

  uint8_t ReadKey() override;
  bool KeyPressed() override;
  void Tone(uint16_t hertz) override;
  void Wait(uint16_t milliseconds) override;
  void Silence() override { view_.Silence(); }
  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override;
  uint16_t EquipmentWord() override { return 0x0020; }  // colour
  bool KeyWasPasted() override { return last_pasted_; }
  bool KeyWasGlyph() override { return last_glyph_; }

 protected:
  void Bell() override;
  void Written() override;

 private:
  void Place();
  void Flush();
  // False when the time ran out with nothing.
  bool TakeInput(int timeout_ms);
  bool StartKeys();

  Passthrough& pass_;
  bool shown_ = false;
  bool valid_ = false;  // the too-small line stands on the terminal
  bool too_small_ = false;
  int left_ = 0, top_ = 0;
  CellView view_;
  ByteKeys keys_;
  bool keys_started_ = false;
  bool keys_ready_ = false;
  bool last_pasted_ = false;
  bool last_glyph_ = false;
};

}  // namespace zem
