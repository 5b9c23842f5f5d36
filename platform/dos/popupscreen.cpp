#include "platform/dos/popupscreen.h"

#include "platform/dos/dos.h"

namespace zem {

bool TextModeActive = false;
uint16_t VideoSegment = 0xB800;
uint8_t ScreenColumns = 80;
uint8_t ActivePage = 0;
bool SnowCheck = false;

namespace {
const uint16_t kCgaStatus = 0x3DA;

uint16_t CrtIndexPort() { return PeekW(0x40, 0x63); }

void IoDelay() { OutB(0x80, 0); }

enum Adapter : uint8_t { kMdaOrCga, kMcga, kEga, kVga };
Adapter g_adapter = kMdaOrCga;

// Finds the adapter: VGA, MCGA, EGA answer the video BIOS; what is left is
// an MDA (mode 7) or a CGA.
Adapter FindAdapter(uint8_t mode) {
  if (BiosCall(0x10, 0x1C00, 0, 0xFFFF).al() == 0x1C) return kVga;
  if (BiosCall(0x10, 0x1200, 0x32).al() == 0x12) return kMcga;
  const Regs& r = BiosCall(0x10, 0x1200, 0xFF10, 0xFFFF);
  uint8_t bh = uint8_t(r.bx() >> 8);
  if (r.cx() != 0xFFFF && bh <= 1 && (bh == 1) == (mode == 7)) return kEga;
  return kMdaOrCga;
}

// What the CRT controller gives back when read, besides the cursor
// location: the start address on the EGA and the VGA, the cursor shape on
// the VGA only (the EGA's shape registers are write-only).
bool StartAddressReadable() { return g_adapter == kEga || g_adapter == kVga; }
bool CursorShapeReadable() { return g_adapter == kVga; }

uint8_t ReadCrt(uint8_t reg) {
  uint16_t port = CrtIndexPort();
  OutB(port, reg);
  return InB(uint16_t(port + 1));
}

void WriteCrt(uint8_t reg, uint8_t value) {
  uint16_t port = CrtIndexPort();
  OutB(port, reg);
  IoDelay();
  OutB(uint16_t(port + 1), value);
  IoDelay();
}

uint16_t ReadCrtWord(uint8_t high_reg) {
  uint16_t high = ReadCrt(high_reg);
  return uint16_t(high << 8 | ReadCrt(uint8_t(high_reg + 1)));
}

// The cell where the page being shown begins, in the units of the cursor
// location: read back from the controller where it can be, else the BIOS's
// page start.
uint16_t PageStartCell() {
  if (StartAddressReadable()) return ReadCrtWord(0x0C);
  return uint16_t(PeekW(0x40, 0x4E) / 2);
}

void WaitHorizontalRetrace() {
  while (InB(kCgaStatus) & 1) {
  }
  while (!(InB(kCgaStatus) & 1)) {
  }
}

void MoveWord(FarPtr source, FarPtr destination) {
  PokeW(FarSeg(destination), FarOff(destination),
        PeekW(FarSeg(source), FarOff(source)));
}
}  // namespace

void ProbeVideo() {
  const Regs& r = BiosCall(0x10, 0x0F00);
  uint8_t mode = r.al() & 0x7F;
  ScreenColumns = r.ah();
  ActivePage = uint8_t(r.bx() >> 8);
  TextModeActive = true;
  if (mode == 7) {
    VideoSegment = 0xB000;
  } else {
    VideoSegment = uint16_t(0xB800 + PeekW(0x40, 0x4E) / 16);
    if (mode > 3) TextModeActive = false;
  }
  g_adapter = FindAdapter(mode);
  SnowCheck = g_adapter == kMdaOrCga && mode != 7;
}

void CopyVideoWords(FarPtr source, FarPtr destination, uint16_t count) {
  if (count == 0) return;
  bool same_segment = FarSeg(source) == FarSeg(destination);
  bool backwards = same_segment && FarOff(source) < FarOff(destination);
  bool snow = SnowCheck && ((FarSeg(source) >> 8) == 0xB8 ||
                            (FarSeg(destination) >> 8) == 0xB8);
  if (!snow && !backwards) {
    FarCopy(destination, source, uint16_t(count * 2));
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t k = backwards ? uint16_t(count - 1 - i) : i;
    FarPtr s = source + uint32_t(k) * 2, d = destination + uint32_t(k) * 2;
    if (!snow) {
      MoveWord(s, d);
      continue;
    }
    asm volatile("cli");
    if (same_segment) {
      WaitHorizontalRetrace();
    } else if (!(InB(kCgaStatus) & 8)) {
      WaitHorizontalRetrace();
    }
    MoveWord(s, d);
    asm volatile("sti");
  }
}

static void WalkRegion(uint8_t left, uint8_t top, uint8_t right,
                       uint8_t bottom, FarPtr buffer, bool to_screen) {
  uint16_t width = uint16_t(right - left + 1);
  uint16_t screen = uint16_t(((top - 1) * ScreenColumns + (left - 1)) * 2);
  uint16_t offset = 0;
  for (uint8_t row = top; row <= bottom; ++row) {
    FarPtr video = MakeFar(VideoSegment, screen);
    FarPtr mem = MakeFar(FarSeg(buffer), uint16_t(FarOff(buffer) + offset));
    if (to_screen)
      CopyVideoWords(mem, video, width);
    else
      CopyVideoWords(video, mem, width);
    screen = uint16_t(screen + ScreenColumns * 2);
    offset = uint16_t(offset + width * 2);
  }
}

bool SaveScreenRegion(uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom, bool allocate, FarPtr& buffer) {
  uint32_t size = uint32_t(bottom - top + 1) * (right - left + 1) * 2;
  if (allocate) {
    if (HeapLargestFree() < size) return false;
    buffer = HeapAlloc(size);
  }
  WalkRegion(left, top, right, bottom, buffer, false);
  return true;
}

void RestoreScreenRegion(uint8_t left, uint8_t top, uint8_t right,
                         uint8_t bottom, bool free, FarPtr& buffer) {
  WalkRegion(left, top, right, bottom, buffer, true);
  if (free) {
    HeapFree(buffer, uint32_t(bottom - top + 1) * (right - left + 1) * 2);
    buffer = 0;
  }
}

void ReadCursorPosition(uint8_t& column, uint8_t& row) {
  uint16_t location = ReadCrtWord(0x0E), cell;
  if (StartAddressReadable()) {
    // The BIOS's page size can be too small for the rows of the mode (43
    // and 50 lines on some BIOSes): the start address is taken instead.
    cell = uint16_t(location - PageStartCell());
  } else {
    uint16_t page_cells = uint16_t(PeekW(0x40, 0x4C) / 2);
    cell = page_cells ? uint16_t(location % page_cells) : location;
  }
  uint16_t c = PeekW(0x40, 0x4A);
  if (c == 0) c = 80;
  row = uint8_t(cell / c + 1);
  column = uint8_t(cell % c + 1);
}

uint8_t CursorStartLine() { return uint8_t(PeekW(0x40, 0x60) >> 8); }
uint8_t CursorEndLine() { return uint8_t(PeekW(0x40, 0x60)); }

void SetCursorPosition(uint8_t column, uint8_t row) {
  PokeW(0x40, uint16_t(0x50 + 2 * ActivePage),
        uint16_t((row - 1) << 8 | (column - 1)));
  uint16_t location =
      uint16_t((row - 1) * ScreenColumns + (column - 1) + PageStartCell());
  WriteCrt(0x0E, uint8_t(location >> 8));
  WriteCrt(0x0F, uint8_t(location));
}

void SaveCursor(CursorSave& cursor) {
  ReadCursorPosition(cursor.Column, cursor.Row);
  cursor.BiosPosition = PeekW(0x40, uint16_t(0x50 + 2 * ActivePage));
  cursor.StartLine = CursorStartLine();
  cursor.EndLine = CursorEndLine();
  cursor.CrtShape = CursorShapeReadable();
  if (cursor.CrtShape) {
    cursor.CrtStart = ReadCrt(0x0A);
    cursor.CrtEnd = ReadCrt(0x0B);
  }
}

void RestoreCursor(const CursorSave& cursor) {
  // The BIOS call puts its own shape variable back; a shape that the program
  // set in the controller alone is written there after it.
  SetCursorShape(cursor.StartLine, cursor.EndLine);
  if (cursor.CrtShape) {
    WriteCrt(0x0A, cursor.CrtStart);
    WriteCrt(0x0B, cursor.CrtEnd);
  }
  SetCursorPosition(cursor.Column, cursor.Row);
  // A program that moved the cursor in the controller alone keeps the BIOS
  // position it had.
  PokeW(0x40, uint16_t(0x50 + 2 * ActivePage), cursor.BiosPosition);
}

void ShowPageToBios(ShownPageSave& save) {
  save.PageStart = PeekW(0x40, 0x4E);
  save.Page = PeekB(0x40, 0x62);
  for (uint8_t i = 0; i < 8; ++i)
    save.Cursors[i] = PeekW(0x40, uint16_t(0x50 + 2 * i));
  save.Segment = VideoSegment;
  save.Active = ActivePage;
  save.Moved = 0;
  // Colour text only: mode 7 has its one page at B000h.
  if (!StartAddressReadable() || VideoSegment == 0xB000) return;
  save.CrtStart = ReadCrtWord(0x0C);
  uint32_t shown = uint32_t(save.CrtStart) * 2;
  if (shown == save.PageStart) return;
  uint16_t size = PeekW(0x40, 0x4C);
  uint32_t page = size ? shown / size : 8;
  if (page < 8 && page * size == shown && shown <= 0x8000 - 4000) {
    PokeW(0x40, 0x4E, uint16_t(shown));
    PokeB(0x40, 0x62, uint8_t(page));
    ActivePage = uint8_t(page);
    VideoSegment = uint16_t(0xB800 + shown / 16);
    save.Moved = 1;
  } else {
    WriteCrt(0x0C, uint8_t(save.PageStart >> 9));
    WriteCrt(0x0D, uint8_t(save.PageStart >> 1));
    save.Moved = 2;
  }
}

void RestoreShownPage(const ShownPageSave& save) {
  if (save.Moved == 2) {
    WriteCrt(0x0C, uint8_t(save.CrtStart >> 8));
    WriteCrt(0x0D, uint8_t(save.CrtStart));
  }
  PokeW(0x40, 0x4E, save.PageStart);
  PokeB(0x40, 0x62, save.Page);
  for (uint8_t i = 0; i < 8; ++i)
    PokeW(0x40, uint16_t(0x50 + 2 * i), save.Cursors[i]);
  VideoSegment = save.Segment;
  ActivePage = save.Active;
}

}  // namespace zem
