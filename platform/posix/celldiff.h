// The text screen on a terminal, as escape sequences: the 80 x 25 cells
// (CP437 character, DOS attribute) that differ from what the terminal shows
// now, each at its place, with the DOS colours as ANSI colours. A pure
// function of the two images, so the same drawing serves wherever cells go
// onto a terminal.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/cellscreen.h"

namespace zem {

// DOS colour number (0-7) to ANSI colour number: red and blue swapped.
extern const uint8_t kDosToAnsiColour[8];

struct CellDiffPlace {
  int Left = 0, Top = 0;  // where the image's top left cell stands (0-based)
};

// How many colours the terminal shows: the DOS colours as ANSI colours
// (bright ones as 90-97), eight with bold for the bright ones, or none
// (a background as reverse video, bright text bold).
enum class ColourDepth { k16, k8, kMono };
// The depth of the terminal's description (terminfo's colors).
ColourDepth ColourDepthOf(int colours);

// Appends to out what turns the terminal from shown (null: unknown, all is
// drawn) into want, both images of rows x cols cells of two bytes, and
// leaves the default pen. The cursor ends after the last cell drawn.
void DrawCellDiff(const uint8_t* want, const uint8_t* shown, int rows,
                  int cols, CellDiffPlace place, std::string& out,
                  ColourDepth depth = ColourDepth::k16);

// The SGR sequence of a DOS attribute (blink included) in that depth.
void AppendDosAttr(std::string& out, uint8_t attr,
                   ColourDepth depth = ColourDepth::k16);

// The screen's text as lines for a terminal or a stream: the rows down to
// the last one with a character, each without its trailing blanks, the
// glyphs in UTF-8, each row ended by a line feed.
std::string CellScreenText(const CellScreen& screen);

}  // namespace zem
