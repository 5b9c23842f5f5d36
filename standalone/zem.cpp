// zem, the standalone look-up.
#include "lookup/cycle.h"
#include "lookup/state.h"
#include "standalone/profile.h"
#include "ui/toolkit.h"

namespace zem {

void ProgramMain() {
  ToolkitStart();
  BeginLookup(StandaloneProfile);
  ReadConfigurationOrEnd();
  // Copied after the configuration step, so the cycle starts with the default as it stands by
  // then.
  Lookup.DictionaryPath.Assign(Lookup.DefaultDictionaryPath);
  LookupCycle();
  // Reached only when the cycle returns.
  ShowCursor();
  SetColours(15, 0, true);
  Halt(0);
}

}  // namespace zem
