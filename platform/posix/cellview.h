// What a terminal shows of the 80 x 25 cells, and the rules both native
// consoles (zem's and zemtsr's pop-up) follow to keep it up to date: the
// cells that changed go out through the one diff (celldiff) when the
// program waits, or when output has run for 50 ms, so long writes cost one
// update; the cursor is hidden while cells are drawn and put back at its
// cell afterwards; and a tone rings the bell once.
#pragma once
#include <stdint.h>
#include <time.h>

#include <string>

#include "platform/cellscreen.h"
#include "platform/posix/celldiff.h"

namespace zem {

class CellView {
 public:
  // The terminal shows something else now (taken over, resized, back
  // from a stop): the next update draws every cell.
  void Forget() { valid_ = false; }
  bool Forgotten() const { return !valid_; }

  // Appends to out what brings the terminal in line with screen, drawn
  // with its top left cell at place: the cells that changed, then the
  // cursor at its cell or hidden. Nothing when nothing changed.
  void Update(const CellScreen& screen, bool cursor_hidden, CellDiffPlace place,
              std::string& out);
  // Output has run for a while since the last update: time for the next.
  bool UpdateDue() const;

  // A tone: whether it rings the bell now. A terminal has no speaker to
  // tune: one bell per tone, none while a tone is already sounding or the
  // last bell is not 200 ms old (keys repeated against the end of a field
  // would ring on and on).
  bool ToneRings(uint16_t hertz);
  void Silence() { sounding_ = false; }
  // The bell of character 7.
  static const char kBell[];

  ColourDepth Colours = ColourDepth::k16;

 private:
  uint8_t shown_[CellScreen::kImageSize];
  bool valid_ = false;
  int cursor_row_ = 0, cursor_col_ = 0;  // on the terminal, 0-based
  bool cursor_shown_ = false;
  struct timespec last_update_ = {0, 0};
  struct timespec last_bell_ = {0, 0};
  bool sounding_ = false;
};

}  // namespace zem
