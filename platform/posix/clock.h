// Elapsed time on the monotonic clock, for the waits of the terminal
// programs.
#pragma once
#include <time.h>

namespace zem {

inline long MillisecondsSince(const struct timespec& then) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - then.tv_sec) * 1000L +
         (now.tv_nsec - then.tv_nsec) / 1000000L;
}

}  // namespace zem
