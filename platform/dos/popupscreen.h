// Screen services of the resident pop-up: what the interrupted program's
// screen is, saving and restoring rectangles of it straight in video memory
// (without CGA snow), and the hardware cursor through the CRT controller and
// the BIOS data area. The cursor shape is set through the BIOS console's
// SetCursorShape (dosconsole.h).
#pragma once
#include <stdint.h>
#include "platform/dos/dosconsole.h"
#include "platform/platform.h"

namespace zem {

extern bool TextModeActive;    // video mode 0-3 or 7
extern uint16_t VideoSegment;  // start of the active text page
extern uint8_t ScreenColumns;
extern uint8_t ActivePage;
extern bool SnowCheck;         // a CGA: wait for retraces

void ProbeVideo();
// Copies count words; overlapping areas in one segment are safe.
void CopyVideoWords(FarPtr source, FarPtr destination, uint16_t count);
// With allocate, takes the buffer from the heap (false when it has no room;
// the buffer address is then left alone).
bool SaveScreenRegion(uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom, bool allocate, FarPtr& buffer);
void RestoreScreenRegion(uint8_t left, uint8_t top, uint8_t right,
                         uint8_t bottom, bool free, FarPtr& buffer);
void ReadCursorPosition(uint8_t& column, uint8_t& row);  // 1-based
uint8_t CursorStartLine();
uint8_t CursorEndLine();
void SetCursorPosition(uint8_t column, uint8_t row);

}  // namespace zem
