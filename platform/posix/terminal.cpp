// The console on a POSIX terminal through ncursesw.
//
// The cell screen is the truth: every operation works on the 80 x 25 cells
// (CP437 character, attribute) exactly as on the DOS screen. The terminal
// is updated only when the program waits (key read, key test, Wait, tone)
// or when output has run for a while: then the cells that differ from what
// the terminal shows go into the curses screen, so long writes cost one
// refresh. Key decoding is in terminalkeys.cpp.
#define NCURSES_WIDECHAR 1
#include "platform/posix/terminal.h"

#include <curses.h>
#include <term.h>

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/cellconsole.h"
#include "platform/platform.h"
#include "platform/posix/celldiff.h"
#include "platform/posix/clock.h"
#include "platform/posix/cp437.h"
#include "platform/posix/runtime.h"
#include "platform/posix/signals.h"
#include "platform/posix/visible.h"
#include "platform/posix/terminalkeys.h"

namespace zem {

namespace {

// ---- Terminal state that the exit paths and signal handlers need ----------
//
// Whatever ends the program gives the terminal back first: the normal end
// (TerminalShutdown through the exit chain and atexit), and every signal
// that ends a process and can be caught (Ctrl+C and Ctrl+\ among them,
// crashes included; the handlers run on a stack of their own, so a stack
// overflow is caught too). They restore the terminal with the raw bytes of
// g_leave_seq and the saved settings, both safe inside a signal handler,
// and then end by the same signal, so the exit status tells it (Ctrl+C:
// 130). A signal the parent ignores stays ignored. Ctrl+Z gives the
// terminal back and stops; on SIGCONT the terminal is taken again and the
// screen drawn anew. Only SIGKILL (and SIGSTOP) cannot be caught.

volatile sig_atomic_t g_active = false;  // curses owns the terminal
volatile sig_atomic_t g_left = false;    // given back while stopped
volatile sig_atomic_t g_resumed = false; // taken again: redraw everything
bool g_dump_screen = true;   // print the last screen at shutdown
bool g_has_alt_screen = false;
struct termios g_saved_termios;  // the settings found at start
struct termios g_prog_termios;   // ours
bool g_have_termios = false;
// sgr0, cnorm, rmkx, rmcup and the end of bracketed paste, as raw bytes;
// and smcup, smkx and the start of bracketed paste to come back.
char g_leave_seq[256];
size_t g_leave_len = 0;
char g_enter_seq[256];
size_t g_enter_len = 0;

const char kPasteOn[] = "\033[?2004h";
const char kPasteOff[] = "\033[?2004l";

void WriteRaw(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, count);
    if (n <= 0) return;
    bytes += n;
    count -= size_t(n);
  }
}

void LeaveTerminal() {
  WriteRaw(g_leave_seq, g_leave_len);
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

void EnterTerminal() {
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_prog_termios);
  WriteRaw(g_enter_seq, g_enter_len);
}

void OnEndingSignal(int sig) {
  if (g_active) {
    g_active = false;
    if (!g_left) LeaveTerminal();
  }
  EndBySignal(sig);
}

void OnSuspend(int sig) {
  int saved_errno = errno;
  if (g_active && !g_left) {
    LeaveTerminal();
    g_left = true;
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  CatchSignal(SIGTSTP, OnSuspend, 0);
  errno = saved_errno;
}

// Also after a stop by SIGSTOP, when the shell may have changed the
// terminal's settings meanwhile.
void OnContinue(int sig) {
  int saved_errno = errno;
  if (g_active) {
    EnterTerminal();
    g_left = false;
    g_resumed = true;
  }
  errno = saved_errno;
}

// Not restarted: a wait for a key comes back, so the screen is redrawn at
// once.
void InstallSignalHandlers() {
  CatchEndingSignals(OnEndingSignal);
  if (!SignalIgnored(SIGTSTP)) CatchSignal(SIGTSTP, OnSuspend, 0);
  CatchSignal(SIGCONT, OnContinue, 0);
}

// Appends a terminfo string without its padding marks ($<n>), or raw
// bytes when raw is set.
void AddSeq(char* seq, size_t& len, size_t size, const char* name,
            bool raw = false) {
  const char* s = raw ? name : tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  for (; *s; ++s) {
    if (!raw && s[0] == '$' && s[1] == '<') {
      const char* e = strchr(s, '>');
      if (e) {
        s = e;
        continue;
      }
    }
    if (len < size) seq[len++] = *s;
  }
}

bool HasCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s;
}

const char kTooSmall[] =
    "Das Terminal muss mindestens 80x25 Zeichen groß sein (jetzt %dx%d).";

[[noreturn]] void FailStart(const char* text) {
  fprintf(stderr, "zem: %s\n", Visible(text).c_str());  // $TERM among it
  exit(2);
}

// ---- The console -----------------------------------------------------------

class TerminalConsole : public CellConsole {
 public:
  static const int kColumns = 80;
  static const int kRows = 25;

