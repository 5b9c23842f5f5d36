#include "platform/testcon/testcon.h"

#include <cstdio>
#include <cstring>

namespace zem {
namespace testcon {

namespace {

const uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

int FromUnicode(uint32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return int(cp);
  if (cp == 0) return 0;
  for (int i = 1; i < 256; ++i)
    if ((i < 0x20 || i >= 0x7F) && kCp437[i] == cp) return i;
  return -1;
}

}  // namespace

std::string Cp437ToUtf8(uint8_t c) {
  std::string s;
  AppendUtf8(s, kCp437[c]);
  return s;
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string s;
  for (unsigned char c : text) AppendUtf8(s, kCp437[c]);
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
