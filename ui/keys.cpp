#include "ui/keys.h"

#include "ui/console.h"

namespace zem {

namespace {

// Runs of consecutive scan codes that map to descending codes.
struct ScanRun {
  uint8_t FirstScan, LastScan;
  KeyCode FirstCode;
};

const ScanRun kRuns[] = {
    {59, 68, 250},    // F1-F10
    {84, 93, 240},    // Shift+F1-F10
    {94, 98, 230},    // Ctrl+F1-F5
    {99, 103, 224},   // Ctrl+F6-F10 (225 stays the code of sharp s)
    {104, 113, 219},  // Alt+F1-F10
    {16, 25, 209},    // Alt+Q ... Alt+P
    {30, 38, 199},    // Alt+A ... Alt+L
    {44, 50, 190},    // Alt+Z ... Alt+M
    {120, 129, 183},  // Alt+1 ... Alt+9, Alt+0
    {71, 71, 173},    // Home
    {73, 73, 172},    // PgUp
    {79, 79, 171},    // End
    {81, 81, 170},    // PgDn
    {115, 115, 169},  // Ctrl+Left
    {116, 116, 168},  // Ctrl+Right
    {117, 117, 167},  // Ctrl+End
    {118, 118, 166},  // Ctrl+PgDn
    {114, 114, 165},  // Ctrl+PrtSc
    {82, 82, 163},    // Ins
    {83, 83, 162},    // Del
    {72, 72, 161},    // Up
    {80, 80, 160},    // Down
    {77, 77, 159},    // Right
    {75, 75, 158},    // Left
    {119, 119, 157},  // Ctrl+Home
};

}  // namespace

KeyCode KeyCodeForScan(uint8_t scan_code) {
  for (const ScanRun& r : kRuns)
    if (scan_code >= r.FirstScan && scan_code <= r.LastScan)
      return KeyCode(r.FirstCode - (scan_code - r.FirstScan));
  return 0;
}

bool IsSpecialCode(KeyCode code) {
  return code == 0 || (code >= key::CtrlHome && code <= key::F1 && code != 225);
}

KeyPress GetKeyPress() {
  ConsoleLayer& con = Console();
  uint8_t c = con.ReadKey();
  KeyPress k = {c, false, con.KeyWasPasted(), con.KeyWasGlyph()};
  if (k.Glyph) return k;
  if (c == 0) {
    k.Code = KeyCodeForScan(con.ReadKey());
    k.Special = true;
  } else if (c == 27) {
    k.Code = key::Esc;
    k.Special = true;
  }
  return k;
}

KeyCode GetKey() {
  KeyPress k;
  do {
    k = GetKeyPress();
  } while (k.Pasted || k.Glyph);
  return k.Code;
}

void WaitAnyKey() { GetKey(); }

void WaitForKey(KeyCode code) {
  bool special = IsSpecialCode(code);
  for (;;) {
    KeyPress k = GetKeyPress();
    if (!k.Pasted && !k.Glyph && k.Code == code && k.Special == special) return;
  }
}

}  // namespace zem
