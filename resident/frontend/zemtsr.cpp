// zemtsr, the resident edition: command line, start-up checks, going
// resident.
#include "lookup/boxtext.h"
#include "lookup/layout.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "resident/frontend/popup.h"
#include "platform/dos/popupscreen.h"
#include "resident/frontend/profile.h"
#include "resident/manager/manager.h"
#include "ui/toolkit.h"

namespace zem {

namespace {

// Takes the program from its command line to its stay in memory. ProgramMain starts the toolkit,
// look-up and manager, then StartResident runs the steps in order; a step that refuses ends the
// program through Halt, so none hands back a status. The copy in memory and later runs meet
// through kModuleName: PrepareResident registers it, and a later run searches for it to refuse a
// second installation or to remove the first.
const char kModuleName[] = "ZEMTSR1.0";

void Write(StrRef text) { Console().WriteText(text.Ptr, text.Len); }

void WriteLine(StrRef text) {
  Write(text);
  Console().LineEnd();
}

void WriteLines(const char* const* lines, int count) {
  for (int i = 0; i < count; ++i) WriteLine(lines[i]);
}

void RemoveInstalledCopy() {
  FarPtr record = FindModule(kModuleName);
  if (record == 0) {
    static const char* const kNotLoaded[] = {
        BOX_TL BOX_H44 BOX_TR,
        "\xBA  Das ZEM TSR W\x94rterbuch ist nicht geladen  \xBA",
        "\xBA   ein Entfernen ist somit nicht m\x94glich!   \xBA",
        BOX_BL BOX_H44 BOX_BR,
    };
    WriteLines(kNotLoaded, 4);
    Halt(0);
  }
  // Our own hooks go first, so that the installed copy finds its vectors
  // still pointing at itself.
  RestoreAllVectors();
  // Only the value 1 counts as removed; any other result is reported as a failure.
  uint32_t result = CallRemovalEntry(record);
  WriteLine(result == 1 ? StrRef(" ZEM wurde aus dem Speicher entfernt !!")
                        : StrRef(" ZEM kann nicht entfernt werden !"));
}

// Returns only when the tail is empty or blank; any parameter ends the program here. Only the
// first word counts: for " /u x", begin is 1 and pos stops at 3, giving "/u", and the x is
// ignored.
void HandleCommandLine() {
  char tail[128];
  uint8_t len = CommandTail(tail, sizeof tail), pos = 0;
  while (pos < len && (tail[pos] == ' ' || tail[pos] == '\t')) ++pos;
  uint8_t begin = pos;
  while (pos < len && tail[pos] != ' ' && tail[pos] != '\t') ++pos;
  StrRef parameter(tail + begin, uint8_t(pos - begin));
  if (parameter.Len == 0) return;
  if (parameter == StrRef("/U") || parameter == StrRef("/u")) {
    RemoveInstalledCopy();
  } else {
    Write("Unbekannter Parameter ");
    WriteLine(parameter);
  }
  Halt(0);
}

// Runs after HandleCommandLine, so that /U still reaches an installed copy.
void RefuseIfInstalled() {
  if (!IsModuleInstalled(kModuleName)) return;
  static const char* const kInstalled[] = {
      BOX_TL BOX_H52 BOX_TR,
      "\xBA  Das ZEM TSR W\x94rterbuch ist schon installiert !!   \xBA",
      BOX_BL BOX_H52 BOX_BR,
  };
  WriteLines(kInstalled, 3);
  Halt(0);
}

void PrepareResident() {
  ReadConfigurationOrEnd();
  if (!TextModeActive) {
    ConsoleLayer& con = Console();
    con.Tone(220);
    con.Wait(200);
    con.Silence();
    return;
  }
  if (HeapLargestFree() < 4000) {
    Write("Ungen\x81gend Speicher vorhanden");
    Halt(0);
  }
  // 80 columns by 25 rows at two bytes a cell make 4000. The buffer must exist before the hot key
  // is bound, because PopupLookup saves the screen into it without allocating.
  ScreenSaveBuffer = HeapAlloc(4000);
  if (!DefinePopup(kHotKeyAltTab, PopupLookup, CurrentStackPosition())) {
    WriteLine("Fehler beim definieren der Popup-Procedure");
    Halt(0);
  }
  EnablePopups();
  RegisterModule(kModuleName, RemovalProcedure);
  SetPopupCleanup(RestoreInterruptedScreen);
}

void ShowResidentBanner() {
  WindowSpec banner = {BannerWindowNumber, 1, 1, 40, 11, kFrameKindDouble, 14, 1,
                       "[ ZEM TSR 5.0a Online-W\x94rterbuch ]",
                       "[ Aktivierung mit <ALT+TAB> ]"};
  OpenWindow(banner);
  SelectWindow(BannerWindowNumber, false);
  static const char* const kMaker[] = {
      "ZEM Online-W\x94rterbuch",
      "Englisch - Deutsch",
      "speicherresidente Ausgabe",
      "vom ZEM-Projekt, 2026",
      "frei nach GPL",
  };
  for (uint8_t i = 0; i < 5; ++i)
    WriteCentred(2, 38, uint8_t(2 + i), kMaker[i], false, false);
  WriteCentred(2, 38, 8, "ZEM TSR ist jetzt resident !", false, false);
  LeaveWindow(BannerWindowNumber);
  FullScreenWindow();
  // The banner fills rows 1 to 11, so output goes on in row 12, counted from the full screen
  // selected just before.
  Console().GotoXY(1, 12);
}

void StartResident() {
  HandleCommandLine();
  RefuseIfInstalled();
  PrepareResident();
  ShowResidentBanner();
  StayResident(ProgramParagraphs(), 0, kSwapFileName, kSwapTempName,
               true);
  // Reached only when StayResident comes back, which means the program did not stay in memory.
  WriteLine("Fehler !! ZEM wurde nicht resident");
}

}  // namespace

void ProgramMain() {
  // The toolkit's start steps, without the help viewer: the field help is
  // not offered inside the pop-up, where the heap has no room for it.
  ColoursStart();
  WindowsStart();
  CursorStart();
  // Must come before StartResident, since PrepareResident tests TextModeActive.
  ProbeVideo();
  BeginLookup(ResidentProfile);
  ManagerStart();
  StartResident();
  Halt(0);
}

}  // namespace zem
