/*
 * Draws text, lines and frames through Console() and keeps the state they share: CurrentColours
 * and CurrentWindow hold the colours and window last chosen here. Columns and rows count from the
 * current window's top-left corner. InverseColours changes only the console's attribute, so
 * NormalColours or ApplyColours can return to CurrentColours. ColoursStart sets up window, colours
 * and a blank screen, and CursorStart records the cursor shape that ShowCursor restores.
 */
#include "ui/screen.h"

#include "ui/console.h"

namespace zem {

ColourPair CurrentColours = {15, 0};
WindowRect CurrentWindow = {1, 1, 80, 25, 80, 25};
bool CursorVisible = true;

namespace {

// The shape ShowCursor sets; these values hold until SaveCursorShape has read the real one.
uint8_t g_cursor_start = 6;
uint8_t g_cursor_end = 7;

StrRef Cut(StrRef text) { return text.Left(kMaxText); }

// Counts from coordinate differences; a negative span draws nothing.
uint8_t Span(int n) { return n < 0 ? 0 : n > 255 ? 255 : uint8_t(n); }

}  // namespace

// Both bits of 0x30 set in the BIOS equipment word mean a monochrome display.
bool IsColourDisplay() { return (Console().EquipmentWord() & 0x30) != 0x30; }

// A bad rectangle changes neither the console nor CurrentWindow, so the two stay in step. A window
// of one cell is allowed, as left may equal right.
bool SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (left < 1 || left > 80 || right < 1 || right > 80) return false;
  if (top < 1 || top > 25 || bottom < 1 || bottom > 25) return false;
  if (left > right || top > bottom) return false;
  Console().SetTextWindow(left, top, right, bottom);
  CurrentWindow.Left = left;
  CurrentWindow.Top = top;
  CurrentWindow.Right = right;
  CurrentWindow.Bottom = bottom;
  CurrentWindow.Width = uint8_t(right - left + 1);
  CurrentWindow.Height = uint8_t(bottom - top + 1);
  return true;
}

void FullScreenWindow() { SetWindow(1, 1, 80, 25); }

WindowState GetWindowState() {
  return WindowState{CurrentWindow.Left,  CurrentWindow.Top,
                     CurrentWindow.Right, CurrentWindow.Bottom,
                     Console().WhereX(),  Console().WhereY()};
}

void SetWindowState(const WindowState& state) {
  // The window goes first, because the saved column and row count within it.
  SetWindow(state.Left, state.Top, state.Right, state.Bottom);
  Console().GotoXY(state.Column, state.Row);
}

void ValidateColours(uint8_t& text, uint8_t& background) {
  if (text > 15) text = 15;
  if (background > 7) background = 0;
  // Checked after the limits: text 0 on background 9 first becomes 0 on 0, which would be
  // unreadable, and ends as 15 on 0.
  if (text == background || !IsColourDisplay()) {
    text = 15;
    background = 0;
  }
}

void SetColours(uint8_t text, uint8_t background, bool clear) {
  // Corrects both parameters in place, so CurrentColours receives a valid pair.
  ValidateColours(text, background);
  CurrentColours.Text = text;
  CurrentColours.Background = background;
  ApplyColours();
  if (clear) Console().ClearWindow();
}

void ApplyColours() {
  Console().SetTextColour(CurrentColours.Text);
  Console().SetBackground(CurrentColours.Background);
}

void InverseColours() {
  Console().SetBackground(CurrentColours.Text);
  Console().SetTextColour(CurrentColours.Background);
}

void NormalColours() {
  Console().SetBackground(CurrentColours.Background);
  Console().SetTextColour(CurrentColours.Text);
}

void SaveCursorShape() {
  Console().GetCursorShape(g_cursor_start, g_cursor_end);
}

void HideCursor() {
  // Bit 5 of the start line turns a text-mode cursor off; g_cursor_start and g_cursor_end stay
  // untouched for ShowCursor.
  Console().SetCursorShape(0x20, 0);
  CursorVisible = false;
}

void ShowCursor() {
  Console().SetCursorShape(g_cursor_start, g_cursor_end);
  CursorVisible = true;
}

void Beep(int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    Console().Tone(500);
    Console().Wait(200);
    Console().Silence();
  }
}

void BeepOnce() { Beep(1); }

void WriteAt(uint8_t column, uint8_t row, StrRef text) {
  text = Cut(text);
  Console().GotoXY(column, row);
  Console().WriteText(text.Ptr, text.Len);
}

void WriteAtInColour(uint8_t column, uint8_t row, uint8_t colour,
                     StrRef text) {
  // Falls back to the active attribute where the colour would vanish against the background or the
  // display has no colours.
  if (colour != CurrentColours.Background && IsColourDisplay()) {
    Console().SetTextColour(colour);
    WriteAt(column, row, text);
    Console().SetTextColour(CurrentColours.Text);
  } else {
    WriteAt(column, row, text);
  }
}

