/*
 * Asks, waits and reports in dialogues that hold the program until a key arrives; only ShowError
 * saves the screen first and puts it back.
 */
#include "ui/prompts.h"

#include "ui/console.h"
#include "ui/errorbox.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace zem {

void PressAnyKey() {
  WriteCentred(1, 80, 25, " Mit beliebiger Taste weiter... ", true, false);
  WaitAnyKey();
  ClearStatusLine();
}

bool AskYesNo(uint8_t column, uint8_t row, StrRef prompt) {
  prompt = prompt.Left(kMaxText);
  WriteAt(column, row, prompt);
  uint8_t c;
  do {
    Console().GotoXY(uint8_t(column + prompt.Len), row);
    c = Console().ReadKey();
    // Only a key typed answers.
    if (Console().KeyWasPasted() || Console().KeyWasGlyph()) c = 0;
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
  } while (c != 'J' && c != 'N');
  ClearAt(column, row, prompt.Len);
  return c == 'J';
}

void ShowError(StrRef message) {
  // Taken before FullScreenWindow replaces the window, because SetWindowState needs the old
  // rectangle and cursor position at the end.
  const WindowState saved = GetWindowState();
  PushScreen();
  FullScreenWindow();
  ErrorBox(message);
  PopScreen();
  ApplyColours();
  SetWindowState(saved);
}

}  // namespace zem
