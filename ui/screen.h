// Lowest layer of the text-mode toolkit: the current colour pair and text
// window, the cursor shape, the warning tone, text placement and frames.
// Positions are 1-based and relative to the current text window; text
// parameters use at most their first 79 characters.
#pragma once
#include <stdint.h>
#include "core/types.h"

namespace zem {

struct ColourPair {
  uint8_t Text;        // 0-15
  uint8_t Background;  // 0-7
};

// Changed only by SetColours; starts as 15 on 0.
extern ColourPair CurrentColours;

struct WindowRect {
  uint8_t Left, Top, Right, Bottom;  // absolute, 1-based
  uint8_t Width, Height;
};

// Always equal to the console's text window (set through SetWindow).
extern WindowRect CurrentWindow;

// False after HideCursor, true after ShowCursor.
extern bool CursorVisible;

// Frame styles of DrawFrame (any other value draws single lines).
constexpr uint8_t kFrameDouble = 205;
constexpr uint8_t kFrameHalfBlocks = 220;
constexpr uint8_t kFrameSquares = 254;
constexpr uint8_t kFrameSingle = 196;

// Caption colours of DrawFrame.
constexpr uint8_t kTitleColour = 15;
constexpr uint8_t kFooterColour = 15;

// Longest text any placement operation writes.
constexpr uint8_t kMaxText = 79;

// False when the equipment word says 80 x 25 monochrome; asked every call.
bool IsColourDisplay();

// Invalid corners (outside the screen, or left > right, top > bottom)
// change nothing. Returns whether the window was set.
bool SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void FullScreenWindow();
// The window and the cursor in it (window-relative), as a dialog saves
// and puts them back.
struct WindowState {
  uint8_t Left, Top, Right, Bottom;
  uint8_t Column, Row;
};
WindowState GetWindowState();
void SetWindowState(const WindowState& state);

// The colour rule shared with OpenWindow: text outside 0-15 -> 15,
// background outside 0-7 -> 0, equal colours or a monochrome display ->
// 15 on 0.
void ValidateColours(uint8_t& text, uint8_t& background);
void SetColours(uint8_t text, uint8_t background, bool clear);
void ApplyColours();
void InverseColours();
void NormalColours();

void SaveCursorShape();
void HideCursor();
void ShowCursor();

void Beep(int16_t count);  // 500 Hz for 200 ms, count times
void BeepOnce();

void WriteAt(uint8_t column, uint8_t row, StrRef text);
void WriteAtInColour(uint8_t column, uint8_t row, uint8_t colour, StrRef text);
// Starts at left + trunc((right - left) / 2 - length / 2), taken as a byte.
void WriteCentred(uint8_t left, uint8_t right, uint8_t row, StrRef text,
                  bool inverse, bool blink);
void WriteCharRow(uint8_t column, uint8_t row, uint8_t count, uint8_t c);
void WriteCharColumn(uint8_t column, uint8_t row, uint8_t count, uint8_t c);
void ClearAt(uint8_t column, uint8_t row, uint8_t count);
void ClearStatusLine();
void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
               uint8_t style, bool clear, StrRef title, StrRef footer);

// Start steps: the first of the toolkit (15 on 0, whole screen cleared) and
// the last (cursor shape found at start remembered and shown).
void ColoursStart();
void CursorStart();

}  // namespace zem