void WriteCentred(uint8_t left, uint8_t right, uint8_t row, StrRef text,
                  bool inverse, bool blink) {
  text = Cut(text);
  // (right - left) / 2 - n / 2 in real arithmetic, truncated toward zero:
  // the same as halving the difference with C++'s truncating division.
  int offset = (int(right) - int(left) - int(text.Len)) / 2;
  // Left 1, right 80 and 32 characters give 47 / 2 = 23, so column 24. A text wider than the span
  // starts left of it: 14 characters between 10 and 20 give column 8.
  uint8_t column = uint8_t(left + offset);
  if (inverse) InverseColours();
  if (blink) Console().SetTextColour(uint8_t(CurrentColours.Text + 128));
  WriteAt(column, row, text);
  if (blink) Console().SetTextColour(CurrentColours.Text);
  if (inverse) NormalColours();
}

void WriteCharRow(uint8_t column, uint8_t row, uint8_t count, uint8_t c) {
  Console().GotoXY(column, row);
  for (uint8_t i = 0; i < count; ++i) Console().WriteChar(c);
}

void WriteCharColumn(uint8_t column, uint8_t row, uint8_t count, uint8_t c) {
  for (uint8_t i = 0; i < count; ++i) {
    Console().GotoXY(column, uint8_t(row + i));
    Console().WriteChar(c);
  }
}

void ClearAt(uint8_t column, uint8_t row, uint8_t count) {
  WriteCharRow(column, row, count, ' ');
}

void ClearStatusLine() {
  Console().GotoXY(1, 25);
  Console().ClearToEndOfRow();
}

void DrawFrame(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
               uint8_t style, bool clear, StrRef title, StrRef footer) {
  // top-left, bottom-left, top-right, bottom-right (the order they are
  // written in), top edge, bottom edge, left edge, right edge
  static const uint8_t kSets[4][8] = {
      {201, 200, 187, 188, 205, 205, 186, 186},
      {220, 223, 220, 223, 220, 223, 221, 222},
      {254, 254, 254, 254, 254, 254, 254, 254},
      {218, 192, 191, 217, 196, 196, 179, 179},
  };
  // An unknown style gets the single frame.
  const uint8_t* f = kSets[style == kFrameDouble       ? 0
                           : style == kFrameHalfBlocks ? 1
                           : style == kFrameSquares    ? 2
                                                       : 3];
  ConsoleLayer& con = Console();
  if (clear) con.ClearWindow();
  for (uint8_t i = 0; i < 4; ++i) {
    uint8_t x = i < 2 ? left : right, y = (i & 1) ? bottom : top;
    // x and y count within the window while PutCell is given screen positions; for this cell those
    // are Right and Bottom.
    if (x == CurrentWindow.Width && y == CurrentWindow.Height) {
      // Written at the cursor, the window's last cell would scroll it.
      con.PutCell(CurrentWindow.Right, CurrentWindow.Bottom, f[i],
                  con.TextAttr());
    } else {
      con.GotoXY(x, y);
      con.WriteChar(f[i]);
    }
  }
  uint8_t across = Span(int(right) - int(left) - 1);
  uint8_t down = Span(int(bottom) - int(top) - 1);
  WriteCharRow(uint8_t(left + 1), top, across, f[4]);
  WriteCharRow(uint8_t(left + 1), bottom, across, f[5]);
  WriteCharColumn(left, uint8_t(top + 1), down, f[6]);
  WriteCharColumn(right, uint8_t(top + 1), down, f[7]);
  // One less than the edge between the corners, so the widest caption leaves an edge cell before
  // the right corner: from 1 to 20, 17 characters fill columns 2 to 18. A caption that does not
  // fit is dropped.
  int room = int(right) - int(left) - 2;
  int middle = left + (int(right) - int(left)) / 2;
  for (uint8_t i = 0; i < 2; ++i) {
    StrRef caption = Cut(i == 0 ? title : footer);
    if (caption.Len > 0 && caption.Len <= room)
      WriteAtInColour(uint8_t(middle - caption.Len / 2), i == 0 ? top : bottom,
                      i == 0 ? kTitleColour : kFooterColour, caption);
  }
}

void ColoursStart() {
  FullScreenWindow();
  CurrentColours.Text = 15;
  CurrentColours.Background = 0;
  ApplyColours();
  Console().ClearWindow();
}

void CursorStart() {
  // Has to come before ShowCursor, which would otherwise set the initial values of the two shape
  // variables.
  SaveCursorShape();
  ShowCursor();
}

}  // namespace zem
