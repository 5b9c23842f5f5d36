#include "resident/frontend/popup.h"

#include "lookup/cycle.h"
#include "lookup/state.h"
#include "platform/dos/popupscreen.h"
#include "ui/toolkit.h"

namespace zem {

FarPtr ScreenSaveBuffer = 0;

namespace {

void Tone(uint16_t hertz, uint16_t milliseconds) {
  ConsoleLayer& con = Console();
  con.Tone(hertz);
  con.Wait(milliseconds);
  con.Silence();
}

}  // namespace

void PopupLookup() {
  ProbeVideo();
  if (!TextModeActive) {
    Tone(100, 200);
    return;
  }
  uint8_t column, row;
  ReadCursorPosition(column, row);
  uint8_t start_line = CursorStartLine(), end_line = CursorEndLine();
  SaveScreenRegion(1, 1, 80, 25, false, ScreenSaveBuffer);
  Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
  // The first pop-up would otherwise draw the status line in the banner
  // window's colours left over from installation.
  ApplyColours();
  LookupCycle();
  ShowCursor();
  SetColours(15, 0, true);
  SetCursorShape(start_line, end_line);
  SetCursorPosition(column, row);
  RestoreScreenRegion(1, 1, 80, 25, false, ScreenSaveBuffer);
}

}  // namespace zem
