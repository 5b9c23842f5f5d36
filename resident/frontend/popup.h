// The look-up popped up over another program.
#pragma once
#include "platform/platform.h"

namespace zem {

// 4000 bytes from the heap: the interrupted program's text screen.
extern FarPtr ScreenSaveBuffer;

// The pop-up procedure bound to ALT+TAB.
void PopupLookup();
// Puts back the screen and cursor that the running pop-up took over (nothing
// outside a pop-up); also for a program end that leaves the pop-up.
void RestoreInterruptedScreen();

}  // namespace zem
