// Key codes: every key as one byte. Characters keep their code page 437
// code except ESC (27), which becomes 164; special keys (0 followed by a
// scan code from the keyboard) get codes 157-250; unknown scan codes give 0.
#pragma once
#include <stdint.h>

namespace zem {

typedef uint8_t KeyCode;

namespace key {
constexpr KeyCode Backspace = 8;
constexpr KeyCode Tab = 9;
constexpr KeyCode Enter = 13;
constexpr KeyCode CtrlT = 20;
constexpr KeyCode CtrlY = 25;
constexpr KeyCode Esc = 164;
// F1 = 250 ... F10 = 241; as signed bytes -6 ... -15.
constexpr KeyCode F1 = 250, F2 = 249, F3 = 248, F4 = 247, F5 = 246, F6 = 245,
                  F7 = 244, F8 = 243, F9 = 242, F10 = 241;
constexpr KeyCode ShiftF1 = 240;  // ... ShiftF10 = 231
constexpr KeyCode CtrlF1 = 230;   // ... CtrlF5 = 226
constexpr KeyCode CtrlF6 = 224;   // ... CtrlF10 = 220
constexpr KeyCode AltF1 = 219;    // ... AltF10 = 210
constexpr KeyCode AltH = 194;
constexpr KeyCode Home = 173;
constexpr KeyCode PgUp = 172;
constexpr KeyCode End = 171;
constexpr KeyCode PgDn = 170;
constexpr KeyCode CtrlLeft = 169;
constexpr KeyCode CtrlRight = 168;
constexpr KeyCode CtrlEnd = 167;
constexpr KeyCode CtrlPgDn = 166;
constexpr KeyCode CtrlPrtSc = 165;
constexpr KeyCode Ins = 163;
constexpr KeyCode Del = 162;
constexpr KeyCode Up = 161;
constexpr KeyCode Down = 160;
constexpr KeyCode Right = 159;
constexpr KeyCode Left = 158;
constexpr KeyCode CtrlHome = 157;
}  // namespace key

// The KeyCode of a special key's scan code; 0 for scan codes outside the
// table (Shift+Tab, Ctrl+PgUp ...).
KeyCode KeyCodeForScan(uint8_t scan_code);

// True for the codes that special keys and ESC use (157-250 without 225,
// and 0 for an unknown special key); a typed character can have the same
// code, which is why a key read says which of the two it is.
bool IsSpecialCode(KeyCode code);

// One key as read: its code, and whether it is a special key (0 and a scan
// code from the keyboard, or ESC) or a character typed, which may carry a
// code from the special range (n-tilde is 164 like ESC). Pasted characters
// are marked; only the input field takes them. A glyph is a character whose
// code is that of a control key (a typed note sign has the code of Enter):
// text in the field, and no key anywhere else.
struct KeyPress {
  KeyCode Code;
  bool Special;
  bool Pasted;
  bool Glyph;
};
KeyPress GetKeyPress();

// Waits for one key and returns its code; pasted characters and glyphs are
// skipped.
KeyCode GetKey();
inline KeyCode ReadKeyCode() { return GetKey(); }
void WaitAnyKey();
// Reads keys until one with this code arrives: for a special code the
// special key, not a character typed with that code.
void WaitForKey(KeyCode code);

}  // namespace zem
