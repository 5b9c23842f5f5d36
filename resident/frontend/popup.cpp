#include "resident/frontend/popup.h"

#include "core/lookup.h"
#include "platform/dos/popupscreen.h"
#include "standalone/cycle.h"
#include "ui/toolkit.h"

namespace zem {

FarPtr ScreenSaveBuffer = 0;

namespace {

// F2 edits the path in the input window itself; whatever key ends that
// field, its text becomes the path, and the prompt simply comes again.
void AskPathInField() {
  KeyCode ignored = 0;
  ShortString<79> path =
      EditField(3, 1, 40, kFieldText, true, true, true, " Datei    : ",
                Lookup.DictionaryPath, "", ignored);
  Lookup.DictionaryPath.Assign(path);
}

const CycleProfile ResidentProfile = {
    " [ ZEM TSR 5.0a ] ",
    "[ Hinweise/Information ]",
    40,
    true,
    false,
    AskPathInField,
    false,
    "                   Haus/     : Findet garantiert den dt. Einzelbegriff Haus",
};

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
  Profile = &ResidentProfile;
  LookupCycle();
  ShowCursor();
  SetColours(15, 0, true);
  SetCursorShape(start_line, end_line);
  SetCursorPosition(column, row);
  RestoreScreenRegion(1, 1, 80, 25, false, ScreenSaveBuffer);
}

}  // namespace zem
