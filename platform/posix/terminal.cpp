// The console on a POSIX terminal, drawn and read by hand on termios and
// the terminal's description (terminfo), with the kit zemtsr's pop-up uses
// too: the cells that changed go out through CellView (the one
// cells-to-escapes diff), keys come from the bytes of standard input
// through ByteKeys.
//
// The cell screen is the truth: every operation works on the 80 x 25 cells
// (CP437 character, attribute) exactly as on the DOS screen. The terminal
// is updated only when the program waits (key read, key test, Wait, tone)
// or when output has run for a while.
#include "platform/posix/terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/cellconsole.h"
#include "platform/platform.h"
#include "platform/posix/celldiff.h"
#include "platform/posix/cellview.h"
#include "platform/posix/clock.h"
#include "platform/posix/runtime.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminalkeys.h"
#include "platform/posix/terminfo.h"
#include "platform/posix/visible.h"
#include "platform/posix/writeall.h"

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
// screen drawn anew. A resize and the return from a stop reach the wait
// for a key through the signal pipe. Only SIGKILL (and SIGSTOP) cannot be
// caught.

volatile sig_atomic_t g_active = false;  // the terminal is ours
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

// A terminal that takes nothing for a second, or has gone, gets no more.
void WriteRaw(const char* bytes, size_t count) { WriteAll(STDOUT_FILENO, bytes, count, 1000); }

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
  SignalPipe::Handler(sig);
}

// Not restarted; the pipe wakes the wait for a key in any case, so the
// screen is redrawn at once.
void InstallSignalHandlers() {
  CatchEndingSignals(OnEndingSignal);
  if (!SignalIgnored(SIGTSTP)) CatchSignal(SIGTSTP, OnSuspend, 0);
  CatchSignal(SIGCONT, OnContinue, 0);
  CatchSignal(SIGWINCH, SignalPipe::Handler, 0);
}

// Appends a capability of the terminal's description, or raw bytes.
void AddSeq(char* seq, size_t& len, size_t size, const std::string& bytes) {
  for (char c : bytes)
    if (len < size) seq[len++] = c;
}

const char kTooSmall[] =
    "Das Terminal muss mindestens 80x25 Zeichen groß sein (jetzt %dx%d).";

[[noreturn]] void FailStart(const char* text) {
  fprintf(stderr, "zem: %s\n", Visible(text).c_str());  // $TERM among it
  exit(2);
}

void Send(const std::string& text) { WriteRaw(text.data(), text.size()); }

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
  void Silence() override { view_.Silence(); }
  void TimeOfDay(uint8_t& hours, uint8_t& minutes, uint8_t& seconds,
                 uint8_t& hundredths) override;
  uint16_t EquipmentWord() override {
    return view_.Terminal.Colours == ColourDepth::kMono ? 0x0030 : 0x0020;
  }

 private:
  void Bell() override {
    if (g_active && !g_left) Send(CellView::kBell);
  }
  void Written() override {
    if (view_.UpdateDue()) Flush();
  }
  void Flush();
  bool TakeInput(int timeout_ms);
  void CheckSize();
  [[noreturn]] void TerminalLost();

  static const size_t kReadSize = 512;
  ByteKeys keys_;
  CellView view_;
  bool last_pasted_ = false;
  bool last_glyph_ = false;
  int cols_ = kColumns, rows_ = kRows;  // the terminal's size
  bool too_small_ = false;
};

TerminalConsole g_console;

// The terminal's size: from the kernel, else from its description, else
// taken as large enough.
void TerminalSize(int& cols, int& rows) {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row) {
    cols = ws.ws_col;
    rows = ws.ws_row;
    return;
  }
  cols = terminfo::Number("cols");
  rows = terminfo::Number("lines");
  if (cols <= 0) cols = TerminalConsole::kColumns;
  if (rows <= 0) rows = TerminalConsole::kRows;
}

void TerminalConsole::Flush() {
  if (!g_active || g_left) return;
  if (g_resumed) {
    // Back from a stop: the terminal shows something else now.
    g_resumed = false;
    view_.Forget();
  }
  if (too_small_) return;
  std::string out;
  // The whole terminal blank first, so that nothing stays beside the
  // cells on a larger one.
  if (view_.Forgotten()) out = "\033[0m\033[H\033[2J";
  view_.Update(screen_, CursorHidden(), CellDiffPlace(), out);
  Send(out);
}

// ---- Speaker and clock ---------------------------------------------------

void TerminalConsole::Tone(uint16_t hertz) {
  if (view_.ToneRings(hertz) && g_active) {
    Flush();
    Bell();
  }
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
    TakeInput(int(left));
  }
}

void TerminalConsole::TimeOfDay(uint8_t& hours, uint8_t& minutes,
                                uint8_t& seconds, uint8_t& hundredths) {
  HostTimeOfDay(hours, minutes, seconds, hundredths);
}

// ---- Keys ------------------------------------------------------------------

