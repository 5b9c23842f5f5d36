/*
 * Turns character and attribute pairs into text and escape sequences for a terminal. The drawing
 * compares two images cell by cell and remembers cursor and pen, so that moves and colours go out
 * only where they change. The plain text form drops attributes and trailing blanks.
 */
#include "platform/posix/celldiff.h"

#include <stdio.h>

#include "platform/posix/cp437.h"

namespace zem {

const uint8_t kDosToAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

ColourDepth ColourDepthOf(int colours) {
  return colours >= 16 ? ColourDepth::k16
         : colours >= 8 ? ColourDepth::k8
                        : ColourDepth::kMono;
}

// Each sequence starts with 0, which clears the previous pen, so no attribute depends on the one
// before. For 1Eh, fg is 14 and bg is 1: k16 gives 0;93;44, k8 gives 0;33;44;1 and kMono gives
// 0;7;1.
void AppendDosAttr(std::string& out, uint8_t a, ColourDepth depth) {
  char sgr[40];
  int fg = a & 0x0F, bg = (a >> 4) & 7;
  const char* blink = (a & 0x80) ? ";5" : "";
  const char* bold = (fg & 8) ? ";1" : "";
  if (depth == ColourDepth::k16)
    snprintf(sgr, sizeof sgr, "\033[0;%d;%d%sm",
             fg < 8 ? 30 + kDosToAnsiColour[fg] : 90 + kDosToAnsiColour[fg - 8],
             40 + kDosToAnsiColour[bg], blink);
  else if (depth == ColourDepth::k8)
    snprintf(sgr, sizeof sgr, "\033[0;%d;%d%s%sm", 30 + kDosToAnsiColour[fg & 7],
             40 + kDosToAnsiColour[bg], bold, blink);
  else
    snprintf(sgr, sizeof sgr, "\033[0%s%s%sm", bg ? ";7" : "", bold, blink);
  out += sgr;
}

std::string CellScreenText(const CellScreen& screen) {
  auto blank = [&](int x, int y) {
    uint8_t c = screen.Char(uint8_t(x), uint8_t(y));
    return c == ' ' || c == 0;
  };
  // Rows count from 1, so a blank screen leaves 0 here and gives an empty text.
  int last = 0;
  for (int y = 1; y <= CellScreen::kRows; ++y)
    for (int x = 1; x <= CellScreen::kColumns; ++x)
      if (!blank(x, y)) last = y;
  std::string text;
  for (int y = 1; y <= last; ++y) {
    int end = CellScreen::kColumns;
    while (end > 0 && blank(end, y)) --end;
    for (int x = 1; x <= end; ++x)
      AppendUtf8(text, Cp437ToUnicode(screen.Char(uint8_t(x), uint8_t(y))));
    text += '\n';
  }
  return text;
}

void DrawCellDiff(const uint8_t* want, const uint8_t* shown, int rows,
                  int cols, CellDiffPlace place, std::string& out,
                  ColourDepth depth) {
  // No attribute byte equals -1, so the first cell drawn sends its colours.
  int attr = -1;
  int at_row = -1, at_col = -1;  // where the terminal's cursor stands
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      int i = (y * cols + x) * 2;
      if (shown && want[i] == shown[i] && want[i + 1] == shown[i + 1]) continue;
      if (y != at_row || x != at_col) {
        char move[32];
        snprintf(move, sizeof move, "\033[%d;%dH", place.Top + y + 1,
                 place.Left + x + 1);
        out += move;
      }
      if (want[i + 1] != attr) {
        attr = want[i + 1];
        AppendDosAttr(out, uint8_t(attr), depth);
      }
      AppendUtf8(out, Cp437ToUnicode(want[i]));
      at_row = y;
      // After the last column this equals cols, which no x matches, so the next row starts with a
      // move and never relies on the terminal's line wrap.
      at_col = x + 1;
    }
  }
  out += "\033[0m";
}

}  // namespace zem
