// The console on a POSIX terminal through ncursesw.
//
// The cell array is the truth: every operation works on the 80 x 25 cells
// (CP437 character, attribute) exactly as on the DOS screen, and each
// changed cell is copied into the curses screen at once. The terminal itself
// is updated only when the program waits (key read, key test, Wait, tone)
// or when output has run for a while, so long writes cost one refresh.
//
// Keys: curses decodes the escape sequences; every sequence we know is bound
// with define_key to a code of our own that carries the DOS scan code.
// ESC followed at once by a letter or digit is the ALT combination, a lone
// ESC is told apart by the escape delay.
#define NCURSES_WIDECHAR 1
#include "platform/posix/terminal.h"

#include <curses.h>
#include <term.h>

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/cp437.h"

namespace zem {

namespace {

// ---- Keys ------------------------------------------------------------------

// Codes we bind with define_key: kScanKey + scan code gives 0 and the scan
// code, kCharKey + character gives the character (keypad in application
// mode). Far above the codes curses hands out itself.
const int kScanKey = 0x4000;
const int kCharKey = 0x4200;

// DOS scan codes of the keys a terminal can send, for no modifier, Shift,
// Ctrl and Alt. 0 = the classic BIOS keyboard read does not report it, so
// neither do we (such a key is dropped, as on DOS).
struct ModKey {
  uint8_t Plain, Shift, Ctrl, Alt;
};
enum {
  kHome, kUp, kPgUp, kLeft, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kF1,  // kF1 + n for F(n+1), n < 12
};
const ModKey kModKeys[] = {
    {0x47, 0x47, 0x77, 0}, {0x48, 0x48, 0, 0},    {0x49, 0x49, 0x84, 0},
    {0x4B, 0x4B, 0x73, 0}, {0x4D, 0x4D, 0x74, 0}, {0x4F, 0x4F, 0x75, 0},
    {0x50, 0x50, 0, 0},    {0x51, 0x51, 0x76, 0}, {0x52, 0x52, 0, 0},
    {0x53, 0x53, 0, 0},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0, 0, 0, 0},       {0, 0, 0, 0},  // F11, F12
};

// The terminfo names of the keys above, unmodified, then the extended
// names of the shifted and control forms.
struct CapKey {
  const char* Name;
  uint8_t Key;
  uint8_t Mod;  // 0 plain, 1 shift, 2 ctrl
};
const CapKey kCapKeys[] = {
    {"khome", kHome, 0}, {"kcuu1", kUp, 0},    {"kpp", kPgUp, 0},
    {"kcub1", kLeft, 0}, {"kcuf1", kRight, 0}, {"kend", kEnd, 0},
    {"kcud1", kDown, 0}, {"knp", kPgDn, 0},    {"kich1", kIns, 0},
    {"kdch1", kDel, 0},  {"ka1", kHome, 0},    {"ka3", kPgUp, 0},
    {"kc1", kEnd, 0},    {"kc3", kPgDn, 0},    {"kfnd", kHome, 0},
    {"kslt", kEnd, 0},
    {"kHOM", kHome, 1},  {"kri", kUp, 1},      {"kUP", kUp, 1},
    {"kPRV", kPgUp, 1},  {"kLFT", kLeft, 1},   {"kRIT", kRight, 1},
    {"kEND", kEnd, 1},   {"kind", kDown, 1},   {"kDN", kDown, 1},
    {"kNXT", kPgDn, 1},  {"kIC", kIns, 1},     {"kDC", kDel, 1},
    {"kHOM5", kHome, 2}, {"kPRV5", kPgUp, 2},  {"kLFT5", kLeft, 2},
    {"kRIT5", kRight, 2}, {"kEND5", kEnd, 2},  {"kNXT5", kPgDn, 2},
};

// ALT + letter or digit: the scan code of the key (US layout positions, as
// the BIOS reports them).
uint8_t AltScan(int c) {
  static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < int(sizeof kRows); ++i)
      if (kRows[i] == c) return uint8_t(0x10 + i);
  }
  if (c >= '1' && c <= '9') return uint8_t(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  if (c == '\t') return 0xA5;
  return 0;
}

// ---- Terminal state that the exit paths and signal handlers need ----------

