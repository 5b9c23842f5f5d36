/*
 * Forwards text, clears and whole-screen copies to the cell screen, then calls Written after the
 * ones that can alter it, so a derived console can refresh.
 */
#include "platform/cellconsole.h"

namespace zem {

void CellConsole::WriteChar(uint8_t c) {
  if (screen_.Write(c)) Bell();
  Written();
}

void CellConsole::LineEnd() {
  screen_.LineEnd();
  Written();
}

void CellConsole::ClearWindow() {
  screen_.ClearWindow();
  Written();
}

void CellConsole::ReadScreen(FarPtr image) {
  FarWrite(image, screen_.Image(), CellScreen::kImageSize);
}

void CellConsole::WriteScreen(FarPtr image) {
  FarRead(screen_.Image(), image, CellScreen::kImageSize);
  Written();
}

}  // namespace zem
