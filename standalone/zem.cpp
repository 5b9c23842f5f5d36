// zem, the standalone look-up.
#include "core/config.h"
#include "ui/console.h"

namespace zem {

void ProgramMain() {
  ConsoleLayer& con = Console();
  con.SetTextAttr(0x0F);
  con.SetTextWindow(1, 1, 80, 25);
  con.ClearWindow();
  ConfigEdition = Edition::Standalone;
  ReadConfiguration();
}

}  // namespace zem
