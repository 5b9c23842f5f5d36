// A child program on a pseudo-terminal: started with the size of the real
// terminal, resized with it, and reaped with its exit status.
#pragma once
#include <sys/types.h>

#include <string>

namespace zem {

class PtyChild {
 public:
  // Starts argv[0] (searched in PATH) on a new pseudo-terminal of the given
  // size, as the leader of a new session with the pty as its controlling
  // terminal and ZEMTSR=1 in its environment. The pty starts with the
  // terminal modes of tty_fd when that is a terminal. False with a message
  // in error when the pty cannot be made; a program that cannot be started
  // shows its message on the pty and ends with 127, as a shell does.
  bool Start(char* const* argv, int tty_fd, int rows, int cols,
             std::string& error);
  int Master() const { return master_; }
  pid_t Pid() const { return pid_; }
  // The new size of the child's terminal (the kernel sends it SIGWINCH).
  void Resize(int rows, int cols);
  // Non-blocking: true once the child has ended; its status then is in
  // ExitCode (128 + signal number for a child ended by a signal).
  bool Reap();
  bool Ended() const { return ended_; }
  // Whether the child is stopped (by SIGSTOP, say), as Reap last saw it.
  bool Stopped() const { return stopped_; }
  // Whether keys holds a character that the child's terminal turns into
  // a signal (interrupt or quit, as the child's terminal modes say).
  bool Interrupts(const std::string& keys) const;
  int ExitCode() const { return exit_code_; }
  // Closes our side of the child's terminal: the child's reads and writes
  // on it fail from now on, as when a terminal window is closed.
  void Hangup();
  // Sends sig as a terminal does: to the foreground process group of the
  // child's terminal, and to the child itself when that is another group.
  void Signal(int sig);
  PtyChild() = default;
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  bool stopped_ = false;
  int exit_code_ = 0;
};

}  // namespace zem
