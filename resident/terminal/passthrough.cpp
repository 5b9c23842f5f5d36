#include "resident/terminal/passthrough.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "resident/terminal/hotkey.h"
#include "platform/posix/clock.h"
#include "platform/posix/signals.h"
#include "platform/posix/writeall.h"

namespace zem {

namespace {

// How long a beginning of the hot key (a lone ESC) waits for the rest
// before it goes on to the child.
const int kHoldMs = 25;

// Once the child's terminal is closed, how often the wait looks whether
// the child has ended, should no SIGCHLD wake it (the child's end is then
// the one thing left to wait for, and it must not hang on a wake-up).
const int kReapMs = 50;

struct termios g_saved_modes;
bool g_have_saved_modes = false;
bool g_raw = false;
pid_t g_child = -1;

// What gives the terminal back when a signal ends zemtsr, kept up to date
// as the child switches modes; two buffers, so that the handler always
// reads a whole one.
struct LeaveBuffer {
  char Bytes[1024];
  size_t Len = 0;
};
LeaveBuffer g_leave[2];
volatile sig_atomic_t g_leave_current = 0;

void SetLeaveSequence(const std::string& seq) {
  int next = 1 - g_leave_current;
  size_t n = seq.size() < sizeof g_leave[next].Bytes ? seq.size()
                                                      : sizeof g_leave[next].Bytes;
  memcpy(g_leave[next].Bytes, seq.data(), n);
  g_leave[next].Len = n;
  g_leave_current = next;
}

// A signal that ends zemtsr: the terminal back as it was found, the child
// hung up (and continued, should it be stopped, so that it hears it).
void OnEndingSignal(int sig) {
  const LeaveBuffer& leave = g_leave[g_leave_current];
  ssize_t r = write(STDOUT_FILENO, leave.Bytes, leave.Len);
  (void)r;
  Passthrough::RestoreTerminal();
  if (g_child > 0) {
    kill(g_child, SIGHUP);
    kill(g_child, SIGCONT);
  }
  EndBySignal(sig);
}

// Signals for the loop: a new window size, the child's end, and those that
// the child gets (zemtsr ends with it).
const int kForwarded[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
const int kToLoop[] = {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};

}  // namespace

Passthrough::Passthrough() {}

Passthrough::~Passthrough() {}

void Passthrough::RestoreTerminal() {
  if (g_raw && g_have_saved_modes)
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  g_raw = false;
}

void Passthrough::ReadSize() {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row && ws.ws_col) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

bool Passthrough::Start(char* const* argv, const std::string& greeting,
                        std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "Ein- und Ausgabe müssen ein Terminal sein.";
    return false;
  }
  if (!SignalPipe::Open()) {
    error = strerror(errno);
    return false;
  }
  for (int sig : kForwarded) CatchSignal(sig, SignalPipe::Handler, SA_RESTART);
  CatchSignal(SIGWINCH, SignalPipe::Handler, SA_RESTART);
  CatchSignal(SIGCHLD, SignalPipe::Handler, SA_RESTART);
  signal(SIGPIPE, SIG_IGN);  // a terminal gone shows as a failed write
  CatchEndingSignals(OnEndingSignal, kToLoop, sizeof kToLoop / sizeof kToLoop[0]);

  ReadSize();
  vt_.reset(new VtScreen(rows_, cols_));
  if (!greeting.empty()) {
    Write(greeting);
    vt_->Feed(greeting.data(), greeting.size());
  }
  if (!child_.Start(argv, STDIN_FILENO, rows_, cols_, error)) return false;
  g_child = child_.Pid();

  g_have_saved_modes = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  if (g_have_saved_modes) {
    struct termios raw = g_saved_modes;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw = tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0;
  }
  return true;
}

void Passthrough::Write(const std::string& bytes) {
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size(), -1);
}

void Passthrough::ToChild(const char* bytes, size_t count, void* user) {
  Passthrough* self = static_cast<Passthrough*>(user);
  self->to_child_.append(bytes, count);
  self->FlushToChild();
}

void Passthrough::FlushToChild() {
  while (!to_child_.empty() && !child_output_closed_) {
    ssize_t r = write(child_.Master(), to_child_.data(), to_child_.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) to_child_.clear();
      return;
    }
    to_child_.erase(0, size_t(r));
  }
}

void Passthrough::TakeChildOutput() {
  char buf[65536];
  for (int round = 0; round < 16 && !child_output_closed_; ++round) {
    ssize_t r = read(child_.Master(), buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) return;
    if (r <= 0) {  // EIO: every holder of the child's terminal has closed it
      child_output_closed_ = true;
      return;
    }
    if (!popup_) WriteAll(STDOUT_FILENO, buf, size_t(r), -1);
    modes_.Feed(buf, size_t(r));
    vt_->Feed(buf, size_t(r));
    UpdateLeaveSequence();
  }
}

