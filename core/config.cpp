#include "core/config.h"

#include "core/lookup.h"
#include "platform/textfile.h"
#include "ui/console.h"

namespace zem {

Edition ConfigEdition = Edition::Standalone;

namespace {
// Code page 437 frame characters.
#define TL "\xC9"
#define TR "\xBB"
#define BL "\xC8"
#define BR "\xBC"
#define V "\xBA"
#define H5 "\xCD\xCD\xCD\xCD\xCD"
#define H10 H5 H5
#define H50 H10 H10 H10 H10 H10

const char* const kStandaloneMessage[] = {
    TL H50 "\xCD" TR,
    V " Die Datei ZEM.CFG konnte nicht gefunden werden !! " V,
    V "      Tip : Schauen Sie in HANDBUCH.TXT nach !     " V,
    BL H50 "\xCD" BR,
};

const char* const kResidentMessage[] = {
    TL H50 "\xCD\xCD" TR,
    V "  Die Datei ZEM.CFG konnte nicht gefunden und somit " V,
    V "      das Programm nicht initialisiert werden.      " V,
    V "          Tip : Schauen Sie ins Handbuch!           " V,
    BL H50 "\xCD\xCD" BR,
};

void ShowMissingMessage() {
  const char* const* lines = kStandaloneMessage;
  int count = 4;
  if (ConfigEdition == Edition::Resident) {
    lines = kResidentMessage;
    count = 5;
  }
  ConsoleLayer& con = Console();
  con.ClearWindow();
  for (int i = 0; i < count; ++i) {
    con.WriteText(lines[i], uint16_t(StrLen(lines[i])));
    con.LineEnd();
  }
}
}  // namespace

void ReadConfiguration() {
  TextFile file;
  if (file.Reset("ZEM.CFG") != 0) {
    ShowMissingMessage();
    Halt(0);
  }
  char path[40];
  uint8_t n = file.ReadLine(path, sizeof path);
  Lookup.DefaultDictionaryPath.Assign(StrRef(path, n));
  file.Close();
}

}  // namespace zem
