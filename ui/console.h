// The windowed text console through which all toolkit and look-up output
// and all key input go. Three implementations: DOS (BIOS and video memory),
// POSIX terminal and an in-memory console for tests.
#pragma once
#include <stdint.h>
#include "platform/platform.h"

namespace zem {

class ConsoleLayer {
 public:
  // Text window in absolute 1-based coordinates; the cursor moves to its
  // first cell. Invalid corners are ignored.
  virtual void SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                             uint8_t bottom) = 0;
  // Cursor relative to the window; a position outside it is ignored.
  virtual void GotoXY(uint8_t column, uint8_t row) = 0;
  virtual uint8_t WhereX() = 0;
  virtual uint8_t WhereY() = 0;
  // Writes at the cursor in the active attribute; wraps at the right edge
  // and scrolls the window up one row past its last row. Control bytes 7
  // (bell), 8 (back space), 10 (line feed) and 13 (carriage return) act as
  // on the DOS console.
  virtual void WriteChar(uint8_t c) = 0;
  virtual void WriteText(const char* text, uint16_t length);
  virtual void LineEnd() = 0;     // first column of the next row, scrolling
  virtual void ClearWindow() = 0; // blanks in the active attribute
  virtual void ClearToEndOfRow() = 0;
  // Active attribute: bits 0-3 text colour, 4-6 background, 7 blink.
  virtual uint8_t TextAttr() = 0;
  virtual void SetTextAttr(uint8_t attr) = 0;
  void SetTextColour(uint8_t colour);     // > 15: blink + low four bits
  void SetBackground(uint8_t colour);     // low three bits
  void LowIntensity();                    // clears bit 3
  virtual void RestoreStartAttr() = 0;    // attribute found at start

  // Keys: a special key arrives as 0 followed by its scan code.
  virtual uint8_t ReadKey() = 0;
  virtual bool KeyPressed() = 0;
  // Whether the byte ReadKey returned last belongs to a pasted text (a
  // terminal's bracketed paste) rather than to a key typed.
  virtual bool KeyWasPasted() { return false; }
  // Whether that byte, a code below 32 or 127, stands for a character typed
  // as its glyph (a terminal's UTF-8 note sign is CP437 13) rather than for
  // the control key with that code.
  virtual bool KeyWasGlyph() { return false; }

  virtual void Tone(uint16_t hertz) = 0;
  virtual void Wait(uint16_t milliseconds) = 0;
  virtual void Silence() = 0;
  virtual void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                         uint8_t& hundredths) = 0;

  // Hardware-level services the toolkit needs beside the window model.
  // Screen images: the 80 x 25 cells of page 0, character then attribute.
  virtual void ReadScreen(FarPtr image) = 0;   // 4000 bytes out
  virtual void WriteScreen(FarPtr image) = 0;  // 4000 bytes in
  // One cell at an absolute position (1-based) in the given attribute: the
  // cursor stays, nothing wraps or scrolls (so the window's last cell can be
  // written without scrolling it).
  virtual void PutCell(uint8_t column, uint8_t row, uint8_t c,
                       uint8_t attr) = 0;
  virtual void GetCursorShape(uint8_t& start, uint8_t& end) = 0;
  virtual void SetCursorShape(uint8_t start, uint8_t end) = 0;
  // BIOS equipment word (service 11h); bits 4-5 = 3 means monochrome.
  virtual uint16_t EquipmentWord() = 0;

 protected:
  ~ConsoleLayer() {}
};

// The program's console, installed at start by the target's entry code (or
// by a test).
ConsoleLayer& Console();
void SetConsole(ConsoleLayer* console);

}  // namespace zem
