// A small program on the terminal console for test_terminal.py: draws box
// characters, umlauts, the colour table and blinking text, then echoes the
// DOS key codes it reads on row 20 ("Taste N: 00 3B").
//
// Control keys: Ctrl+X ends with a last screen, Ctrl+K clears the screen and
// ends, Ctrl+E ends with a run-time error, Ctrl+T hides or shows the cursor,
// Ctrl+W saves the screen image, clears and writes the image back.
#include <stdio.h>
#include <unistd.h>

#include "platform/platform.h"
#include "ui/console.h"

namespace zem {
namespace {

void Text(uint8_t x, uint8_t y, const char* s) {
  Console().GotoXY(x, y);
  Console().WriteText(s, uint16_t(StrLen(s)));
}

void Repeat(uint8_t c, int n) {
  for (int i = 0; i < n; ++i) Console().WriteChar(c);
}

void DrawScreen() {
  ConsoleLayer& con = Console();
  con.SetTextWindow(1, 1, 80, 25);
  con.SetTextAttr(0x07);
  con.ClearWindow();
  con.SetTextAttr(0x4F);
  con.GotoXY(1, 1);
  con.WriteChar(0xC9);
  Repeat(0xCD, 78);
  con.WriteChar(0xBB);  // column 80: the cursor goes on to row 2
  con.WriteChar(0xBA);
  Text(3, 2, "Gr\x81\xE1" "e \x84\x94\x81\x8E\x99\x9A\xE1 \x01\x02\x03 "
             "\xB0\xB1\xB2\xDB\xDC\xDF");
  Text(80, 2, "\xBA");
  con.WriteChar(0xC8);
  Repeat(0xCD, 78);
  con.WriteChar(0xBC);

  // The colour table: row 5 + background, column 2 + 3 * text colour, each
  // cell the two digits text colour, background.
  static const char kHex[] = "0123456789ABCDEF";
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      con.SetTextAttr(uint8_t(bg << 4 | fg));
      con.GotoXY(uint8_t(2 + 3 * fg), uint8_t(5 + bg));
      con.WriteChar(uint8_t(kHex[fg]));
      con.WriteChar(uint8_t(kHex[bg]));
    }
  con.SetTextAttr(0x8E);
  Text(2, 14, "BLINK");
  con.SetTextAttr(0x07);
  char pid[24];
  snprintf(pid, sizeof pid, "PID %d", int(getpid()));
  Text(2, 16, pid);
}

void ShowKey(int count, uint8_t first, int second) {
  char line[40];
  if (second < 0)
    snprintf(line, sizeof line, "Taste %d: %02X", count, first);
  else
    snprintf(line, sizeof line, "Taste %d: %02X %02X", count, first, second);
  ConsoleLayer& con = Console();
  con.SetTextWindow(1, 20, 40, 20);
  con.SetTextAttr(0x1E);
  con.ClearWindow();
  con.WriteText(line, uint16_t(StrLen(line)));
  con.SetTextWindow(1, 1, 80, 25);
}

void FinalScreen() {
  ConsoleLayer& con = Console();
  con.SetTextWindow(1, 1, 80, 25);
  con.SetTextAttr(0x07);
  con.ClearWindow();
  Text(1, 1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  Text(1, 2, "\xB3 Tsch\x81\xE1 \xB3");
  Text(1, 3, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
}

}  // namespace

void ProgramMain() {
  ConsoleLayer& con = Console();
  DrawScreen();
  ShowKey(0, 0, -1);
  bool hidden = false;
  for (int count = 1;; ++count) {
    uint8_t k = con.ReadKey();
    switch (k) {
      case 0x18:
        FinalScreen();
        return;
      case 0x0B:
        con.SetTextAttr(0x07);
        con.ClearWindow();
        return;
      case 0x05:
        ZEM_RUN_ERROR(201);
      case 0x14:
        hidden = !hidden;
        con.SetCursorShape(hidden ? 0x20 : 6, hidden ? 0 : 7);
        break;
      case 0x17: {
        FarPtr image = HeapAlloc(4000);
        con.ReadScreen(image);
        con.ClearWindow();
        con.Wait(50);
        con.WriteScreen(image);
        HeapFree(image, 4000);
        break;
      }
    }
    ShowKey(count, k, k == 0 ? con.ReadKey() : -1);
  }
}

}  // namespace zem
