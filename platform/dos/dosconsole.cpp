// The console on DOS: the window rules of the cell screen over the video
// memory of the display page being shown (characters go straight into it,
// the window scrolls through the video BIOS), keys come from the BIOS
// keyboard service, tones from timer channel 2 and the clock from DOS.
#include "platform/dos/dos.h"
#include "platform/cellscreen.h"
#include "platform/dos/dosconsole.h"
#include "ui/console.h"

namespace zem {

namespace {

// The window rules over video memory: cells are written straight into it,
// the window scrolls and clears through the video BIOS. Coordinates from 0.
class VideoWindow final : public TextWindow {
 public:
  uint16_t Segment = 0xB800;

  void PlaceAt(uint8_t x, uint8_t y) {
    x_ = x;
    y_ = y;
  }
  // The cursor for the video BIOS: row in the high byte, column in the low.
  uint16_t CursorWord() const { return uint16_t(y_ << 8 | x_); }
  void Poke(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) {
    PokeW(Segment, uint16_t((y * 80 + x) * 2), uint16_t(attr << 8 | c));
  }

 protected:
  void StoreCell(uint8_t x, uint8_t y, uint8_t c, uint8_t attr) override {
    Poke(x, y, c, attr);
  }
  void ScrollWindow() override { Scroll(1); }
  void BlankWindow() override { Scroll(0); }

 private:
  // BIOS scroll up of the window by lines (0 = clear it).
  void Scroll(uint8_t lines) {
    BiosCall(0x10, uint16_t(0x0600 | lines), uint16_t(Attr << 8),
             uint16_t(top_ << 8 | left_), uint16_t(bottom_ << 8 | right_));
  }
};

class DosConsole : public ConsoleLayer {
 public:
  void Start() {
    FollowActivePage();
    uint16_t dx = BiosCall(0x10, 0x0300, page_).dx();  // the page's cursor
    uint8_t x = uint8_t(dx & 0xFF), y = uint8_t(dx >> 8);
    window_.PlaceAt(x > 79 ? 79 : x, y > 24 ? 24 : y);
    uint8_t attr = BiosCall(0x10, 0x0800, page_).ah();  // attribute at the cursor
    start_attr_ = window_.Attr = attr ? attr : 0x07;
  }

  void SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                     uint8_t bottom) override {
    if (window_.SetWindow(left, top, right, bottom)) SyncCursor();
  }

  void GotoXY(uint8_t column, uint8_t row) override {
    if (window_.GotoXY(column, row)) SyncCursor();
  }

  uint8_t WhereX() override { return window_.WhereX(); }
  uint8_t WhereY() override { return window_.WhereY(); }

  void WriteChar(uint8_t c) override {
    Put(c);
    SyncCursor();
  }

  void WriteText(const char* text, uint16_t length) override {
    for (uint16_t i = 0; i < length; ++i) Put(uint8_t(text[i]));
    SyncCursor();
  }

  void LineEnd() override {
    window_.LineEnd();
    SyncCursor();
  }

  void ClearWindow() override {
    window_.ClearWindow();
    SyncCursor();
  }

  void ClearToEndOfRow() override { window_.ClearToEndOfRow(); }

  uint8_t TextAttr() override { return window_.Attr; }
  void SetTextAttr(uint8_t attr) override { window_.Attr = attr; }
  void RestoreStartAttr() override { window_.Attr = start_attr_; }
  uint8_t ReadKey() override {
    if (pending_) {
      uint8_t k = pending_;
      pending_ = 0;
      return k;
    }
    const Regs& r = BiosCall(0x16, 0x0000);
    if (r.al() == 0) {
      pending_ = r.ah();
      if (pending_ == 0) pending_ = 3;  // Ctrl-Break read as Ctrl-C
      return 0;
    }
    return r.al();
  }

  bool KeyPressed() override {
    if (pending_) return true;
    return !BiosCall(0x16, 0x0100).zero();
  }

  void Tone(uint16_t hertz) override {
    if (hertz < 19) return;
    uint16_t divisor = uint16_t(1193180UL / hertz);
    OutB(0x43, 0xB6);
    OutB(0x42, uint8_t(divisor));
    OutB(0x42, uint8_t(divisor >> 8));
    OutB(0x61, InB(0x61) | 3);
  }

