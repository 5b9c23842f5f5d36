// The console on DOS: characters go straight into video memory, the
// window scrolls through the video BIOS, keys come from the BIOS keyboard
// service, tones from timer channel 2 and the clock from DOS.
#include "platform/dos/dos.h"
#include "platform/dos/dosconsole.h"
#include "ui/console.h"

namespace zem {

namespace {

class DosConsole : public ConsoleLayer {
 public:
  void Start() {
    video_seg_ = PeekB(0x40, 0x49) == 7 ? 0xB000 : 0xB800;
    Regs r = NewRegs();
    r.eax = 0x0300;  // cursor position of page 0
    Intr(0x10, r);
    x_ = uint8_t(r.dx() & 0xFF);
    y_ = uint8_t(r.dx() >> 8);
    if (x_ > 79) x_ = 79;
    if (y_ > 24) y_ = 24;
    r = NewRegs();
    r.eax = 0x0800;  // attribute at the cursor
    Intr(0x10, r);
    start_attr_ = attr_ = r.ah() ? r.ah() : 0x07;
    left_ = top_ = 0;
    right_ = 79;
    bottom_ = 24;
  }

  void SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                     uint8_t bottom) override {
    if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right ||
        top > bottom)
      return;
    left_ = uint8_t(left - 1);
    top_ = uint8_t(top - 1);
    right_ = uint8_t(right - 1);
    bottom_ = uint8_t(bottom - 1);
    x_ = left_;
    y_ = top_;
    SyncCursor();
  }

  void GotoXY(uint8_t column, uint8_t row) override {
    if (column < 1 || row < 1) return;
    uint16_t x = uint16_t(left_ + column - 1), y = uint16_t(top_ + row - 1);
    if (x > right_ || y > bottom_) return;
    x_ = uint8_t(x);
    y_ = uint8_t(y);
    SyncCursor();
  }

  uint8_t WhereX() override { return uint8_t(x_ - left_ + 1); }
  uint8_t WhereY() override { return uint8_t(y_ - top_ + 1); }

  void WriteChar(uint8_t c) override {
    Put(c);
    SyncCursor();
  }

  void WriteText(const char* text, uint16_t length) override {
    for (uint16_t i = 0; i < length; ++i) Put(uint8_t(text[i]));
    SyncCursor();
  }

  void LineEnd() override {
    x_ = left_;
    NextRow();
    SyncCursor();
  }

  void ClearWindow() override {
    Scroll(0);
    x_ = left_;
    y_ = top_;
    SyncCursor();
  }

  void ClearToEndOfRow() override {
    uint16_t cell = uint16_t(attr_ << 8 | ' ');
    for (uint8_t x = x_; x <= right_; ++x)
      PokeW(video_seg_, uint16_t((y_ * 80 + x) * 2), cell);
  }

  uint8_t TextAttr() override { return attr_; }
  void SetTextAttr(uint8_t attr) override { attr_ = attr; }
  void RestoreStartAttr() override { attr_ = start_attr_; }

  uint8_t ReadKey() override {
    if (pending_) {
      uint8_t k = pending_;
      pending_ = 0;
      return k;
    }
    Regs r = NewRegs();
    r.eax = 0x0000;
    Intr(0x16, r);
    if (r.al() == 0) {
      pending_ = r.ah();
      if (pending_ == 0) pending_ = 3;  // Ctrl-Break read as Ctrl-C
      return 0;
    }
    return r.al();
  }

  bool KeyPressed() override {
    if (pending_) return true;
    Regs r = NewRegs();
    r.eax = 0x0100;
    Intr(0x16, r);
    return !r.zero();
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

  void Wait(uint16_t milliseconds) override {
    if (milliseconds == 0) return;
    uint32_t us = uint32_t(milliseconds) * 1000;
    Regs r = NewRegs();
    r.eax = 0x8600;
    r.ecx = us >> 16;
    r.edx = us & 0xFFFF;
    Intr(0x15, r);
    if (!r.carry()) return;
    // No wait service: count timer ticks (55 ms each) instead.
    uint16_t ticks = uint16_t((milliseconds + 54) / 55);
    uint16_t last = PeekW(0x40, 0x6C);
    while (ticks) {
      uint16_t now = PeekW(0x40, 0x6C);
      if (now != last) {
        last = now;
        --ticks;
      }
    }
  }

  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override {
    Regs r = NewRegs();
    r.eax = 0x2C00;
    Intr(0x21, r);
    hours = uint8_t(r.cx() >> 8);
    minutes = uint8_t(r.cx());
    seconds = uint8_t(r.dx() >> 8);
    hundredths = uint8_t(r.dx());
  }

  void ReadScreen(FarPtr image) override {
    FarCopy(image, MakeFar(video_seg_, 0), 4000);
  }
  void WriteScreen(FarPtr image) override {
    FarCopy(MakeFar(video_seg_, 0), image, 4000);
  }

  void GetCursorShape(uint8_t& start, uint8_t& end) override {
    Regs r = NewRegs();
    r.eax = 0x0F00;  // active page in BH
    Intr(0x10, r);
    uint32_t page = r.ebx & 0xFF00;
    r = NewRegs();
    r.eax = 0x0300;
    r.ebx = page;
    Intr(0x10, r);
    start = uint8_t(r.cx() >> 8);
    end = uint8_t(r.cx());
  }

  void SetCursorShape(uint8_t start, uint8_t end) override {
    Regs r = NewRegs();
    r.eax = 0x0100;
    r.ecx = uint32_t(start) << 8 | end;
    Intr(0x10, r);
  }

  uint16_t EquipmentWord() override {
    Regs r = NewRegs();
    Intr(0x11, r);
    return r.ax();
  }

  void SyncCursor() {
    Regs r = NewRegs();
    r.eax = 0x0200;
    r.edx = uint32_t(y_) << 8 | x_;
    Intr(0x10, r);
  }

 private:
  void Put(uint8_t c) {
    switch (c) {
      case 7:
        Tone(800);
        Wait(100);
        Silence();
        return;
      case 8:
        if (x_ > left_) --x_;
        return;
      case 10:
        NextRow();
        return;
      case 13:
        x_ = left_;
        return;
    }
    PokeW(video_seg_, uint16_t((y_ * 80 + x_) * 2), uint16_t(attr_ << 8 | c));
    if (++x_ > right_) {
      x_ = left_;
      NextRow();
    }
  }

  void NextRow() {
    if (y_ < bottom_) {
      ++y_;
    } else {
      Scroll(1);
    }
  }

  // BIOS scroll up of the window by lines (0 = clear it).
  void Scroll(uint8_t lines) {
    Regs r = NewRegs();
    r.eax = 0x0600 | lines;
    r.ebx = uint32_t(attr_) << 8;
    r.ecx = uint32_t(top_) << 8 | left_;
    r.edx = uint32_t(bottom_) << 8 | right_;
    Intr(0x10, r);
  }

  uint16_t video_seg_ = 0xB800;
  uint8_t left_ = 0, top_ = 0, right_ = 79, bottom_ = 24;
  uint8_t x_ = 0, y_ = 0;
  uint8_t attr_ = 7, start_attr_ = 7;
  uint8_t pending_ = 0;
};

DosConsole g_dos_console;

}  // namespace

void DosConsoleStart() {
  g_dos_console.Start();
  SetConsole(&g_dos_console);
}

void DosSyncCursor() { g_dos_console.SyncCursor(); }

}  // namespace zem
