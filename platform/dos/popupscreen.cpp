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

// Finds the adapter: VGA, MCGA, EGA answer the video BIOS; what is left is
// an MDA (mode 7) or a CGA.
bool IsCga(uint8_t mode) {
  if (BiosCall(0x10, 0x1C00, 0, 0xFFFF).al() == 0x1C) return false;  // VGA
  if (BiosCall(0x10, 0x1200, 0x32).al() == 0x12) return false;       // MCGA
  const Regs& r = BiosCall(0x10, 0x1200, 0xFF10, 0xFFFF);
  uint8_t bh = uint8_t(r.bx() >> 8);
  if (r.cx() != 0xFFFF && bh <= 1 && (bh == 1) == (mode == 7)) return false;
  return mode != 7;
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
  SnowCheck = false;
  TextModeActive = true;
  if (mode == 7) {
    VideoSegment = 0xB000;
  } else {
    VideoSegment = uint16_t(0xB800 + PeekW(0x40, 0x4E) / 16);
    if (mode > 3) TextModeActive = false;
  }
  SnowCheck = IsCga(mode);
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
  uint16_t port = CrtIndexPort();
  OutB(port, 0x0E);
  uint16_t location = uint16_t(InB(uint16_t(port + 1)) << 8);
  OutB(port, 0x0F);
  location |= InB(uint16_t(port + 1));
  uint16_t page_cells = uint16_t(PeekW(0x40, 0x4C) / 2);
  if (page_cells) location = uint16_t(location % page_cells);
  uint16_t c = PeekW(0x40, 0x4A);
  if (c == 0) c = 80;
  row = uint8_t(location / c + 1);
  column = uint8_t(location % c + 1);
}

uint8_t CursorStartLine() { return uint8_t(PeekW(0x40, 0x60) >> 8); }
uint8_t CursorEndLine() { return uint8_t(PeekW(0x40, 0x60)); }

void SetCursorPosition(uint8_t column, uint8_t row) {
  PokeW(0x40, uint16_t(0x50 + 2 * ActivePage),
        uint16_t((row - 1) << 8 | (column - 1)));
  uint16_t location = uint16_t(
      (((row - 1) * ScreenColumns + (column - 1)) * 2 + PeekW(0x40, 0x4E)) / 2);
  uint16_t port = CrtIndexPort();
  OutB(port, 0x0E);
  IoDelay();
  OutB(uint16_t(port + 1), uint8_t(location >> 8));
  IoDelay();
  OutB(port, 0x0F);
  IoDelay();
  OutB(uint16_t(port + 1), uint8_t(location));
  IoDelay();
}

}  // namespace zem