  void Start();
  void Shutdown();

  uint8_t ReadKey() override;
  bool KeyPressed() override;
  bool KeyWasPasted() override { return last_pasted_; }
  bool KeyWasGlyph() override { return last_glyph_; }
  void Tone(uint16_t hertz) override;
  void Wait(uint16_t milliseconds) override;
  void Silence() override { sounding_ = false; }
  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override;
  uint16_t EquipmentWord() override {
    return colour_mode_ == kMono ? 0x0030 : 0x0020;
  }

 private:
  enum ColourMode { kMono, kColour8, kColour16 };

  void Bell() override {
    if (g_active) beep();
  }
  void Written() override { MaybeFlush(); }
  void Draw(int x, int y);
  void RedrawAll() { redraw_ = true; }
  void Flush();
  void MaybeFlush();
  void SetupColours();
  void FetchKeys(bool block);
  void CheckSize();
  void ShowTooSmall();
  [[noreturn]] void TerminalLost();

  TerminalKeys keys_;
  bool last_pasted_ = false;
  bool last_glyph_ = false;
  struct timespec last_bell_ = {0, 0};
  uint8_t shown_[CellScreen::kImageSize];  // the cells the terminal shows
  bool redraw_ = true;                     // shown_ is not to be trusted
  int shown_visibility_ = -1;
  ColourMode colour_mode_ = kMono;
  int colour_steps_ = 8;  // colours per pair row: 8 or 16
  bool pair_zero_rotated_ = false;
  bool too_small_ = false;
  bool sounding_ = false;
  bool pending_ = false;  // curses screen has changes not yet sent
  struct timespec last_flush_ = {0, 0};
};

TerminalConsole g_console;

// DOS colour number to curses colour number: curses numbers its eight
// colours as ANSI does.
short CursesColour(int dos) { return short(kDosToAnsiColour[dos & 7]); }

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
      short f = short(CursesColour(fg) + (fg & 8));
      init_pair(short(pair), f, CursesColour(bg));
    }
  }
}

void TerminalConsole::Draw(int x, int y) {
  uint8_t a = screen_.CellAttr(uint8_t(x), uint8_t(y));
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
  wchar_t text[2] = {
      wchar_t(kCp437ToUnicode[screen_.Char(uint8_t(x), uint8_t(y))]), 0};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y - 1, x - 1, &cc);
}

void TerminalConsole::Flush() {
  clock_gettime(CLOCK_MONOTONIC_COARSE, &last_flush_);
  if (!g_active || too_small_ || g_left) return;
  if (g_resumed) {
    // Back from a stop: the terminal shows something else now.
    g_resumed = false;
    clearok(curscr, TRUE);
    shown_visibility_ = -1;
    redraw_ = true;
  }
  const uint8_t* cells = screen_.Cells();
  const int row_bytes = kColumns * 2;
  for (int y = 1; y <= kRows; ++y) {
    const uint8_t* row = cells + (y - 1) * row_bytes;
    uint8_t* shown = shown_ + (y - 1) * row_bytes;
    if (!redraw_ && memcmp(row, shown, size_t(row_bytes)) == 0) continue;
    for (int x = 1; x <= kColumns; ++x) {
      int i = (x - 1) * 2;
      if (redraw_ || row[i] != shown[i] || row[i + 1] != shown[i + 1])
        Draw(x, y);
    }
    memcpy(shown, row, size_t(row_bytes));
    pending_ = true;
  }
  redraw_ = false;
  int visible = CursorHidden() ? 0 : 1;
  if (visible != shown_visibility_) {
    curs_set(visible);
    shown_visibility_ = visible;
    pending_ = true;
  }
  if (visible) {
    wmove(stdscr, screen_.CursorY() - 1, screen_.CursorX() - 1);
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

// ---- Speaker and clock ---------------------------------------------------

void TerminalConsole::Tone(uint16_t hertz) {
  // A terminal has no speaker to tune: one bell per tone, none while a tone
  // is already sounding or the last bell is not 200 ms old (keys repeated
  // against the end of a field would ring on and on).
  if (!sounding_ && g_active && hertz != 0 &&
      MillisecondsSince(last_bell_) >= 200) {
    Flush();
    beep();
    clock_gettime(CLOCK_MONOTONIC, &last_bell_);
  }
  sounding_ = true;
}

// The waits of the toolkit are the lengths of its tones. A bell has no
// length, so the wait ends as soon as a key is waiting: a beep never holds
// up the next key.
void TerminalConsole::Wait(uint16_t milliseconds) {
  Flush();
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (keys_.Empty()) {
    long left = long(milliseconds) - MillisecondsSince(start);
    if (left <= 0) return;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, int(left)) > 0) return;
  }
}

void TerminalConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                                uint8_t& seconds, uint8_t& hundredths) {
  HostTimeOfDay(hours, minutes, seconds, hundredths);
}

// ---- Keys ------------------------------------------------------------------

