// In-memory console for host tests: the cell screen with its window model,
// a cursor with its shape, a script of keys, a record of tones and waits, a
// settable clock and equipment word.
//
// When the key script runs out, ReadKey throws KeyScriptExhausted, so a test
// that expects more input than it scripted fails instead of hanging.
// Host-only; uses the standard library.
#pragma once
#include <stdint.h>
#include <stdexcept>
#include <string>
#include <deque>
#include <vector>
#include <initializer_list>
#include "platform/cellconsole.h"

namespace zem {
namespace testcon {

struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("test console: key script exhausted") {}
};

// One speaker or clock event, in the order the program caused them.
struct SoundEvent {
  enum Kind { kTone, kWait, kSilence, kBell };
  Kind What;
  uint16_t Value;  // hertz for kTone, milliseconds for kWait, else 0
  bool operator==(const SoundEvent& o) const {
    return What == o.What && Value == o.Value;
  }
};

// Scan codes of the keys the tests type most (the second byte after 0).
namespace scan {
enum : uint8_t {
  kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
  kF8 = 66, kF9 = 67, kF10 = 68,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
  kDown = 80, kPgDn = 81, kIns = 82, kDel = 83,
  kShiftTab = 15, kAltH = 35, kCtrlPgUp = 132,
};
}

// A copy of the 80 x 25 cells (absolute, 1-based access).
struct ScreenCells {
  uint8_t Cells[80 * 25 * 2];
  uint8_t Char(int column, int row) const {
    return Cells[((row - 1) * 80 + (column - 1)) * 2];
  }
  uint8_t Attr(int column, int row) const {
    return Cells[((row - 1) * 80 + (column - 1)) * 2 + 1];
  }
  std::string RowText(int row, int column = 1, int count = 80) const;
  std::string Dump() const;  // UTF-8 lines
};

class TestConsole : public CellConsole {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr uint16_t kColourEquipment = 0x0020;  // 80 x 25 colour
  static constexpr uint16_t kMonoEquipment = 0x0030;    // 80 x 25 mono

  // Blank screen in attribute 07h, full-screen window, cursor at (1, 1),
  // cursor shape 6-7, colour equipment word, clock at 12:00:00.00.
  TestConsole();
  ~TestConsole();

  // Makes this console the program's Console(); the destructor uninstalls
  // it unless another console was installed meanwhile.
  void Install();

  // ---- ConsoleLayer (the window and text operations are CellConsole's) ----
  uint8_t ReadKey() override;
  bool KeyPressed() override;
  bool KeyWasPasted() override { return last_pasted_; }
  bool KeyWasGlyph() override { return last_glyph_; }
  void Tone(uint16_t hertz) override;
  void Wait(uint16_t milliseconds) override;
  void Silence() override;
  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override;
  uint16_t EquipmentWord() override { return equipment_; }

  // ---- Cells (absolute, 1-based) ----
  uint8_t Char(int column, int row) const {
    return screen_.Char(uint8_t(column), uint8_t(row));
  }
  uint8_t Attr(int column, int row) const {
    return screen_.CellAttr(uint8_t(column), uint8_t(row));
  }
  // The characters of one row (80 bytes, CP437), or of a part of it.
  std::string RowText(int row, int column = 1, int count = kColumns) const;
  // Places text directly (no window, no cursor move).
  void Put(int column, int row, const std::string& text, uint8_t attr);
  // Fills the whole screen with one character and attribute.
  void Fill(uint8_t c, uint8_t attr) { screen_.Fill(c, attr); }
  // The whole screen as UTF-8 lines, for failure messages.
  std::string Dump() const;
  const uint8_t* Cells() const { return screen_.Cells(); }
  ScreenCells Snapshot() const;
  // With SnapshotAtKeys set, every ReadKey first stores the screen as it
  // is when the program waits for that key (also when the script is empty).
  bool SnapshotAtKeys = false;
  std::vector<ScreenCells> KeySnapshots;

  // ---- Window and cursor ----
  uint8_t WindowLeft() const { return screen_.Left(); }
  uint8_t WindowTop() const { return screen_.Top(); }
  uint8_t WindowRight() const { return screen_.Right(); }
  uint8_t WindowBottom() const { return screen_.Bottom(); }
  int CursorColumn() const { return screen_.CursorX(); }  // absolute
  int CursorRow() const { return screen_.CursorY(); }
  uint8_t CursorStart() const { return shape_start_; }
  uint8_t CursorEnd() const { return shape_end_; }
  void SetStartAttr(uint8_t attr) { start_attr_ = attr; }

  // ---- Keys ----
  void PushKey(uint8_t c) { keys_.push_back(c); }
  // Text as a terminal's bracketed paste delivers it: each byte a key that
  // KeyWasPasted marks.
  void PushPaste(const std::string& text);
  // A character typed as its glyph: a code below 32 (or 127) that
  // KeyWasGlyph marks.
  void PushGlyph(uint8_t code) { keys_.push_back(uint16_t(kGlyph | code)); }
  void PushKeys(std::initializer_list<uint8_t> codes);
  void PushText(const std::string& text);  // each byte one key
  void PushSpecial(uint8_t scan_code);     // 0, then the scan code
  void PushEsc() { PushKey(27); }
  void PushEnter() { PushKey(13); }
  size_t KeysLeft() const { return keys_.size(); }
  void ClearKeys() { keys_.clear(); }

  // ---- Speaker and clock ----
  std::vector<SoundEvent> Sounds;
  int ToneCount() const;  // number of kTone events
  void ClearSounds() { Sounds.clear(); }
  void SetTime(uint8_t hours, uint8_t minutes, uint8_t seconds,
               uint8_t hundredths);

  // ---- Hardware ----
  void SetEquipmentWord(uint16_t word) { equipment_ = word; }
  void SetMonochrome(bool mono) {
    equipment_ = mono ? kMonoEquipment : kColourEquipment;
  }

 private:
  void Bell() override { Sounds.push_back({SoundEvent::kBell, 0}); }

  uint16_t equipment_ = kColourEquipment;
  uint32_t clock_ = 0;  // hundredths since midnight
  std::deque<uint16_t> keys_;  // the byte, kPasted for a pasted one
  static constexpr uint16_t kPasted = 0x100;
  static constexpr uint16_t kGlyph = 0x200;
  bool last_pasted_ = false;
  bool last_glyph_ = false;
  int idle_polls_ = 0;
  bool installed_ = false;
};

// CP437 byte to its Unicode glyph as UTF-8 (control codes shown as their
// graphic forms, 0 as a blank).
std::string Cp437ToUtf8(uint8_t c);
std::string Cp437ToUtf8(const std::string& text);
// UTF-8 text to CP437; a character with no CP437 form, or a byte that is
// not valid UTF-8, is taken as a raw CP437 byte.
std::string Utf8ToCp437(const std::string& text);

}  // namespace testcon
}  // namespace zem
