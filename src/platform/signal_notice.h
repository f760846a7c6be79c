// What the terminal's signal handlers share: a pipe a handler writes one byte to, so that
// the loop waiting in poll() learns that the signal came (the self-pipe way), and how a
// handler that must not cut a read short is installed.
#pragma once

#include <csignal>

namespace platform {

struct SignalNotice {
  int fds[2] = {-1, -1};

  // Made once and kept for the run; both ends non-blocking, neither given to programs
  // started later.
  void open();
  // Async-signal-safe: a full pipe already holds a notice.
  void post() const;
  // What poll() waits on; -1 before open.
  int readFd() const { return fds[0]; }
  // Empties the pipe: true when any notice was waiting.
  bool take() const;
};

// handler for sig, with reads and writes it interrupts restarted; the old action into
// previous.
void installRestartingHandler(int sig, void (*handler)(int), struct sigaction* previous);

} // namespace platform
