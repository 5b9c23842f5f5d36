// Runs one command as a whole process and prints what it cost:
//   benchrun [-i FILE | -p FILE] [-o FILE | -D] [-m MB] [-t S] -- COMMAND [ARG...]
// prints one line "SECONDS MAXRSS_KB STATUS OUTPUT_BYTES CPU_SECONDS": the
// wall time from just before fork() to the return of wait4(), the child's
// peak resident set from wait4()'s rusage, its exit code (or minus the signal
// that ended it), the bytes it wrote to standard output, and its user and
// system time on all processors together.
//   -i FILE  standard input from FILE (otherwise /dev/null)
//   -p FILE  standard input is a pipe, fed with the bytes of FILE
//   -o FILE  standard output into FILE, truncated (otherwise /dev/null)
//   -D       standard output is a pipe, read and thrown away here
//   -m MB    the child's address space limited to MB megabytes
//   -t S     the child killed after S seconds (default 600)
// Standard error always goes to /dev/null.
//
// The child's peak resident set also holds what this process had resident
// when it forked (the kernel carries the old image's peak over the exec), so
// this runner is kept small; `benchrun -- /bin/true` shows that floor.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

char g_block[1 << 16];
pid_t g_child = 0;

void KillChild(int) {
  if (g_child > 0) kill(g_child, SIGKILL);
}

int Usage() {
  fputs("usage: benchrun [-i FILE | -p FILE] [-o FILE | -D] [-m MB] [-t S] -- COMMAND [ARG...]\n",
        stderr);
  return 2;
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Feeds `feed` into `to` (either may be -1) and drains `from`, until the
// feed is used up or refused and `from` has reached its end. Returns the
// bytes drained.
long long Pump(int feed, int to, int from) {
  long long drained = 0;
  size_t have = 0, at = 0;
  static char pending[1 << 16];
  if (to >= 0) SetNonBlocking(to);
  if (from >= 0) SetNonBlocking(from);
  while (to >= 0 || from >= 0) {
    if (to >= 0 && at == have) {
      ssize_t n = read(feed, pending, sizeof pending);
      if (n <= 0) {
        close(to);
        to = -1;
        continue;
      }
      have = size_t(n);
      at = 0;
    }
    pollfd fds[2];
    int count = 0;
    if (to >= 0) fds[count++] = pollfd{to, POLLOUT, 0};
    if (from >= 0) fds[count++] = pollfd{from, POLLIN, 0};
    if (poll(fds, nfds_t(count), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == to) {
        ssize_t n = write(to, pending + at, have - at);
        if (n > 0) {
          at += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          close(to);  // the child closed its input (EPIPE): feed no more
          to = -1;
        }
      } else {
        ssize_t n = read(from, g_block, sizeof g_block);
        if (n > 0) {
          drained += n;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          close(from);
          from = -1;
        }
      }
    }
  }
  return drained;
}

}  // namespace

int main(int argc, char** argv) {
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  bool feedPipe = false, drain = false;
  long limitMb = 0;
  unsigned timeout = 600;
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (i + 1 >= argc) return Usage();
    if (strcmp(argv[i], "-D") == 0) {
      drain = true;
    } else if (strcmp(argv[i], "-i") == 0) {
      input = argv[++i];
    } else if (strcmp(argv[i], "-p") == 0) {
      input = argv[++i];
      feedPipe = true;
    } else if (strcmp(argv[i], "-o") == 0) {
      output = argv[++i];
    } else if (strcmp(argv[i], "-m") == 0) {
      limitMb = atol(argv[++i]);
    } else if (strcmp(argv[i], "-t") == 0) {
      timeout = unsigned(atol(argv[++i]));
    } else {
      return Usage();
    }
  }
  if (i + 1 >= argc) return Usage();
  char** command = argv + i + 1;
  signal(SIGPIPE, SIG_IGN);

  int in = open(input, O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    perror(input);
    return 2;
  }
  int out = -1;
  if (!drain && (out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) < 0) {
    perror(output);
    return 2;
  }
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if ((feedPipe && pipe2(inPipe, O_CLOEXEC) != 0) || (drain && pipe2(outPipe, O_CLOEXEC) != 0)) {
    perror("pipe");
    return 2;
  }
  int childIn = feedPipe ? inPipe[0] : in;
  int childOut = drain ? outPipe[1] : out;

  double start = Now();
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    return 2;
  }
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (dup2(childIn, 0) < 0 || dup2(childOut, 1) < 0 || null < 0 || dup2(null, 2) < 0) _exit(127);
    if (limitMb > 0) {
      rlimit lim;
      lim.rlim_cur = lim.rlim_max = rlim_t(limitMb) << 20;
      setrlimit(RLIMIT_AS, &lim);
    }
    execvp(command[0], command);
    _exit(127);
  }
  g_child = pid;
  struct sigaction alarmAction = {};
  alarmAction.sa_handler = KillChild;  // no SA_RESTART: poll() and wait4() return
  sigaction(SIGALRM, &alarmAction, nullptr);
  alarm(timeout);
  if (feedPipe) close(inPipe[0]);
  if (drain) close(outPipe[1]);
  long long drained = Pump(in, feedPipe ? inPipe[1] : -1, drain ? outPipe[0] : -1);
  int status = 0;
  rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      perror("wait4");
      return 2;
    }
  }
  double elapsed = Now() - start;
  alarm(0);
  long long written = drained;
  struct stat st;
  if (!drain && fstat(out, &st) == 0 && S_ISREG(st.st_mode)) written = st.st_size;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  printf("%.6f %ld %d %lld %.6f\n", elapsed, usage.ru_maxrss, code, written, cpu);
  return 0;
}
