/*
 * Installs signal handlers that run on one shared alternate stack, and passes signal numbers from
 * a handler to ordinary code through a process-wide pipe. CatchEndingSignals sends each candidate
 * through SignalIgnored and then CatchSignal; EndBySignal is the last step of such a handler.
 * SignalPipe::Open must succeed before Handler and Next can pass anything on.
 */
#include "platform/posix/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace zem {

const int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
const size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

namespace {

int g_pipe[2] = {-1, -1};

void UseAlternateStack() {
  static bool done = false;
  if (done) return;
  done = true;
  // Static, because the kernel keeps using this memory after the function returns.
  static char stack[64 * 1024];
  stack_t ss;
  memset(&ss, 0, sizeof ss);
  ss.ss_sp = stack;
  ss.ss_size = sizeof stack;
  sigaltstack(&ss, nullptr);
}

}  // namespace

bool SignalIgnored(int sig) {
  struct sigaction old;
  return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void CatchSignal(int sig, void (*handler)(int), int flags) {
  UseAlternateStack();
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_flags = flags | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void CatchEndingSignals(void (*handler)(int), const int* skip, size_t skip_count) {
  auto catch_one = [&](int sig) {
    for (size_t i = 0; i < skip_count; ++i)
      if (skip[i] == sig) return;
    // SA_RESETHAND restores the default before the handler runs, so a second fault inside it ends
    // the process instead of recursing.
    if (!SignalIgnored(sig)) CatchSignal(sig, handler, SA_RESETHAND | SA_NODEFER);
  };
  for (size_t i = 0; i < kEndingSignalCount; ++i) catch_one(kEndingSignals[i]);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catch_one(sig);
}

void EndBySignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // If sig stayed blocked, raise would only leave it pending and _exit would report a plain exit
  // code.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default is to go on: end all the same
}

bool SignalPipe::Open() {
  if (g_pipe[0] >= 0) return true;
  // Non-blocking, so a full pipe cannot hang the handler and an empty one makes Next return 0.
  return pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

int SignalPipe::ReadEnd() { return g_pipe[0]; }

void SignalPipe::Handler(int sig) {
  int saved = errno;
  unsigned char b = (unsigned char)sig;
  ssize_t r = write(g_pipe[1], &b, 1);
  (void)r;
  errno = saved;
}

int SignalPipe::Next() {
  unsigned char b;
  return read(g_pipe[0], &b, 1) == 1 ? b : 0;
}

}  // namespace zem
