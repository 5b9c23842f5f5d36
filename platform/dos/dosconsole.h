// The BIOS console of the DOS programs (video memory, BIOS keyboard, timer
// speaker, DOS clock).
#pragma once
#include <stdint.h>
#include "platform/dos/dos.h"

namespace zem {
// Installs the BIOS/video-memory console as the program's console.
void DosConsoleStart();
// Moves the BIOS cursor to the console's cursor (before DOS output).
void DosSyncCursor();
// From now on the console draws on the display page being shown (the one
// that was active at its start until then).
void DosConsoleFollowActivePage();
// The cursor shape through the video BIOS (function 01h: start and end scan
// line); the console's and the pop-up screen services' one way to set it.
void SetCursorShape(uint8_t start, uint8_t end);
// A BIOS (or DOS) service call with AX, BX, CX and DX, every other register
// zero (so DS and ES are the data segment). The registers after the call
// stay valid until the next one.
const Regs& BiosCall(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                     uint16_t dx = 0);
}  // namespace zem