// Waits up to timeout_ms (-1: no limit) for bytes from the terminal or a
// signal through the pipe (a resize, the return from a stop); the bytes go
// to the keys. False when the time ran out with nothing.
bool TerminalConsole::TakeInput(int timeout_ms) {
  struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                          {SignalPipe::ReadEnd(), POLLIN, 0}};
  int n = poll(fds, 2, timeout_ms);
  if (n == 0) return false;
  if (n < 0) return true;  // a signal: its byte is in the pipe, or it is handled
  bool resized = false;
  if (fds[1].revents & POLLIN)
    while (int sig = SignalPipe::Next())
      if (sig == SIGWINCH || sig == SIGCONT) resized = true;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    // What the keys cannot take yet stays with the terminal (a long
    // paste).
    char bytes[kReadSize];
    size_t room = keys_.Room();
    if (room == 0) return true;  // read once the keys are taken
    ssize_t got = read(STDIN_FILENO, bytes, room < sizeof bytes ? room : sizeof bytes);
    if (got > 0) {
      // Nothing to type into while the terminal is too small.
      if (!too_small_) keys_.Feed(bytes, size_t(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The end of the input or a read error: the terminal has gone
      // (closed window, hang-up with SIGHUP ignored).
      TerminalLost();
    }
  }
  // Also after a stop, when the terminal may have changed its size
  // without a resize reaching us.
  if (resized) CheckSize();
  return true;
}

uint8_t TerminalConsole::ReadKey() {
  for (;;) {
    if (!too_small_ && !keys_.Empty()) return keys_.Pop(last_pasted_, last_glyph_);
    Flush();
    int limit = keys_.WaitLimitMs();
    if (!TakeInput(limit)) keys_.WaitRanOut();
  }
}

bool TerminalConsole::KeyPressed() {
  if (keys_.Empty()) {
    Flush();
    TakeInput(0);
  }
  return !too_small_ && !keys_.Empty();
}

// Nobody is left to answer: waiting on would spin for ever.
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
  TerminalSize(cols_, rows_);
  view_.Forget();
  too_small_ = cols_ < kColumns || rows_ < kRows;
  if (!too_small_) {
    Flush();
    return;
  }
  if (!g_active || g_left) return;
  char text[160];
  snprintf(text, sizeof text, kTooSmall, cols_, rows_);
  Send(std::string("\033[0m\033[?25l\033[H\033[2J") + text +
            "\r\n\r\nStrg+C beendet das Programm.");
}

// ---- Start and end ---------------------------------------------------------

void TerminalConsole::Start() {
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
  if (!terminfo::Load(nullptr, STDOUT_FILENO)) {
    snprintf(text, sizeof text, "Das Terminal \"%s\" ist unbekannt.",
             term ? term : "");
    FailStart(text);
  }
  // A terminal that cannot place the cursor (TERM=dumb) would show one
  // garbled line. The screen is drawn with the ECMA-48 sequences every
  // such terminal of today understands.
  if (terminfo::String("cup").empty()) {
    snprintf(text, sizeof text,
             "Das Terminal \"%s\" kann den Cursor nicht setzen.",
             term ? term : "");
    FailStart(text);
  }
  TerminalSize(cols_, rows_);
  if (cols_ < kColumns || rows_ < kRows) {
    snprintf(text, sizeof text, kTooSmall, cols_, rows_);
    FailStart(text);
  }
  SignalPipe::Open();  // a resize and the return from a stop wake the waits
  view_.Terminal = CellDiffTerminalOfDescription();
  keys_.Start();

  // Raw, but Ctrl+C, Ctrl+\ and Ctrl+Z act as in the shell: the terminal
  // sends their signals also while the program is busy. Output keeps its
  // line ends, for whatever else writes to the terminal.
  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  if (g_have_termios) {
    g_prog_termios = g_saved_termios;
    cfmakeraw(&g_prog_termios);
    g_prog_termios.c_lflag |= ISIG;
    g_prog_termios.c_oflag = g_saved_termios.c_oflag;
    g_prog_termios.c_cc[VMIN] = 1;
    g_prog_termios.c_cc[VTIME] = 0;
  }

  // Leaving: the end of pasting marks, the default pen, the cursor, the
  // keypad's normal mode, the normal screen; coming back the other way.
  // Pasted text comes between marks, so that it can go into the field
  // alone.
  g_has_alt_screen = !terminfo::String("smcup").empty();
  const size_t leave = sizeof g_leave_seq, enter = sizeof g_enter_seq;
  AddSeq(g_leave_seq, g_leave_len, leave, kPasteOff);
  AddSeq(g_leave_seq, g_leave_len, leave, terminfo::String("sgr0"));
  AddSeq(g_leave_seq, g_leave_len, leave, terminfo::String("cnorm"));
  AddSeq(g_leave_seq, g_leave_len, leave, terminfo::String("rmkx"));
  AddSeq(g_leave_seq, g_leave_len, leave, terminfo::String("rmcup"));
  AddSeq(g_enter_seq, g_enter_len, enter, terminfo::String("smcup"));
  AddSeq(g_enter_seq, g_enter_len, enter, terminfo::String("smkx"));
  AddSeq(g_enter_seq, g_enter_len, enter, kPasteOn);

  InstallSignalHandlers();
  fflush(stdout);
  g_active = true;
  atexit(TerminalShutdown);
  EnterTerminal();
  view_.Forget();
  Flush();
}

void TerminalConsole::Shutdown() {
  if (!g_active) return;
  g_active = false;
  if (!g_left) {
    // Without an alternate screen the last screen simply stays: the
    // shell's prompt goes below it.
    if (!g_has_alt_screen) {
      char below[32];
      snprintf(below, sizeof below, "\033[%d;1H\r\n", kRows);
      Send(below);
    }
    LeaveTerminal();
  }
  // With an alternate screen the terminal shows again what stood there
  // before; the program's last screen is printed below it, as it would
  // stay on a DOS screen.
  if (!g_dump_screen || !g_has_alt_screen) return;
  Send(CellScreenText(screen_));
}

}  // namespace


ConsoleLayer* TerminalStart() {
  g_console.Start();
  return &g_console;
}

void TerminalShutdown() { g_console.Shutdown(); }

}  // namespace zem
