/*
 * Stands in for a real screen, keyboard, speaker and clock, so that a program can be driven by a
 * script and its output inspected. The Push calls fill a queue that ReadKey empties; an empty
 * queue ends in an exception, at once in ReadKey and after long polling in KeyPressed. The clock
 * moves only through Wait and SetTime. Row texts and dumps are read from Snapshot, a copy of the
 * cells.
 */
#include "platform/testcon/testcon.h"

#include <cstdio>
#include <cstring>

#include "platform/posix/cp437.h"

namespace zem {
namespace testcon {

namespace {

// Searches the table in reverse; -1 means CP437 has no such character. Printable ASCII and 0 are
// answered before the loop.
int FromUnicode(uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return int(cp);
  if (cp == 0) return 0;
  for (int i = 1; i < 256; ++i)
    if ((i < 0x20 || i >= 0x7F) && kCp437ToUnicode[i] == cp) return i;
  return -1;
}

}  // namespace

std::string Cp437ToUtf8(uint8_t c) {
  std::string s;
  AppendUtf8(s, kCp437ToUnicode[c]);
  return s;
}

// The qualifier matters: an unqualified call would find this function itself and recurse without
// end.
std::string Cp437ToUtf8(const std::string& text) { return zem::Cp437ToUtf8(text); }

std::string Utf8ToCp437(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    // n counts the continuation bytes, and 3Fh >> n keeps the payload of the lead byte: C3 A9
    // gives n = 1 and cp = 3, then (3 << 6) | 29h = E9h, stored as the one byte 82h.
    size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (n > 0) {
      uint32_t cp = c & (0x3F >> n);
      bool ok = i + n < text.size();
      for (size_t k = 1; ok && k <= n; ++k) {
        unsigned char d = text[i + k];
        if ((d & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (d & 0x3F);
      }
      int b = ok ? FromUnicode(cp) : -1;
      if (b >= 0) {
        out += char(b);
        i += n + 1;
        continue;
      }
    }
    // Only this byte is taken raw; those after it are looked at afresh. The euro sign E2 82 AC,
    // absent from CP437, becomes three raw bytes.
    out += char(c);
    ++i;
  }
  return out;
}

TestConsole::TestConsole() { SetTime(12, 0, 0, 0); }

TestConsole::~TestConsole() {
  // Only when no other console has been installed since.
  if (installed_ && &Console() == this) SetConsole(nullptr);
}

void TestConsole::Install() {
  SetConsole(this);
  installed_ = true;
}

uint8_t TestConsole::ReadKey() {
  if (SnapshotAtKeys) KeySnapshots.push_back(Snapshot());
  if (keys_.empty()) throw KeyScriptExhausted();
  // Reading a key restarts the count, so KeyPressed throws only after more than 100000 empty polls
  // with no read in between.
  idle_polls_ = 0;
  uint16_t k = keys_.front();
  keys_.pop_front();
  last_pasted_ = (k & kPasted) != 0;
  last_glyph_ = (k & kGlyph) != 0;
  return uint8_t(k);
}

bool TestConsole::KeyPressed() {
  if (!keys_.empty()) return true;
  // A program that polls forever would hang the test run.
  if (++idle_polls_ > 100000) throw KeyScriptExhausted();
  return false;
}

void TestConsole::Tone(uint16_t hertz) {
  Sounds.push_back({SoundEvent::kTone, hertz});
}

void TestConsole::Wait(uint16_t milliseconds) {
  Sounds.push_back({SoundEvent::kWait, milliseconds});
  // Counts whole hundredths: Wait(55) adds 5 and Wait(9) nothing, though Sounds keeps the full
  // value. The remainder wraps the clock at midnight.
  clock_ = (clock_ + milliseconds / 10) % (24u * 60 * 60 * 100);
}

void TestConsole::Silence() { Sounds.push_back({SoundEvent::kSilence, 0}); }

void TestConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                            uint8_t& seconds, uint8_t& hundredths) {
  uint32_t t = clock_;
  hundredths = uint8_t(t % 100);
  t /= 100;
  seconds = uint8_t(t % 60);
  t /= 60;
  minutes = uint8_t(t % 60);
  hours = uint8_t(t / 60);
}

void TestConsole::SetTime(uint8_t hours, uint8_t minutes, uint8_t seconds,
                          uint8_t hundredths) {
  // 12:34:56.78 becomes 4529678, which TimeOfDay takes apart again from the hundredths up.
  clock_ = ((uint32_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

std::string ScreenCells::RowText(int row, int column, int count) const {
  std::string s;
  for (int c = column; c < column + count && c <= 80; ++c)
    s += char(Char(c, row));
  return s;
}

std::string ScreenCells::Dump() const {
  std::string s;
  for (int r = 1; r <= 25; ++r) {
    char num[8];
    snprintf(num, sizeof num, "%2d|", r);
    s += num;
    s += Cp437ToUtf8(RowText(r));
    s += "|\n";
  }
  return s;
}

ScreenCells TestConsole::Snapshot() const {
  ScreenCells s;
  memcpy(s.Cells, screen_.Cells(), sizeof s.Cells);
  return s;
}

std::string TestConsole::RowText(int row, int column, int count) const {
  return Snapshot().RowText(row, column, count);
}

void TestConsole::Put(int column, int row, const std::string& text,
                      uint8_t attr) {
  // Text past column 80 is cut off, not wrapped.
  for (size_t i = 0; i < text.size() && column + int(i) <= kColumns; ++i)
    screen_.Set(uint8_t(column + int(i)), uint8_t(row), uint8_t(text[i]), attr);
}

std::string TestConsole::Dump() const { return Snapshot().Dump(); }

void TestConsole::PushKeys(std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes) keys_.push_back(c);
}

void TestConsole::PushText(const std::string& text) {
  for (unsigned char c : text) keys_.push_back(c);
}

void TestConsole::PushPaste(const std::string& text) {
  for (unsigned char c : text) keys_.push_back(uint16_t(kPasted | c));
}

void TestConsole::PushSpecial(uint8_t scan_code) {
  // Two queue entries, so the program needs two ReadKey calls and KeysLeft counts both.
  keys_.push_back(0);
  keys_.push_back(scan_code);
}

int TestConsole::ToneCount() const {
  int n = 0;
  for (const SoundEvent& e : Sounds) n += e.What == SoundEvent::kTone;
  return n;
}

}  // namespace testcon
}  // namespace zem
