/*
 * Keeps a copy of the cells last drawn and of the cursor's state, and sends the terminal only the
 * difference. Drawing happens with the cursor hidden; afterwards it is placed and shown, or stays
 * hidden.
 */
#include "platform/posix/cellview.h"

#include <stdio.h>
#include <string.h>

#include "platform/posix/clock.h"

namespace zem {

const char CellView::kBell[] = "\a";

void CellView::Update(const CellScreen& screen, bool cursor_hidden,
                      CellDiffPlace place, std::string& out) {
  clock_gettime(CLOCK_MONOTONIC, &last_update_);
  const uint8_t* cells = screen.Cells();
  // Without a valid copy the cells count as changed, so the early returns below are reached only
  // when the remembered cursor state holds.
  bool cells_changed = !valid_ || memcmp(cells, shown_, sizeof shown_) != 0;
  int row = place.Top + screen.CursorY() - 1;
  int col = place.Left + screen.CursorX() - 1;
  if (cells_changed) {
    if (cursor_shown_ || !valid_) out += "\033[?25l";
    cursor_shown_ = false;
    DrawCellDiff(cells, valid_ ? shown_ : nullptr, CellScreen::kRows,
                 CellScreen::kColumns, place, out, Colours);
    memcpy(shown_, cells, sizeof shown_);
  } else if (!cursor_hidden && cursor_shown_ && row == cursor_row_ &&
             col == cursor_col_) {
    return;
  } else if (cursor_hidden && !cursor_shown_) {
    return;
  }
  if (cursor_hidden) {
    if (cursor_shown_) out += "\033[?25l";
    cursor_shown_ = false;
  } else {
    char move[40];
    snprintf(move, sizeof move, "\033[%d;%dH", row + 1, col + 1);
    out += move;
    if (!cursor_shown_) out += "\033[?25h";
    cursor_shown_ = true;
    cursor_row_ = row;
    cursor_col_ = col;
  }
  valid_ = true;
}

bool CellView::UpdateDue() const { return MillisecondsSince(last_update_) >= 50; }

bool CellView::ToneRings(uint16_t hertz) {
  bool rings = !sounding_ && hertz != 0 && MillisecondsSince(last_bell_) >= 200;
  if (rings) clock_gettime(CLOCK_MONOTONIC, &last_bell_);
  // Set even when no bell rang: a tone that starts too soon after the last bell stays silent until
  // Silence is called.
  sounding_ = true;
  return rings;
}

}  // namespace zem