void TerminalConsole::FetchKeys(bool block) {
  if (g_resumed) {
    // The terminal may have changed its size while we were stopped, when
    // no resize reached us.
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row &&
        (ws.ws_col != COLS || ws.ws_row != LINES)) {
      resizeterm(ws.ws_row, ws.ws_col);
      CheckSize();
    }
  }
  Flush();
  switch (keys_.Fetch(block)) {
    case TerminalKeys::kResized:
      CheckSize();
      break;
    case TerminalKeys::kLost:
      TerminalLost();
    default:
      break;
  }
}

uint8_t TerminalConsole::ReadKey() {
  while (keys_.Empty()) FetchKeys(true);
  return keys_.Pop(last_pasted_, last_glyph_);
}

bool TerminalConsole::KeyPressed() {
  if (keys_.Empty()) FetchKeys(false);
  return !keys_.Empty();
}

// The end of the input or a read error: the terminal has gone (closed
// window, hang-up with SIGHUP ignored). Waiting on would spin for ever.
void TerminalConsole::TerminalLost() {
  g_dump_screen = false;
  fprintf(stderr, "zem: Das Terminal ist nicht mehr erreichbar.\n");
  Halt(2);
}

// ---- Terminal size ---------------------------------------------------------

// After a resize: a terminal below 80 x 25 shows only the request to make
// it larger (output goes on into the cells, keys are dropped; Ctrl+C ends
// the program as always); once it is large enough again the screen is
// drawn anew.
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
      struct pollfd input = {STDIN_FILENO, POLLIN, 0};
      if (r == ERR && poll(&input, 1, 0) > 0 &&
          (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        TerminalLost();
    } while (!(r == KEY_CODE_YES && ch == KEY_RESIZE));
    if (COLS >= kColumns && LINES >= kRows) break;
  }
  too_small_ = false;
}

// ---- Start and end ---------------------------------------------------------

void TerminalConsole::Start() {
  setlocale(LC_ALL, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    setlocale(LC_CTYPE, "C.UTF-8");

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    FailStart("Ein- und Ausgabe müssen ein Terminal sein.");
  char text[160];
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row &&
      (ws.ws_col < kColumns || ws.ws_row < kRows)) {
    snprintf(text, sizeof text, kTooSmall, ws.ws_col, ws.ws_row);
    FailStart(text);
  }

  const char* term = getenv("TERM");
  // A terminal that cannot place the cursor (TERM=dumb) would show one
  // garbled line.
  int setup_error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &setup_error) == OK) {
    bool addressable = HasCap("cup");
    del_curterm(cur_term);
    if (!addressable) {
      snprintf(text, sizeof text,
               "Das Terminal \"%s\" kann den Cursor nicht setzen.",
               term ? term : "");
      FailStart(text);
    }
  }

  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  // Our handlers go in first, so that curses leaves these signals to us.
  InstallSignalHandlers();

  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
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
  keys_.BindKeys();
  // Raw, but Ctrl+C, Ctrl+\ and Ctrl+Z act as in the shell: the terminal
  // sends their signals also while the program is busy.
  if (g_have_termios && tcgetattr(STDIN_FILENO, &g_prog_termios) == 0) {
    g_prog_termios.c_lflag |= ISIG;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_prog_termios);
    def_prog_mode();
  }

  g_has_alt_screen = HasCap("smcup");
  const size_t leave = sizeof g_leave_seq, enter = sizeof g_enter_seq;
  AddSeq(g_leave_seq, g_leave_len, leave, kPasteOff, true);
  AddSeq(g_leave_seq, g_leave_len, leave, "sgr0");
  AddSeq(g_leave_seq, g_leave_len, leave, "cnorm");
  AddSeq(g_leave_seq, g_leave_len, leave, "rmkx");
  AddSeq(g_leave_seq, g_leave_len, leave, "rmcup");
  AddSeq(g_enter_seq, g_enter_len, enter, "smcup");
  AddSeq(g_enter_seq, g_enter_len, enter, "smkx");
  AddSeq(g_enter_seq, g_enter_len, enter, kPasteOn, true);
  // Pasted text comes between marks, so that it can go into the field
  // alone.
  fflush(stdout);
  WriteRaw(kPasteOn, sizeof kPasteOn - 1);

  werase(stdscr);
  RedrawAll();
  Flush();
}

void TerminalConsole::Shutdown() {
  if (!g_active) return;
  g_active = false;
  WriteRaw(kPasteOff, sizeof kPasteOff - 1);
  endwin();
  // With an alternate screen the terminal shows again what stood there
  // before; the program's last screen is printed below it, as it would stay
  // on a DOS screen. Without one the last screen is simply still there.
  if (!g_dump_screen || !g_has_alt_screen) {
    fflush(stdout);
    return;
  }
  std::string text = CellScreenText(screen_);
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}

}  // namespace


ConsoleLayer* TerminalStart() {
  g_console.Start();
  return &g_console;
}

void TerminalShutdown() { g_console.Shutdown(); }

}  // namespace zem