bool g_active = false;       // curses owns the terminal
bool g_dump_screen = true;   // print the last screen at shutdown
bool g_has_alt_screen = false;
struct termios g_saved_termios;
bool g_have_termios = false;
char g_reset_seq[256];       // sgr0, cnorm, rmkx, rmcup, raw bytes
size_t g_reset_len = 0;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                        SIGBUS, SIGFPE,  SIGILL, SIGABRT};

void OnFatalSignal(int sig) {
  if (g_active) {
    g_active = false;
    if (g_reset_len) {
      ssize_t r = write(STDOUT_FILENO, g_reset_seq, g_reset_len);
      (void)r;
    }
    if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Appends a terminfo string without its padding marks ($<n>).
void AddResetCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* e = strchr(s, '>');
      if (e) {
        s = const_cast<char*>(e);
        continue;
      }
    }
    if (g_reset_len < sizeof g_reset_seq) g_reset_seq[g_reset_len++] = *s;
  }
}

bool HasCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s;
}

const char kTooSmall[] =
    "Das Terminal muss mindestens 80x25 Zeichen gross sein (jetzt %dx%d).";

[[noreturn]] void FailStart(const char* text) {
  fprintf(stderr, "zem: %s\n", text);
  exit(2);
}

// ---- The console -----------------------------------------------------------

class TerminalConsole : public ConsoleLayer {
 public:
  static const int kColumns = 80;
  static const int kRows = 25;

  void Start();
  void Shutdown();

  void SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                     uint8_t bottom) override;
  void GotoXY(uint8_t column, uint8_t row) override;
  uint8_t WhereX() override { return uint8_t(cx_ - left_ + 1); }
  uint8_t WhereY() override { return uint8_t(cy_ - top_ + 1); }
  void WriteChar(uint8_t c) override;
  void LineEnd() override;
  void ClearWindow() override;
  void ClearToEndOfRow() override;
  uint8_t TextAttr() override { return attr_; }
  void SetTextAttr(uint8_t attr) override { attr_ = attr; }
  void RestoreStartAttr() override { attr_ = kStartAttr; }
  uint8_t ReadKey() override;
  bool KeyPressed() override;
  void Tone(uint16_t hertz) override;
  void Wait(uint16_t milliseconds) override;
  void Silence() override { sounding_ = false; }
  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override;
  void ReadScreen(FarPtr image) override;
  void WriteScreen(FarPtr image) override;
  void GetCursorShape(uint8_t& start, uint8_t& end) override {
    start = shape_start_;
    end = shape_end_;
  }
  void SetCursorShape(uint8_t start, uint8_t end) override;
  uint16_t EquipmentWord() override {
    return colour_mode_ == kMono ? 0x0030 : 0x0020;
  }

 private:
  static const uint8_t kStartAttr = 0x07;
  enum ColourMode { kMono, kColour8, kColour16 };

  uint8_t* Cell(int x, int y) { return cells_[y - 1][x - 1]; }
  void Put(int x, int y, uint8_t c, uint8_t a);
  void Draw(int x, int y);
  void RedrawAll();
  void ScrollUp();
  void NextRow();
  void Flush();
  void MaybeFlush();
  void SetupColours();
  void BindKeys();
  void Bind(const char* seq, int code, bool replace);
  void FetchKeys(bool block);
  void TakeChar(wint_t ch);
  void TakeKeyCode(int code);
  void AfterEscape();
  void Push(uint8_t b) {
    if (queue_len_ < int(sizeof queue_)) queue_[queue_len_++] = b;
  }
  void PushScan(uint8_t scan) {
    if (queue_len_ + 2 <= int(sizeof queue_)) {
      Push(0);
      Push(scan);
    }
  }
  void CheckSize();
  void ShowTooSmall();

  uint8_t cells_[kRows][kColumns][2];
  int left_ = 1, top_ = 1, right_ = kColumns, bottom_ = kRows;
  int cx_ = 1, cy_ = 1;
  uint8_t attr_ = kStartAttr;
  uint8_t shape_start_ = 6, shape_end_ = 7;
  int shown_visibility_ = -1;
  ColourMode colour_mode_ = kMono;
  int colour_steps_ = 8;  // colours per pair row: 8 or 16
  bool pair_zero_rotated_ = false;
  bool too_small_ = false;
  bool sounding_ = false;
  bool pending_ = false;  // curses screen has changes not yet sent
  struct timespec last_flush_ = {0, 0};
  uint8_t queue_[32];
  int queue_len_ = 0;
};

