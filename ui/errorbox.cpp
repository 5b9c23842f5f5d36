/*
 * Reports errors in a framed box on rows 23 to 25 and waits for Esc. EnsureHeap goes through
 * StopProgram when memory is short, which shows the box, clears the screen and halts.
 */
#include "ui/errorbox.h"

#include "platform/platform.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace zem {

const char kHeapMessage[] =
    " Nicht gen\x81gend Speicherplatz auf dem Heap. Programm wird abgebrochen!";

void ErrorBox(StrRef message) {
  // A longer message would put the box's left edge off the screen.
  message = message.Left(74);
  bool cursor_was_visible = CursorVisible;
  // Length 20 gives width 25, half 12 and columns 28 to 52; the limit of 74 gives 79, 39 and
  // columns 1 to 79.
  uint8_t width = message.Len < 12 ? 17 : uint8_t(message.Len + 5);
  uint8_t half = width / 2;
  uint8_t left = uint8_t(40 - half);
  uint8_t right = uint8_t(40 + half);
  Console().SetTextColour(15);
  Console().SetBackground(4);
  DrawFrame(left, 23, right, 25, kFrameSingle, false, ">> Fehler <<", "");
  ClearAt(uint8_t(left + 1), 24, uint8_t(right - left - 1));
  WriteCentred(uint8_t(left + 1), uint8_t(right - 1), 24, message, false,
               false);
  HideCursor();
  BeepOnce();
  WaitForKey(key::Esc);
  if (cursor_was_visible) ShowCursor();
}

void StopProgram(StrRef message) {
  FullScreenWindow();
  ErrorBox(message);
  // Must precede ClearWindow, which fills with the active attribute; otherwise the box's red would
  // stay.
  Console().RestoreStartAttr();
  FullScreenWindow();
  Console().ClearWindow();
  Halt(0);
}

void EnsureHeap(uint32_t size) {
  if (HeapLargestFree() < size) StopProgram(kHeapMessage);
}

}  // namespace zem
