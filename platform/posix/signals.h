// The signals of the native programs on a terminal, in one place: the list
// of those that end a process and can be caught (each program gives the
// terminal back on every one of them), handlers on a stack of their own
// (so that a stack overflow is caught too), and the way to end by the
// signal after the cleanup, so that the exit status tells it.
#pragma once
#include <signal.h>
#include <stddef.h>

namespace zem {

// Every signal whose default action ends the process and that can be
// caught, without the real-time ones (see CatchEndingSignals).
extern const int kEndingSignals[];
extern const size_t kEndingSignalCount;

// Whether the parent left sig ignored (then it stays ignored).
bool SignalIgnored(int sig);
// Installs handler for sig on the alternate signal stack.
void CatchSignal(int sig, void (*handler)(int), int flags);
// handler for every ending signal (and every real-time signal) that is not
// ignored, except those in skip (count entries); it runs once, with the
// signal's default action back in place.
void CatchEndingSignals(void (*handler)(int), const int* skip = nullptr,
                        size_t skip_count = 0);
// From a handler: ends the process by sig, as if it had not been caught.
[[noreturn]] void EndBySignal(int sig);

// A signal handed from its handler to the program's poll loop through a
// pipe, one byte per signal.
class SignalPipe {
 public:
  // Opens the pipe (once); false when it cannot be made.
  static bool Open();
  static int ReadEnd();
  // The handler that writes the signal number into the pipe.
  static void Handler(int sig);
  // The next signal number that came in, or 0.
  static int Next();
};

}  // namespace zem
