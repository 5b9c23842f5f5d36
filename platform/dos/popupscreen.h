// Screen services of the resident pop-up: what the interrupted program's
// screen is, saving and restoring rectangles of it straight in video memory
// (without CGA snow), and the hardware cursor through the CRT controller and
// the BIOS data area. The cursor shape is set through the BIOS console's
// SetCursorShape (dosconsole.h) and, on a VGA, in the controller as well.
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
// The cursor shown by the controller, 1-based within the page shown.
void ReadCursorPosition(uint8_t& column, uint8_t& row);
uint8_t CursorStartLine();  // the BIOS's cursor shape
uint8_t CursorEndLine();
// The cursor in the BIOS variable of ActivePage and in the controller.
void SetCursorPosition(uint8_t column, uint8_t row);

// The interrupted program's cursor: where it is, the BIOS's shape and, where
// the controller can be read back (VGA), the shape really shown, which a
// program may have set without the BIOS.
struct CursorSave {
  uint8_t Column, Row;
  uint16_t BiosPosition;     // the BIOS's cursor word of ActivePage
  uint8_t StartLine, EndLine;
  uint8_t CrtStart, CrtEnd;  // CRT controller registers 0Ah and 0Bh
  bool CrtShape;             // CrtStart and CrtEnd were read
};
void SaveCursor(CursorSave& cursor);
void RestoreCursor(const CursorSave& cursor);

// The page the BIOS names (0040:004E, 0040:0062) and the page the controller
// shows can differ: a program that flips pages by writing the start address
// itself leaves the BIOS's variables behind. For the pop-up the BIOS is made
// to name the page shown, so that its scrolls and cursor calls and the
// direct writes all land there; where no page of the BIOS begins at the
// start address, the controller shows the BIOS's page instead.
// RestoreShownPage puts back the BIOS's variables (page start, page, the
// cursor words of all pages), the start address, ActivePage and
// VideoSegment exactly as they were.
struct ShownPageSave {
  uint16_t PageStart;     // 0040:004E
  uint8_t Page;           // 0040:0062
  uint16_t Cursors[8];    // 0040:0050
  uint16_t CrtStart;      // CRT controller registers 0Ch and 0Dh
  uint16_t Segment;       // VideoSegment before
  uint8_t Active;         // ActivePage before
  uint8_t Moved;          // 0 nothing changed, 1 the BIOS's page, 2 the controller's start
};
// After ProbeVideo and SaveCursor (the cursor is taken against the start
// address shown).
void ShowPageToBios(ShownPageSave& save);
void RestoreShownPage(const ShownPageSave& save);

}  // namespace zem