TerminalConsole g_console;

// DOS colour number to curses colour number (red and blue swapped).
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,
                                COLOR_CYAN,  COLOR_RED,     COLOR_MAGENTA,
                                COLOR_YELLOW, COLOR_WHITE};

void TerminalConsole::SetupColours() {
  colour_mode_ = kMono;
  if (!has_colors() || start_color() == ERR) return;
  int steps;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    steps = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS > 64) {
    steps = 8;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64 &&
             assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK) {
    // Only 64 pairs and pair 0 fixed: pair 0 serves light grey on black.
    steps = 8;
    pair_zero_rotated_ = true;
  } else {
    return;
  }
  colour_steps_ = steps;
  colour_mode_ = steps == 16 ? kColour16 : kColour8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < steps; ++fg) {
      int index = bg * steps + fg;
      int pair = pair_zero_rotated_ ? (index + 64 - 7) % 64 : index + 1;
      if (pair == 0) continue;
      short f = short(kCursesColour[fg & 7] + (fg & 8));
      init_pair(short(pair), f, kCursesColour[bg]);
    }
  }
}

void TerminalConsole::Draw(int x, int y) {
  if (too_small_) return;
  const uint8_t* cell = Cell(x, y);
  uint8_t a = cell[1];
  int fg = a & 0x0F, bg = (a >> 4) & 7;
  attr_t attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colour_mode_ == kMono) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
  } else {
    if (colour_mode_ == kColour8) {
      if (fg & 8) attrs |= A_BOLD;
      fg &= 7;
    }
    int index = bg * colour_steps_ + fg;
    pair = short(pair_zero_rotated_ ? (index + 64 - 7) % 64 : index + 1);
  }
  wchar_t text[2] = {wchar_t(kCp437ToUnicode[cell[0]]), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y - 1, x - 1, &cc);
  pending_ = true;
}

void TerminalConsole::Put(int x, int y, uint8_t c, uint8_t a) {
  uint8_t* cell = Cell(x, y);
  cell[0] = c;
  cell[1] = a;
  Draw(x, y);
}

void TerminalConsole::RedrawAll() {
  if (too_small_) return;
  for (int y = 1; y <= kRows; ++y)
    for (int x = 1; x <= kColumns; ++x) Draw(x, y);
  pending_ = true;
}

void TerminalConsole::Flush() {
  clock_gettime(CLOCK_MONOTONIC_COARSE, &last_flush_);
  if (!g_active || too_small_) return;
  int visible = (shape_start_ & 0x20) ? 0 : 1;
  if (visible != shown_visibility_) {
    curs_set(visible);
    shown_visibility_ = visible;
    pending_ = true;
  }
  if (visible) {
    wmove(stdscr, cy_ - 1, cx_ - 1);
    pending_ = true;
  }
  if (pending_) {
    wrefresh(stdscr);
    pending_ = false;
  }
}

// Long runs of output (a search pass writing hits) show up while they run.
void TerminalConsole::MaybeFlush() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  long ms = (now.tv_sec - last_flush_.tv_sec) * 1000 +
            (now.tv_nsec - last_flush_.tv_nsec) / 1000000;
  if (ms >= 50) Flush();
}

// ---- Window model ----------------------------------------------------------

void TerminalConsole::SetTextWindow(uint8_t left, uint8_t top, uint8_t right,
                                    uint8_t bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows ||
      left > right || top > bottom)
    return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  cx_ = left_;
  cy_ = top_;
}

void TerminalConsole::GotoXY(uint8_t column, uint8_t row) {
  int x = left_ + column - 1, y = top_ + row - 1;
  if (column < 1 || row < 1 || x > right_ || y > bottom_) return;
  cx_ = x;
  cy_ = y;
}

void TerminalConsole::ScrollUp() {
  for (int y = top_; y < bottom_; ++y)
    for (int x = left_; x <= right_; ++x) {
      const uint8_t* below = Cell(x, y + 1);
      Put(x, y, below[0], below[1]);
    }
  for (int x = left_; x <= right_; ++x) Put(x, bottom_, ' ', attr_);
}

