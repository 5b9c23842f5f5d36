// Child programs for the zemtsr terminal tests.
//
//   vtchild tick COUNT   colours and attributes at the top, then COUNT
//                        numbered lines, one every 100 ms; exit code 0
//   vtchild keys FILE [paste]
//                        raw mode; every byte read is appended to FILE and
//                        shown in hex on its own line; the window size is
//                        shown on start and after every change; Ctrl+D ends
//                        with exit code 3; with paste, bracketed paste is
//                        switched on
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_resized = 0;

void OnWinch(int) { g_resized = 1; }

void Out(const char* s) {
  ssize_t r = write(STDOUT_FILENO, s, strlen(s));
  (void)r;
}

int Tick(int count) {
  Out("\033[H\033[2J");
  Out("\033[1mbold\033[0m \033[4munder\033[0m \033[3mitalic\033[0m "
      "\033[5mblink\033[0m \033[7mreverse\033[0m \033[9mstrike\033[0m "
      "\033[1;4;33;44mall\033[0m\r\n");
  char line[256];
  for (int c = 0; c < 8; ++c) {
    snprintf(line, sizeof line, "\033[3%dm fg%d \033[9%dm br%d \033[4%dm bg%d "
             "\033[10%dm bb%d \033[0m", c, c, c, c, c, c, c, c);
    Out(line);
    if (c == 3 || c == 7) Out("\r\n");
  }
  Out("\033[38;5;208m 256:208 \033[48;5;22m 256:22 \033[0m"
      "\033[38;2;10;200;30m rgb \033[48;2;90;0;120m rgb-bg \033[0m\r\n");
  Out("Umlaute: \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x94\x80\xe2\x95\x90 "
      "\xe6\xbc\xa2\xe5\xad\x97 end\r\n");
  Out("\033[41m red row to the end\033[K\033[0m\r\n");
  for (int i = 1; i <= count; ++i) {
    struct timespec t = {0, 100 * 1000 * 1000};
    nanosleep(&t, nullptr);
    snprintf(line, sizeof line, "tick %04d \033[3%dmcolour %d\033[0m\r\n", i,
             1 + i % 7, i % 7);
    Out(line);
  }
  Out("\033[32mdone\033[0m ");
  return 0;
}

void ShowSize() {
  struct winsize ws;
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  char line[64];
  snprintf(line, sizeof line, "size %dx%d\r\n", ws.ws_col, ws.ws_row);
  Out(line);
}

int Keys(const char* path, bool paste) {
  FILE* log = fopen(path, "ab");
  if (!log) return 2;
  struct termios saved, raw;
  tcgetattr(STDIN_FILENO, &saved);
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, nullptr);
  if (paste) Out("\033[?2004h");
  Out("\033[H\033[2Jkeys ready\r\n");
  ShowSize();
  int rc = 0;
  for (;;) {
    unsigned char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (g_resized) {
      g_resized = 0;
      ShowSize();
    }
    if (n < 0) continue;
    if (n == 0) break;
    fwrite(buf, 1, size_t(n), log);
    fflush(log);
    char line[1024];
    int len = snprintf(line, sizeof line, "got");
    for (ssize_t i = 0; i < n && len < 1000; ++i)
      len += snprintf(line + len, sizeof line - size_t(len), " %02x", buf[i]);
    snprintf(line + len, sizeof line - size_t(len), "\r\n");
    Out(line);
    if (memchr(buf, 4, size_t(n))) {
      rc = 3;
      break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  fclose(log);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "tick") == 0) return Tick(atoi(argv[2]));
  if ((argc == 3 || (argc == 4 && strcmp(argv[3], "paste") == 0)) &&
      strcmp(argv[1], "keys") == 0)
    return Keys(argv[2], argc == 4);
  fprintf(stderr, "usage: vtchild tick COUNT | keys FILE [paste]\n");
  return 2;
}
