// zem, the standalone look-up.
#include "core/config.h"
#include "lookup/cycle.h"
#include "lookup/searchpass.h"
#include "lookup/state.h"
#include "standalone/profile.h"
#include "ui/toolkit.h"

namespace zem {

void ProgramMain() {
  ToolkitStart();
  SearchStart();
  UseProfile(StandaloneProfile);
  if (ReadConfiguration(Lookup.DefaultDictionaryPath) != 0) {
    ShowMissingConfiguration();
    Halt(0);
  }
  Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
  LookupCycle();
  ShowCursor();
  SetColours(15, 0, true);
  Halt(0);
}

}  // namespace zem