void TerminalConsole::NextRow() {
  if (cy_ < bottom_)
    ++cy_;
  else
    ScrollUp();
}

void TerminalConsole::WriteChar(uint8_t c) {
  switch (c) {
    case 7:
      if (g_active) beep();
      return;
    case 8:
      if (cx_ > left_) --cx_;
      return;
    case 10:
      NextRow();
      break;
    case 13:
      cx_ = left_;
      return;
    default:
      Put(cx_, cy_, c, attr_);
      if (++cx_ > right_) {
        cx_ = left_;
        NextRow();
      }
  }
  MaybeFlush();
}

void TerminalConsole::LineEnd() {
  cx_ = left_;
  NextRow();
  MaybeFlush();
}

void TerminalConsole::ClearWindow() {
  for (int y = top_; y <= bottom_; ++y)
    for (int x = left_; x <= right_; ++x) Put(x, y, ' ', attr_);
  cx_ = left_;
  cy_ = top_;
  MaybeFlush();
}

void TerminalConsole::ClearToEndOfRow() {
  for (int x = cx_; x <= right_; ++x) Put(x, cy_, ' ', attr_);
}

// ---- Hardware-level services ----------------------------------------------

void TerminalConsole::ReadScreen(FarPtr image) {
  FarWrite(image, cells_, sizeof cells_);
}

void TerminalConsole::WriteScreen(FarPtr image) {
  FarRead(cells_, image, sizeof cells_);
  RedrawAll();
}

void TerminalConsole::SetCursorShape(uint8_t start, uint8_t end) {
  shape_start_ = start;
  shape_end_ = end;
}

void TerminalConsole::Tone(uint16_t hertz) {
  // A terminal has no speaker to tune: one bell per tone, none while a tone
  // is already sounding.
  if (!sounding_ && g_active && hertz != 0) {
    Flush();
    beep();
  }
  sounding_ = true;
}

void TerminalConsole::Wait(uint16_t milliseconds) {
  Flush();
  struct timespec left = {milliseconds / 1000,
                          long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0) {
  }
}

void TerminalConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                                uint8_t& seconds, uint8_t& hundredths) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  hours = uint8_t(local.tm_hour);
  minutes = uint8_t(local.tm_min);
  seconds = uint8_t(local.tm_sec > 59 ? 59 : local.tm_sec);
  hundredths = uint8_t(now.tv_nsec / 10000000L);
}

// ---- Keys ------------------------------------------------------------------

void TerminalConsole::Bind(const char* seq, int code, bool replace) {
  if (seq == nullptr || seq == reinterpret_cast<char*>(-1) || !*seq) return;
  // Single bytes (Backspace as DEL, Ctrl+Z, ...) stay characters.
  if (seq[1] == 0) return;
  if (!replace && key_defined(seq) != 0) return;
  define_key(seq, code);
}

