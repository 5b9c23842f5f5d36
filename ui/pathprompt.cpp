/*
 * Runs one framed input field as a closed step: it saves window and screen, draws the box, edits,
 * and restores both before returning the text.
 */
#include "ui/pathprompt.h"

#include "ui/console.h"
#include "ui/editor.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace zem {

ShortString<79> AskFilePath(uint8_t column, uint8_t row, uint8_t width,
                            uint8_t kind, StrRef title, StrRef initial) {
  title = title.Left(79);
  initial = initial.Left(79);
  const WindowState saved = GetWindowState();
  PushScreen();
  FullScreenWindow();
  // A long title widens the box: 50 characters over a width of 40 give 52, and DrawFrame's limit
  // of 52 - 2 just admits the title.
  uint8_t inner = title.Len > width ? uint8_t(title.Len + 2)
                                    : uint8_t(width + 1);
  uint8_t box_left = column, box_top = row;
  uint8_t box_right = uint8_t(column + inner), box_bottom = uint8_t(row + 2);
  Console().SetTextColour(kPathTextColour);
  Console().SetBackground(kPathBackground);
  DrawFrame(box_left, box_top, box_right, box_bottom, kFrameSingle, false,
            title, "");
  ClearAt(uint8_t(box_left + 1), uint8_t(box_top + 1),
          uint8_t(box_right - box_left - 1));
  ShortString<79> text;
  text.Assign(initial);
  KeyCode exit_key = 0;
  do {
    // Other exit keys re-enter the field with the text typed so far.
    text = EditField(box_left, uint8_t(box_top + 1), width, kind, false, true,
                     true, "", text, "", exit_key);
  } while (exit_key != key::Enter && exit_key != key::Esc);
  PopScreen();
  ApplyColours();
  SetWindowState(saved);
  if (exit_key == key::Esc) text.Clear();
  return text;
}

}  // namespace zem
