// The framed one-line window in which zem asks for the dictionary path.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

constexpr uint8_t kPathTextColour = 11;
constexpr uint8_t kPathBackground = 0;

// Draws a box with its top-left corner at (column, row) over the screen,
// edits a field of width characters of the given FieldKind in it until
// Enter or ESC, and restores screen, window and cursor. Returns the text,
// or the empty text after ESC.
ShortString<79> AskFilePath(uint8_t column, uint8_t row, uint8_t width,
                            uint8_t kind, StrRef title, StrRef initial);

}  // namespace zem