void TerminalConsole::BindKeys() {
  auto scan_of = [](int key, int mod) {
    const ModKey& k = kModKeys[key];
    return mod == 0 ? k.Plain : mod == 1 ? k.Shift : mod == 2 ? k.Ctrl : k.Alt;
  };
  auto bind_cap = [&](const char* name, int code) {
    Bind(tigetstr(const_cast<char*>(name)), code, true);
  };
  auto bind_scan_cap = [&](const char* name, int scan) {
    // A key the BIOS would not report is left to curses, which then hands
    // out a code of its own that ReadKey drops.
    if (scan) bind_cap(name, kScanKey + scan);
  };

  // 1. The terminal's own description. Function keys beyond F10 are
  // numbered in two ways: xterm and its kin count Shift+F1 as F13, Ctrl+F1
  // as F25, Alt+F1 as F49; the VT220 family (rxvt, the Linux console) sends
  // the codes of F11-F20 for Shift+F1-F10 and rxvt those of F23-F32 for
  // Ctrl+F1-F10. A description without kf13 (screen) says nothing about
  // them; the xterm sequences below cover it.
  char name[8];
  for (int n = 1; n <= 10; ++n) {
    snprintf(name, sizeof name, "kf%d", n);
    bind_scan_cap(name, scan_of(kF1 + n - 1, 0));
  }
  const char* kf13 = tigetstr(const_cast<char*>("kf13"));
  bool has_kf13 = kf13 && kf13 != reinterpret_cast<char*>(-1) && *kf13;
  bool xterm_numbering = has_kf13 && strncmp(kf13, "\033[1;2", 5) == 0;
  for (int n = 1; n <= 10 && has_kf13; ++n) {
    if (xterm_numbering) {
      snprintf(name, sizeof name, "kf%d", 12 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 1));
      snprintf(name, sizeof name, "kf%d", 24 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 2));
      snprintf(name, sizeof name, "kf%d", 48 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 3));
    } else {
      snprintf(name, sizeof name, "kf%d", 10 + n);
      bind_scan_cap(name, scan_of(kF1 + n - 1, 1));
      const char* kf23 = tigetstr(const_cast<char*>("kf23"));
      if (kf23 && kf23 != reinterpret_cast<char*>(-1) && *kf23 &&
          kf23[strlen(kf23) - 1] == '^') {
        snprintf(name, sizeof name, "kf%d", 22 + n);
        bind_scan_cap(name, scan_of(kF1 + n - 1, 2));
      }
    }
  }
  for (const CapKey& k : kCapKeys) bind_scan_cap(k.Name, scan_of(k.Key, k.Mod));
  bind_cap("kcbt", kScanKey + 0x0F);
  bind_cap("kent", kCharKey + 13);

  // 2. The sequences of xterm-compatible terminals, for descriptions that
  // lack them (TERM=screen inside tmux, a vt100 entry in an xterm): only
  // where the description binds nothing.
  static const struct {
    int Key;
    const char* Plain;  // the unmodified forms, several per key
    const char* Plain2;
    const char* Modified;  // printf form with %d for the modifier
  } kSeqs[] = {
      {kHome, "\033[H", "\033OH", "\033[1;%dH"},
      {kUp, "\033[A", "\033OA", "\033[1;%dA"},
      {kPgUp, "\033[5~", nullptr, "\033[5;%d~"},
      {kLeft, "\033[D", "\033OD", "\033[1;%dD"},
      {kRight, "\033[C", "\033OC", "\033[1;%dC"},
      {kEnd, "\033[F", "\033OF", "\033[1;%dF"},
      {kDown, "\033[B", "\033OB", "\033[1;%dB"},
      {kPgDn, "\033[6~", nullptr, "\033[6;%d~"},
      {kIns, "\033[2~", nullptr, "\033[2;%d~"},
      {kDel, "\033[3~", nullptr, "\033[3;%d~"},
      {kF1 + 0, "\033OP", "\033[11~", "\033[1;%dP"},
      {kF1 + 1, "\033OQ", "\033[12~", "\033[1;%dQ"},
      {kF1 + 2, "\033OR", "\033[13~", "\033[1;%dR"},
      {kF1 + 3, "\033OS", "\033[14~", "\033[1;%dS"},
      {kF1 + 4, "\033[15~", nullptr, "\033[15;%d~"},
      {kF1 + 5, "\033[17~", nullptr, "\033[17;%d~"},
      {kF1 + 6, "\033[18~", nullptr, "\033[18;%d~"},
      {kF1 + 7, "\033[19~", nullptr, "\033[19;%d~"},
      {kF1 + 8, "\033[20~", nullptr, "\033[20;%d~"},
      {kF1 + 9, "\033[21~", nullptr, "\033[21;%d~"},
  };
  static const struct {
    int Param, Mod;
  } kMods[] = {{2, 1}, {3, 3}, {5, 2}};
  char seq[24];
  for (const auto& s : kSeqs) {
    int plain = scan_of(s.Key, 0);
    if (plain) {
      Bind(s.Plain, kScanKey + plain, false);
      if (s.Plain2) Bind(s.Plain2, kScanKey + plain, false);
    }
    for (const auto& m : kMods) {
      int scan = scan_of(s.Key, m.Mod);
      if (!scan) continue;
      snprintf(seq, sizeof seq, s.Modified, m.Param);
      Bind(seq, kScanKey + scan, false);
    }
  }
  Bind("\033[1~", kScanKey + 0x47, false);  // Home, End of the VT220 family
  Bind("\033[4~", kScanKey + 0x4F, false);
  Bind("\033[7~", kScanKey + 0x47, false);  // rxvt
  Bind("\033[8~", kScanKey + 0x4F, false);
  Bind("\033[Z", kScanKey + 0x0F, false);
  Bind("\033[[A", kScanKey + 0x3B, false);  // Linux console F1-F5
  Bind("\033[[B", kScanKey + 0x3C, false);
  Bind("\033[[C", kScanKey + 0x3D, false);
  Bind("\033[[D", kScanKey + 0x3E, false);
  Bind("\033[[E", kScanKey + 0x3F, false);
  // The numeric keypad in application mode.
  Bind("\033OM", kCharKey + 13, false);
  static const char kPad[] = "*+,-./0123456789";
  for (int i = 0; kPad[i]; ++i) {
    char pad[4] = {'\033', 'O', char('j' + i), 0};
    Bind(pad, kCharKey + kPad[i], false);
  }
}