  void Silence() override { OutB(0x61, InB(0x61) & 0xFC); }

  // The waits of the toolkit are the lengths of its tones: each ends as
  // soon as a key is waiting, so a beep never holds up the next key.
  void Wait(uint16_t milliseconds) override {
    const uint16_t kSlice = 20;
    while (milliseconds && !KeyPressed()) {
      uint16_t step = milliseconds < kSlice ? milliseconds : kSlice;
      milliseconds = uint16_t(milliseconds - step);
      uint32_t us = uint32_t(step) * 1000;
      // The BIOS wait runs on the clock's interrupt (IRQ 8), which the
      // resident kernel masks during a pop-up: with it masked, the wait
      // would never end.
      if ((InB(0xA1) & 0x01) == 0 &&
          !BiosCall(0x15, 0x8600, 0, uint16_t(us >> 16), uint16_t(us)).carry())
        continue;
      // No wait service: count timer ticks (55 ms each) for the rest.
      uint16_t ticks = uint16_t((step + milliseconds + 54) / 55);
      uint16_t last = PeekW(0x40, 0x6C);
      while (ticks && !KeyPressed()) {
        uint16_t now = PeekW(0x40, 0x6C);
        if (now != last) {
          last = now;
          --ticks;
        }
      }
      return;
    }
  }


  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override {
    const Regs& r = BiosCall(0x21, 0x2C00);
    hours = uint8_t(r.cx() >> 8);
    minutes = uint8_t(r.cx());
    seconds = uint8_t(r.dx() >> 8);
    hundredths = uint8_t(r.dx());
  }

  void ReadScreen(FarPtr image) override {
    FarCopy(image, MakeFar(window_.Segment, 0), 4000);
  }
  void WriteScreen(FarPtr image) override {
    FarCopy(MakeFar(window_.Segment, 0), image, 4000);
  }
  void PutCell(uint8_t column, uint8_t row, uint8_t c, uint8_t attr) override {
    window_.Poke(uint8_t(column - 1), uint8_t(row - 1), c, attr);
  }

  void GetCursorShape(uint8_t& start, uint8_t& end) override {
    uint16_t page = BiosCall(0x10, 0x0F00).bx() & 0xFF00;  // active page in BH
    uint16_t cx = BiosCall(0x10, 0x0300, page).cx();
    start = uint8_t(cx >> 8);
    end = uint8_t(cx);
  }

  void SetCursorShape(uint8_t start, uint8_t end) override {
    zem::SetCursorShape(start, end);
  }

  uint16_t EquipmentWord() override {
    return BiosCall(0x11, 0).ax();
  }

  void SyncCursor() {
    BiosCall(0x10, 0x0200, page_, 0, window_.CursorWord());
  }

  // Video memory and the BIOS cursor of the display page being shown; the
  // BIOS scrolls that page too.
  void FollowActivePage() {
    uint16_t base = PeekB(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
    window_.Segment = uint16_t(base + PeekW(0x40, 0x4E) / 16);
    page_ = uint16_t(PeekB(0x40, 0x62) << 8);
  }

 private:
  void Put(uint8_t c) {
    if (window_.Write(c)) {
      Tone(800);
      Wait(100);
      Silence();
    }
  }

  VideoWindow window_;
  uint8_t start_attr_ = 7;
  uint8_t pending_ = 0;
  uint16_t page_ = 0;  // the active page in the high byte, as BH wants it
};

DosConsole g_dos_console;

}  // namespace

const Regs& BiosCall(uint8_t n, uint16_t ax, uint16_t bx, uint16_t cx,
                     uint16_t dx) {
  static Regs r;
  r = Regs();
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  Intr(n, r);
  return r;
}

void SetCursorShape(uint8_t start, uint8_t end) {
  BiosCall(0x10, 0x0100, 0, uint16_t(start << 8 | end));
}

void DosConsoleStart() {
  g_dos_console.Start();
  SetConsole(&g_dos_console);
}

void DosSyncCursor() { g_dos_console.SyncCursor(); }

void DosConsoleFollowActivePage() { g_dos_console.FollowActivePage(); }

}  // namespace zem
