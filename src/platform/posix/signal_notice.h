// What the terminal's signal handlers share: a pipe a handler writes one byte to, so that
// the loop waiting in poll() learns that the signal came (the self-pipe way), and how a
// handler that must not cut a read short is installed.
#pragma once

#include <csignal>
#include <cstddef>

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

// Async-signal-safe: all of `bytes` to fd, again after EINTR, and after EAGAIN too when
// `whileFull` (a handler that must get its bytes out before the process stops); else a
// full non-blocking terminal, or a gone one, ends it.
void writeAllFromHandler(int fd, const char* bytes, std::size_t length, bool whileFull);

// handler for sig, with reads and writes it interrupts restarted; the old action into
// previous.
void installRestartingHandler(int sig, void (*handler)(int), struct sigaction* previous);

} // namespace platform
