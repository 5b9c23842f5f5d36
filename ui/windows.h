// Numbered windows 1-25 and the stack of saved screen images.
#pragma once
#include <stdint.h>
#include "core/types.h"
#include "platform/platform.h"

namespace zem {

// Frame kinds of a WindowSpec (other values count as kFrameNone).
constexpr uint8_t kFrameNone = 0;
constexpr uint8_t kFrameKindSingle = 1;
constexpr uint8_t kFrameKindDouble = 2;

struct WindowSpec {
  uint8_t Number;      // 1-25
  uint8_t Left, Top;   // frame corners, absolute
  uint8_t Right, Bottom;
  uint8_t FrameKind;   // 0 none, 1 single line, 2 double line
  uint8_t TextColour;  // 0-15
  uint8_t Background;  // 0-7
  StrRef Title;        // first 79 characters used
  StrRef Footer;
};

struct WindowEntry {
  uint8_t Left, Top, Right, Bottom;
  uint8_t FrameKind;
  uint8_t TextColour, Background;  // validated
  uint8_t CursorColumn, CursorRow;  // inside the window
  // The captions as drawn (empty when they did not fit); they refer to the
  // caller's text, which the programs keep in static data.
  StrRef Title;
  StrRef Footer;
};

constexpr uint8_t kWindowCount = 25;
constexpr uint8_t kMaxScreenImages = 25;
constexpr uint16_t kScreenImageSize = 4000;

// The entry of a defined window, or null.
const WindowEntry* FindWindow(uint8_t number);

// The 4000 bytes of the 80 x 25 screen to and from a buffer.
void SaveScreen(FarPtr buffer);
void RestoreScreen(FarPtr buffer, bool full_screen);

// Saves screen and cursor as a new level; stops the program at 25 levels
// or when the heap has no 4000-byte block. Changes nothing on the screen.
void PushScreen();
// Restores the newest level (cursor relative to the current window) and
// frees its block; nothing on an empty stack.
void PopScreen();
uint8_t ScreenImageCount();

void OpenWindow(const WindowSpec& desc);
void SelectWindow(uint8_t number, bool clear);
void LeaveWindow(uint8_t number);

// Start step: full-screen window, every number undefined, empty image
// stack.
void WindowsStart();

}  // namespace zem
