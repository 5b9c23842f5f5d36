/*
 * Runs a program on a pseudo-terminal and holds the master descriptor and the child's pid. Until
 * Start succeeds both are -1, and the other methods return without acting. Reap is polled for
 * state changes; once it has collected the exit status, ended_ stays set and Signal sends nothing
 * more, since the kernel may give the pid to another process.
 */
#include "resident/terminal/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/visible.h"

namespace zem {

bool PtyChild::Start(char* const* argv, int tty_fd, int rows, int cols,
                     std::string& error) {
  struct winsize ws;
  memset(&ws, 0, sizeof ws);
  ws.ws_row = (unsigned short)rows;
  ws.ws_col = (unsigned short)cols;
  struct termios modes;
  bool have_modes = tcgetattr(tty_fd, &modes) == 0;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, have_modes ? &modes : nullptr, &ws);
  if (pid < 0) {
    error = std::string("kein Pseudo-Terminal: ") + strerror(errno);
    return false;
  }
  if (pid == 0) {
    // The child: default signal handling, as a terminal would start it.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // The signal mask survives exec, so signals blocked here would stay blocked in the child.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setenv("ZEMTSR", "1", 1);
    execvp(argv[0], argv);
    // Saved before the output calls can change it.
    int e = errno;
    fprintf(stderr, "zemtsr: %s: %s\r\n", Visible(argv[0]).c_str(), strerror(e));
    // _exit leaves the parent's exit handlers and copied stdio buffers alone. Start has already
    // returned true in the parent, so this failure is seen only through Reap.
    _exit(e == ENOENT ? 127 : 126);
  }
  // Programs started later must not inherit the master: a copy held open would keep Hangup from
  // reaching the child.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  pid_ = pid;
  return true;
}

void PtyChild::Resize(int rows, int cols) {
  if (master_ < 0) return;
  struct winsize ws;
  memset(&ws, 0, sizeof ws);
  ws.ws_row = (unsigned short)rows;
  ws.ws_col = (unsigned short)cols;
  ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtyChild::Reap() {
  if (ended_ || pid_ < 0) return ended_;
  int status;
  pid_t r;
  // Stops and continuations on the way tell what state the child is in.
  while ((r = waitpid(pid_, &status, WNOHANG | WUNTRACED | WCONTINUED)) == pid_ &&
         (WIFSTOPPED(status) || WIFCONTINUED(status)))
    stopped_ = WIFSTOPPED(status);
  // Zero means no change, -1 an error; neither counts as ended.
  if (r != pid_) return false;
  ended_ = true;
  stopped_ = false;
  // A child killed by SIGKILL (9) gives 137.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status)
                                 : 128 + WTERMSIG(status);
  return true;
}

void PtyChild::Signal(int sig) {
  if (pid_ <= 0 || ended_) return;
  // A shell's foreground job has its own group, so the shell is signalled separately; if the
  // groups are the same, once is enough. When the lookup fails, the child alone gets the signal.
  pid_t group = tcgetpgrp(master_);
  if (group > 0) kill(-group, sig);
  if (group != pid_) kill(pid_, sig);
}

bool PtyChild::Interrupts(const std::string& keys) const {
  // Without ISIG, as in raw mode, the interrupt and quit characters are plain input.
  struct termios t;
  if (master_ < 0 || tcgetattr(master_, &t) != 0 || !(t.c_lflag & ISIG)) return false;
  for (cc_t c : {t.c_cc[VINTR], t.c_cc[VQUIT]})
    if (c != _POSIX_VDISABLE && keys.find(char(c)) != std::string::npos) return true;
  return false;
}

void PtyChild::Hangup() {
  // Clearing master_ keeps the destructor from closing the descriptor a second time.
  if (master_ >= 0) close(master_);
  master_ = -1;
}

PtyChild::~PtyChild() {
  if (master_ >= 0) close(master_);
}

}  // namespace zem