void TerminalConsole::TakeKeyCode(int code) {
  if (code >= kScanKey && code < kScanKey + 256) {
    PushScan(uint8_t(code - kScanKey));
  } else if (code >= kCharKey && code < kCharKey + 256) {
    Push(uint8_t(code - kCharKey));
  } else if (code == KEY_BACKSPACE) {
    Push(8);
  } else if (code == KEY_ENTER) {
    Push(13);
  } else if (code == KEY_RESIZE) {
    CheckSize();
  }
  // Anything else is a key the DOS keyboard read would not report.
}

void TerminalConsole::TakeChar(wint_t ch) {
  if (ch == 27) {
    AfterEscape();
  } else if (ch == 127 || ch == 8) {
    Push(8);
  } else if (ch == 0) {
    PushScan(0x03);  // Ctrl+@: character 0 with scan code 3, as the BIOS
  } else if (ch < 128) {
    Push(uint8_t(ch));
  } else {
    int c = UnicodeToCp437(ch);
    if (c > 0) Push(uint8_t(c));
  }
}

// ESC has arrived. Curses has already waited the escape delay for a key
// sequence, so whatever belongs to this key is in its buffer now.
void TerminalConsole::AfterEscape() {
  wint_t ch;
  wtimeout(stdscr, 0);
  int r = wget_wch(stdscr, &ch);
  if (r == ERR) {
    Push(27);
  } else if (r == KEY_CODE_YES) {
    // Meta sent as ESC in front of a special key: Alt+F1-F10 exist on DOS,
    // other keys come as themselves.
    int scan = int(ch) - kScanKey;
    if (scan >= 0x3B && scan <= 0x44)
      PushScan(uint8_t(scan - 0x3B + 0x68));
    else
      TakeKeyCode(int(ch));
  } else if (ch == '[' || ch == 'O') {
    // A sequence curses does not know (say Ctrl+Up): swallow it whole.
    bool csi = ch == '[';
    while (wget_wch(stdscr, &ch) != ERR) {
      if (!csi || (ch >= 0x40 && ch <= 0x7E)) break;
    }
  } else if (uint8_t scan = AltScan(int(ch))) {
    PushScan(scan);
  } else {
    // ESC and the next key typed quickly: both as they are.
    Push(27);
    if (ch == 27)
      Push(27);
    else
      TakeChar(ch);
  }
}

void TerminalConsole::FetchKeys(bool block) {
  Flush();
  wtimeout(stdscr, block ? -1 : 0);
  wint_t ch;
  int r = wget_wch(stdscr, &ch);
  if (r == ERR) return;
  if (r == KEY_CODE_YES)
    TakeKeyCode(int(ch));
  else
    TakeChar(ch);
}

uint8_t TerminalConsole::ReadKey() {
  while (queue_len_ == 0) FetchKeys(true);
  uint8_t b = queue_[0];
  memmove(queue_, queue_ + 1, size_t(--queue_len_));
  return b;
}

bool TerminalConsole::KeyPressed() {
  if (queue_len_ == 0) FetchKeys(false);
  return queue_len_ != 0;
}

// ---- Terminal size ---------------------------------------------------------