// What switches off what the terminal has on now for the child (or for the
// pop-up) and brings the normal screen back.
std::string Passthrough::LeaveSequence() const {
  // First whatever the terminal may be in the middle of (the child's
  // sequence or string, or a sequence of the pop-up's cut short by the
  // signal).
  std::string out = popup_ ? "\030" : modes_.Abort();
  if (popup_) {
    if (shown_alt_) out += "\033[?1049l";
    return out + "\033[?2004l\033[?25h\033[0m";
  }
  out += modes_.Plain();
  if (vt_->AltScreen()) out += "\033[?1049l";
  if (!vt_->CursorVisible()) out += "\033[?25h";
  return out + "\033[0m";
}

void Passthrough::UpdateLeaveSequence() { SetLeaveSequence(LeaveSequence()); }

void Passthrough::OnResize() {
  int rows = rows_, cols = cols_;
  ReadSize();
  if (rows == rows_ && cols == cols_) return;
  vt_->Resize(rows_, cols_);
  child_.Resize(rows_, cols_);
  // The terminal has rearranged its cells in its own way; from now on it
  // shows what the child's screen copy holds, so both stay the same.
  if (!popup_) DrawChild(false, true);
}

// Whether the child has ended (without waiting for it); once it has, what
// it wrote last is taken in before its end counts.
bool Passthrough::ReapChild() {
  if (child_.Ended()) return true;
  if (!child_.Reap()) return false;
  TakeChildOutput();
  return true;
}

void Passthrough::TakeSignals(bool* resized) {
  while (int sig = SignalPipe::Next()) {
    if (sig == SIGWINCH) {
      int rows = rows_, cols = cols_;
      OnResize();
      if (resized && (rows != rows_ || cols != cols_)) *resized = true;
    } else if (sig == SIGCHLD) {
      ReapChild();
    } else {
      // A stopped child would never hear it.
      child_.Signal(sig);
      child_.Signal(SIGCONT);
    }
  }
}

// The one wait of the loop: up to timeout_ms (-1: no limit) for a signal,
// the child's output, room for keys to the child, or input from the
// terminal. Handles all but the input, which it reads into input (empty
// when none came); false when the time is up without anything.
bool Passthrough::Poll(int timeout_ms, std::string& input, bool* resized, size_t most) {
  input.clear();
  struct pollfd pfd[3];
  int n = 0;
  pfd[n++] = {SignalPipe::ReadEnd(), POLLIN, 0};
  int child_at = -1, input_at = -1;
  if (!child_output_closed_) {
    child_at = n;
    pfd[n++] = {child_.Master(), short(POLLIN | (to_child_.empty() ? 0 : POLLOUT)),
                0};
  }
  if (!terminal_gone_ && most > 0) {
    input_at = n;
    pfd[n++] = {STDIN_FILENO, POLLIN, 0};
  }
  // With the child's terminal closed, its end comes as SIGCHLD; the wait
  // looks for it by itself now and then as well, so that no lost or early
  // wake-up leaves it waiting for ever.
  const bool look_for_end = child_output_closed_ && !child_.Ended();
  struct timespec start;
  if (look_for_end) clock_gettime(CLOCK_MONOTONIC, &start);
  int r;
  for (;;) {
    int wait_ms = timeout_ms;
    if (look_for_end) {
      long spent = MillisecondsSince(start);
      if (timeout_ms >= 0) wait_ms = spent >= timeout_ms ? 0 : int(timeout_ms - spent);
      if (wait_ms < 0 || wait_ms > kReapMs) wait_ms = kReapMs;
    }
    r = poll(pfd, nfds_t(n), wait_ms);
    if (look_for_end && ReapChild()) {
      if (r > 0 && pfd[0].revents) TakeSignals(resized);
      return true;
    }
    if (r != 0 || wait_ms == timeout_ms) break;
    if (timeout_ms >= 0 && MillisecondsSince(start) >= timeout_ms) break;
  }
  if (r == 0) return false;
  if (r < 0) {
    if (errno != EINTR) poll_failed_ = true;
    return errno == EINTR;
  }
  if (pfd[0].revents) TakeSignals(resized);
  if (child_at >= 0 && (pfd[child_at].revents & (POLLIN | POLLHUP | POLLERR))) {
    TakeChildOutput();
    // Its terminal is closed just now: the child has ended or is ending,
    // and its SIGCHLD may have come and gone already.
    if (child_output_closed_) ReapChild();
  }
  if (child_at >= 0 && (pfd[child_at].revents & POLLOUT)) FlushToChild();
  if (input_at >= 0 && pfd[input_at].revents) {
    char buf[kInputBlock];
    ssize_t got = read(STDIN_FILENO, buf, most < sizeof buf ? most : sizeof buf);
    if (got > 0)
      input.assign(buf, size_t(got));
    else if (got == 0 || (errno != EINTR && errno != EAGAIN))
      LoseTerminal();
  }
  return true;
}

