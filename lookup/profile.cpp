/*
 * Keeps the front end's profile for the look-up, hands its field help to the editor, and ends the
 * run when the configuration cannot be read.
 */
#include "lookup/profile.h"

#include "core/config.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "ui/console.h"
#include "ui/editor.h"
#include "ui/screen.h"

namespace zem {

const LookupProfile* Profile = nullptr;

void UseProfile(const LookupProfile& p) {
  // Only the address is kept, so p must outlive its use here.
  Profile = &p;
  SetFieldHelp(p.FieldHelp);
}

void ShowMissingConfiguration() {
  ConsoleLayer& con = Console();
  con.ClearWindow();
  for (uint8_t i = 0; i < Profile->MissingConfigurationLines; ++i) {
    const char* line = Profile->MissingConfiguration[i];
    con.WriteText(line, uint16_t(StrLen(line)));
    con.LineEnd();
  }
}

void BeginLookup(const LookupProfile& p) {
  SearchStart();
  UseProfile(p);
}

void ReadConfigurationOrEnd(bool wholeScreen) {
  if (ReadConfiguration(Lookup.DefaultDictionaryPath) == 0) return;
  // ShowMissingConfiguration clears just the active window.
  if (wholeScreen) FullScreenWindow();
  ShowMissingConfiguration();
  Halt(0);
}

}  // namespace zem
