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

// The interrupted program's cursor while its screen is in ScreenSaveBuffer.
CursorSave g_cursor;
ShownPageSave g_page;
bool g_saved = false;

}  // namespace

void RestoreInterruptedScreen() {
  if (!g_saved) return;
  g_saved = false;
  RestoreScreenRegion(1, 1, 80, 25, false, ScreenSaveBuffer);
  // The cursor goes back against the start address the program had.
  RestoreShownPage(g_page);
  RestoreCursor(g_cursor);
}

void PopupLookup() {
  ProbeVideo();
  if (!TextModeActive) {
    Tone(100, 200);
    return;
  }
  SaveCursor(g_cursor);
  ShowPageToBios(g_page);
  DosConsoleFollowActivePage();
  SaveScreenRegion(1, 1, 80, 25, false, ScreenSaveBuffer);
  g_saved = true;
  Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
  // The first pop-up would otherwise draw the status line in the banner
  // window's colours left over from installation.
  ApplyColours();
  LookupCycle();
  ShowCursor();
  SetColours(15, 0, true);
  RestoreInterruptedScreen();
}

}  // namespace zem