Passthrough::Event Passthrough::Run(HotKeyMatcher& hot) {
  pending_keys_.clear();
  std::string input;
  for (;;) {
    if (child_.Ended() || poll_failed_) return kChildEnded;
    if (!Poll(hot.Pending() ? kHoldMs : -1, input, nullptr)) {
      if (poll_failed_) return kChildEnded;
      // A beginning of the hot key and nothing more: it was the child's.
      hot.Flush(to_child_);
      FlushToChild();
      continue;
    }
    if (input.empty()) continue;
    std::string pass;
    bool is_hot;
    size_t taken = hot.Feed(input.data(), input.size(), pass, is_hot);
    to_child_ += pass;
    FlushToChild();
    // Ctrl+C for a stopped child: it is continued, so that it hears the
    // interrupt its terminal sent it (as a shell's job control would let
    // it), rather than the key doing nothing.
    if (child_.Stopped() && child_.Interrupts(pass)) child_.Signal(SIGCONT);
    if (is_hot) {
      pending_keys_ = input.substr(taken);
      return kHotKey;
    }
  }
}

// The terminal is gone: the child hears it as a hang-up, and its own
// terminal goes too.
void Passthrough::LoseTerminal() {
  terminal_gone_ = true;
  child_.Signal(SIGHUP);
  child_.Signal(SIGCONT);
  child_.Hangup();
  child_output_closed_ = true;
}

void Passthrough::BeginPopup() {
  popup_ = true;
  shown_alt_ = vt_->AltScreen();
  shown_primary_.clear();
  if (!shown_alt_) vt_->Draw(shown_primary_, false);
  vt_->KeepScrolledRows(true);
  vt_->SetReplySink(ToChild, this);
  // Pasted text comes marked, so that it goes into the field only. A
  // sequence or string the child left open would swallow the pop-up: it
  // is ended first.
  Write(modes_.Abort() + "\033[?25l" + modes_.Plain() + "\033[0m\033[?2004h");
  UpdateLeaveSequence();
}

void Passthrough::Wait(int timeout_ms, std::string& keys, bool& resized, size_t most) {
  resized = false;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::string input;
  for (int left = timeout_ms;;) {
    // Without a terminal nothing can come that is worth waiting for.
    if (terminal_gone_) return;
    if (!Poll(left, input, &resized, most)) return;
    keys += input;
    if (!keys.empty() || resized || terminal_gone_) return;
    // Only the child was heard: wait on, for the rest of the time.
    if (timeout_ms >= 0) {
      long spent = MillisecondsSince(start);
      if (spent >= timeout_ms) return;
      left = int(timeout_ms - spent);
    }
  }
}

void Passthrough::EndPopup() {
  DrawChild(true, true);
  vt_->KeepScrolledRows(false);
  vt_->SetReplySink(nullptr, nullptr);
  popup_ = false;
  UpdateLeaveSequence();
}

void Passthrough::DrawChild(bool after_popup, bool child_modes) {
  // Draw hides the cursor and resets the pen itself. During the pop-up
  // the terminal is in plain modes already (since BeginPopup), and each of
  // the child's modes is sent once, by Child() below; otherwise only those
  // that move the drawing are switched off and on again around it.
  std::string out;
  if (!popup_) {
    // A sequence the child left open is ended on the terminal, and so in
    // the copy too, so that both go on alike.
    out = EndChildSequence();
    out += modes_.Plain(true);
  } else if (after_popup) {
    // The terminal has been the pop-up's; what the child began meanwhile
    // ends here for the copy as well.
    EndChildSequence();
  }
  if (after_popup && vt_->AltScreen() != shown_alt_) {
    // The child changed screens meanwhile. The normal screen under the
    // pop-up gets back what it showed, then the terminal changes over.
    if (vt_->AltScreen()) {
      out += shown_primary_;
      out += "\033[?1049h";
    } else {
      out += "\033[?1049l";
    }
  }
  vt_->Draw(out, after_popup);
  if (!child_modes) {
    Write(out);
    return;
  }
  out += modes_.Child(!popup_);
  int row, col;
  vt_->CursorPos(row, col);
  if (modes_.OriginMode() && modes_.RegionTop() > 1)
    row -= modes_.RegionTop() - 1;
  char move[32];
  snprintf(move, sizeof move, "\033[%d;%dH", row + 1, col + 1);
  out += move;
  vt_->DrawPen(out);
  if (vt_->CursorVisible()) out += "\033[?25h";
  Write(out);
}

void Passthrough::RedrawChildScreen() { DrawChild(false, false); }

std::string Passthrough::EndChildSequence() {
  std::string abort = modes_.Abort();
  modes_.Feed(abort.data(), abort.size());
  vt_->Feed(abort.data(), abort.size());
  return abort;
}

int Passthrough::Finish() {
  // What the child left switched on goes off, so that the terminal is as
  // it was found (a child killed in its alternate screen, say).
  Write(LeaveSequence());
  SetLeaveSequence("");
  RestoreTerminal();
  return child_.ExitCode();
}

}  // namespace zem
