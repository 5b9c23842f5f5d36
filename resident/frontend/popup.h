// The look-up popped up over another program.
#pragma once
#include "platform/platform.h"

namespace zem {

// 4000 bytes from the heap: the interrupted program's text screen.
extern FarPtr ScreenSaveBuffer;

// The pop-up procedure bound to ALT+TAB.
void PopupLookup();

}  // namespace zem
