// Writing all of a text to the terminal, for the terminal programs.
#pragma once
#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <unistd.h>

namespace zem {

// All of bytes to fd, also when a signal (a resize) comes in between or a
// non-blocking terminal is full for a while: then it waits for room, up to
// stall_ms at a time (-1: as long as it takes). Stops when the terminal is
// gone or takes nothing for stall_ms. Only write and poll: safe inside a
// signal handler.
inline void WriteAll(int fd, const char* bytes, size_t count, int stall_ms) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd out = {fd, POLLOUT, 0};
      int ready;
      do ready = poll(&out, 1, stall_ms);
      while (ready < 0 && errno == EINTR);
      if (ready > 0) continue;
    }
    if (n <= 0) return;
    bytes += n;
    count -= size_t(n);
  }
}

}  // namespace zem