// After a resize: a terminal below 80 x 25 shows only the request to make
// it larger (output goes on into the cells, keys other than Ctrl+C are
// dropped); once it is large enough again the screen is drawn anew.
void TerminalConsole::CheckSize() {
  if (COLS < kColumns || LINES < kRows) {
    too_small_ = true;
    ShowTooSmall();  // returns when the size is right again
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  RedrawAll();
  Flush();
}

void TerminalConsole::ShowTooSmall() {
  curs_set(0);
  shown_visibility_ = 0;
  for (;;) {
    char text[160];
    snprintf(text, sizeof text, kTooSmall, COLS, LINES);
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    mvwaddstr(stdscr, 0, 0, text);
    waddstr(stdscr, "\n\nStrg+C beendet das Programm.");
    wrefresh(stdscr);
    wint_t ch;
    int r;
    do {
      wtimeout(stdscr, -1);
      r = wget_wch(stdscr, &ch);
      if (r == OK && ch == 3) {
        g_dump_screen = false;
        Halt(2);
      }
    } while (!(r == KEY_CODE_YES && ch == KEY_RESIZE));
    if (COLS >= kColumns && LINES >= kRows) break;
  }
  too_small_ = false;
}

// ---- Start and end ---------------------------------------------------------

void TerminalConsole::Start() {
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      cells_[y][x][0] = ' ';
      cells_[y][x][1] = kStartAttr;
    }

  setlocale(LC_ALL, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    setlocale(LC_CTYPE, "C.UTF-8");

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    FailStart("Ein- und Ausgabe muessen ein Terminal sein.");
  char text[160];
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row &&
      (ws.ws_col < kColumns || ws.ws_row < kRows)) {
    snprintf(text, sizeof text, kTooSmall, ws.ws_col, ws.ws_row);
    FailStart(text);
  }

  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  // Our handlers go in first, so that curses leaves these signals to us.
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnFatalSignal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);

  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = getenv("TERM");
    snprintf(text, sizeof text, "Das Terminal \"%s\" ist unbekannt.",
             term ? term : "");
    FailStart(text);
  }
  set_term(screen);
  g_active = true;
  if (getenv("ESCDELAY") == nullptr) set_escdelay(75);
  atexit(TerminalShutdown);
  if (COLS < kColumns || LINES < kRows) {
    snprintf(text, sizeof text, kTooSmall, COLS, LINES);
    g_dump_screen = false;
    TerminalShutdown();
    FailStart(text);
  }

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  SetupColours();
  BindKeys();

  g_has_alt_screen = HasCap("smcup");
  AddResetCap("sgr0");
  AddResetCap("cnorm");
  AddResetCap("rmkx");
  AddResetCap("rmcup");

  werase(stdscr);
  RedrawAll();
  Flush();
}

void TerminalConsole::Shutdown() {
  if (!g_active) return;
  g_active = false;
  endwin();
  // With an alternate screen the terminal shows again what stood there
  // before; the program's last screen is printed below it, as it would stay
  // on a DOS screen. Without one the last screen is simply still there.
  if (!g_dump_screen || !g_has_alt_screen) {
    fflush(stdout);
    return;
  }
  int last = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x)
      if (cells_[y][x][0] != ' ' && cells_[y][x][0] != 0) last = y + 1;
  for (int y = 0; y < last; ++y) {
    int end = kColumns;
    while (end > 0 && (cells_[y][end - 1][0] == ' ' || cells_[y][end - 1][0] == 0))
      --end;
    char line[kColumns * 3 + 2];
    int n = 0;
    for (int x = 0; x < end; ++x) {
      uint16_t u = kCp437ToUnicode[cells_[y][x][0]];
      if (u < 0x80) {
        line[n++] = char(u);
      } else if (u < 0x800) {
        line[n++] = char(0xC0 | (u >> 6));
        line[n++] = char(0x80 | (u & 0x3F));
      } else {
        line[n++] = char(0xE0 | (u >> 12));
        line[n++] = char(0x80 | ((u >> 6) & 0x3F));
        line[n++] = char(0x80 | (u & 0x3F));
      }
    }
    line[n++] = '\n';
    fwrite(line, 1, size_t(n), stdout);
  }
  fflush(stdout);
}

}  // namespace


ConsoleLayer* TerminalStart() {
  g_console.Start();
  return &g_console;
}

void TerminalShutdown() { g_console.Shutdown(); }

}  // namespace zem
