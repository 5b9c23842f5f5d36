/*
 * Keeps a table of numbered text windows and a separate stack of saved screens. OpenWindow draws a
 * window and records it; SelectWindow makes the record current again, and LeaveWindow stores the
 * cursor for the next selection. Drawing a window does not save what lies beneath, so a caller who
 * wants the old picture back uses PushScreen before and PopScreen after.
 */
#include "ui/windows.h"

#include "ui/console.h"
#include "ui/errorbox.h"
#include "ui/format.h"
#include "ui/screen.h"

namespace zem {

namespace {

struct ScreenImage {
  FarPtr Block;
  uint8_t Column, Row;
};

// Slot 0 holds no window, so numbers index directly.
bool g_defined[kWindowCount + 1];
WindowEntry g_windows[kWindowCount + 1];
uint8_t g_image_count;
ScreenImage g_images[kMaxScreenImages + 1];

bool Defined(uint8_t number) {
  return number >= 1 && number <= kWindowCount && g_defined[number];
}

// Captions must leave one frame cell and one blank on each side.
void FitCaption(StrRef& caption, StrRef text, uint8_t left, uint8_t right) {
  // A caption that is too long is dropped whole, not shortened: corners 10 and 40 allow 27
  // characters, and 28 leave it empty.
  text = text.Left(79);
  caption = int(text.Len) > int(right) - int(left) - 3 ? StrRef() : text;
}

}  // namespace

const WindowEntry* FindWindow(uint8_t number) {
  return Defined(number) ? &g_windows[number] : nullptr;
}

void SaveScreen(FarPtr buffer) { Console().ReadScreen(buffer); }

void RestoreScreen(FarPtr buffer, bool full_screen) {
  Console().WriteScreen(buffer);
  if (full_screen) FullScreenWindow();
}

void PushScreen() {
  if (g_image_count >= kMaxScreenImages) {
    ShortString<79> message;
    message.Assign("Mehr als ");
    message.Append(RealToText(Real::FromInt(kMaxScreenImages), 3, 0));
    message.Append(" Bild(er) auf dem Heap. Programm wird abgebrochen!");
    StopProgram(message);
  }
  EnsureHeap(kScreenImageSize);
  FarPtr block = HeapAlloc(kScreenImageSize);
  if (block == 0) StopProgram(kHeapMessage);
  // Counted only once the block is there, so each counted level has one to free.
  ScreenImage& image = g_images[++g_image_count];
  image.Column = Console().WhereX();
  image.Row = Console().WhereY();
  image.Block = block;
  SaveScreen(block);
}

// The text window is not part of an image, so the one current at the push must be current again
// for the cursor to land where it was.
void PopScreen() {
  if (g_image_count == 0) return;
  ScreenImage& image = g_images[g_image_count];
  RestoreScreen(image.Block, false);
  HeapFree(image.Block, kScreenImageSize);
  image.Block = 0;
  Console().GotoXY(image.Column, image.Row);
  --g_image_count;
}

uint8_t ScreenImageCount() { return g_image_count; }

void OpenWindow(const WindowSpec& desc) {
  uint8_t n = desc.Number;
  if (n < 1 || n > kWindowCount) return;
  g_defined[n] = true;
  uint8_t text = desc.TextColour, background = desc.Background;
  ValidateColours(text, background);
  Console().SetTextColour(text);
  Console().SetBackground(background);
  // Corners that make no window clear nothing (rather than whatever
  // window happens to be current).
  if (SetWindow(desc.Left, desc.Top, desc.Right, desc.Bottom))
    Console().ClearWindow();
  // Frame and captions use absolute corners, which match window-relative positions only on the
  // full screen.
  FullScreenWindow();
  uint8_t kind = desc.FrameKind <= kFrameKindDouble ? desc.FrameKind
                                                    : kFrameNone;
  WindowEntry& e = g_windows[n];
  e.Left = desc.Left;
  e.Top = desc.Top;
  e.Right = desc.Right;
  e.Bottom = desc.Bottom;
  e.FrameKind = kind;
  e.TextColour = text;
  e.Background = background;
  e.CursorColumn = 1;
  e.CursorRow = 1;
  FitCaption(e.Title, desc.Title, desc.Left, desc.Right);
  FitCaption(e.Footer, desc.Footer, desc.Left, desc.Right);
  if (kind == kFrameNone) {
    WriteCentred(uint8_t(e.Left + 1), uint8_t(e.Right - 1), e.Top, e.Title,
                 false, false);
    WriteCentred(uint8_t(e.Left + 1), uint8_t(e.Right - 1), e.Bottom,
                 e.Footer, false, false);
  } else {
    DrawFrame(e.Left, e.Top, e.Right, e.Bottom,
              kind == kFrameKindSingle ? kFrameSingle : kFrameDouble, false,
              e.Title, e.Footer);
  }
  // Leaves the interior current, inside the frame: corners 10 and 40 give columns 11 to 39.
  SetWindow(uint8_t(e.Left + 1), uint8_t(e.Top + 1), uint8_t(e.Right - 1),
            uint8_t(e.Bottom - 1));
}

void SelectWindow(uint8_t number, bool clear) {
  if (!Defined(number)) return;
  const WindowEntry& e = g_windows[number];
  SetWindow(uint8_t(e.Left + 1), uint8_t(e.Top + 1), uint8_t(e.Right - 1),
            uint8_t(e.Bottom - 1));
  Console().SetTextColour(e.TextColour);
  Console().SetBackground(e.Background);
  if (clear) Console().ClearWindow();
  // Comes after the window is set, because the stored position counts from the interior's corner.
  Console().GotoXY(e.CursorColumn, e.CursorRow);
}

void LeaveWindow(uint8_t number) {
  if (!Defined(number)) return;
  // Read before the full screen returns, while the position is still relative to the interior.
  g_windows[number].CursorColumn = Console().WhereX();
  g_windows[number].CursorRow = Console().WhereY();
  FullScreenWindow();
}

void WindowsStart() {
  FullScreenWindow();
  for (uint8_t i = 0; i <= kWindowCount; ++i) g_defined[i] = false;
  // At program start the stack is empty; a restart gives back what it held.
  while (g_image_count > 0) {
    // Frees the newest level first and lowers the count with each block.
    HeapFree(g_images[g_image_count].Block, kScreenImageSize);
    g_images[g_image_count--].Block = 0;
  }
}

}  // namespace zem
