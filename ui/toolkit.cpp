/*
 * Starts the toolkit's layers in order, colours first and cursor last.
 */
#include "ui/toolkit.h"

namespace zem {

void ToolkitStart() {
  ColoursStart();
  WindowsStart();
  HelpStart();
  CursorStart();
}

}  // namespace zem
