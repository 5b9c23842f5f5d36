#include "platform/testcon/testcon.h"

#include <cstdio>
#include <cstring>

#include "platform/posix/cp437.h"

namespace zem {
namespace testcon {

namespace {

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

std::string Cp437ToUtf8(const std::string& text) {
  std::string s;
  for (unsigned char c : text) AppendUtf8(s, kCp437ToUnicode[c]);
  return s;
}

std::string Utf8ToCp437(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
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
    out += char(c);
    ++i;
  }
  return out;
}

TestConsole::TestConsole() { Fill(' ', 0x07); SetTime(12, 0, 0, 0); }

TestConsole::~TestConsole() {
  // Only when no other console has been installed since.
  if (installed_ && &Console() == this) SetConsole(nullptr);
}

void TestConsole::Install() {
  SetConsole(this);
  installed_ = true;
}

void TestConsole::SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                                uint8_t bottom) {
  if (left < 1 || right > kColumns || left > right) return;
  if (top < 1 || bottom > kRows || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cx_ = left;
  cy_ = top;
}

void TestConsole::GotoXY(uint8_t column, uint8_t row) {
  if (column < 1 || column > right_ - left_ + 1) return;
  if (row < 1 || row > bottom_ - top_ + 1) return;
  cx_ = left_ + column - 1;
  cy_ = top_ + row - 1;
}

uint8_t TestConsole::WhereX() { return uint8_t(cx_ - left_ + 1); }
uint8_t TestConsole::WhereY() { return uint8_t(cy_ - top_ + 1); }

void TestConsole::ScrollUp() {
  for (int r = top_; r < bottom_; ++r)
    for (int c = left_; c <= right_; ++c) {
      cells_[Index(c, r)] = cells_[Index(c, r + 1)];
      cells_[Index(c, r) + 1] = cells_[Index(c, r + 1) + 1];
    }
  for (int c = left_; c <= right_; ++c) {
    cells_[Index(c, bottom_)] = ' ';
    cells_[Index(c, bottom_) + 1] = attr_;
  }
}

void TestConsole::NextRow() {
  if (cy_ == bottom_)
    ScrollUp();
  else
    ++cy_;
}

void TestConsole::WriteChar(uint8_t c) {
  switch (c) {
    case 7:
      Sounds.push_back({SoundEvent::kBell, 0});
      return;
    case 8:
      if (cx_ > left_) --cx_;
      return;
    case 10:
      NextRow();
      return;
    case 13:
      cx_ = left_;
      return;
    default:
      break;
  }
  cells_[Index(cx_, cy_)] = c;
  cells_[Index(cx_, cy_) + 1] = attr_;
  if (++cx_ > right_) {
    cx_ = left_;
    NextRow();
  }
}

void TestConsole::LineEnd() {
  cx_ = left_;
  NextRow();
}

void TestConsole::ClearWindow() {
  for (int r = top_; r <= bottom_; ++r)
    for (int c = left_; c <= right_; ++c) {
      cells_[Index(c, r)] = ' ';
      cells_[Index(c, r) + 1] = attr_;
    }
  cx_ = left_;
  cy_ = top_;
}

void TestConsole::ClearToEndOfRow() {
  for (int c = cx_; c <= right_; ++c) {
    cells_[Index(c, cy_)] = ' ';
    cells_[Index(c, cy_) + 1] = attr_;
  }
}

uint8_t TestConsole::ReadKey() {
  if (SnapshotAtKeys) KeySnapshots.push_back(Snapshot());
  if (keys_.empty()) throw KeyScriptExhausted();
  idle_polls_ = 0;
  uint8_t c = keys_.front();
  keys_.pop_front();
  return c;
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
  clock_ = ((uint32_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

void TestConsole::ReadScreen(FarPtr image) {
  FarWrite(image, cells_, sizeof cells_);
}

void TestConsole::WriteScreen(FarPtr image) {
  FarRead(cells_, image, sizeof cells_);
}

void TestConsole::GetCursorShape(uint8_t& start, uint8_t& end) {
  start = shape_start_;
  end = shape_end_;
}

void TestConsole::SetCursorShape(uint8_t start, uint8_t end) {
  shape_start_ = start;
  shape_end_ = end;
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
  memcpy(s.Cells, cells_, sizeof cells_);
  return s;
}

std::string TestConsole::RowText(int row, int column, int count) const {
  return Snapshot().RowText(row, column, count);
}

void TestConsole::Put(int column, int row, const std::string& text,
                      uint8_t attr) {
  for (size_t i = 0; i < text.size() && column + int(i) <= kColumns; ++i) {
    cells_[Index(column + int(i), row)] = uint8_t(text[i]);
    cells_[Index(column + int(i), row) + 1] = attr;
  }
}

void TestConsole::Fill(uint8_t c, uint8_t attr) {
  for (int i = 0; i < kColumns * kRows; ++i) {
    cells_[2 * i] = c;
    cells_[2 * i + 1] = attr;
  }
}

std::string TestConsole::Dump() const { return Snapshot().Dump(); }

void TestConsole::PushKeys(std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes) keys_.push_back(c);
}

void TestConsole::PushText(const std::string& text) {
  for (unsigned char c : text) keys_.push_back(c);
}

void TestConsole::PushSpecial(uint8_t scan_code) {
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
