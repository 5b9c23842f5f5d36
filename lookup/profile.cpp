#include "lookup/profile.h"

#include "ui/console.h"
#include "ui/editor.h"

namespace zem {

const LookupProfile* Profile = nullptr;

void UseProfile(const LookupProfile& p) {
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

}  // namespace zem
