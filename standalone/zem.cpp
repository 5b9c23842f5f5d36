// zem, the standalone look-up.
#include "core/config.h"
#include "core/lookup.h"
#include "core/search.h"
#include "standalone/cycle.h"
#include "ui/toolkit.h"

namespace zem {

void ProgramMain() {
  ToolkitStart();
  SearchStart();
  ConfigEdition = Edition::Standalone;
  ReadConfiguration();
  Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
  Profile = &StandaloneProfile;
  LookupCycle();
  ShowCursor();
  SetColours(15, 0, true);
  Halt(0);
}

}  // namespace zem
