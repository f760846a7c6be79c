/*
 * Turns signals into bytes on a non-blocking pipe that the waiting loop drains, and gives handlers
 * raw write and install helpers.
 */
#include "platform/posix/signal_notice.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

void SignalNotice::open() {
  // A repeated open keeps the first pipe; post and take do nothing while the descriptors are -1.
  if (fds[0] >= 0 || ::pipe(fds) != 0) return;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

void SignalNotice::post() const {
  const char byte = 1;
  if (fds[1] >= 0) (void)!write(fds[1], &byte, 1);
}

bool SignalNotice::take() const {
  if (fds[0] < 0) return false;
  bool any = false;
  // 100 waiting bytes go in reads of 64 and 36; the empty pipe then ends the loop.
  char buffer[64];
  while (read(fds[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

void writeAllFromHandler(int fd, const char* bytes, std::size_t length, bool whileFull) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && (errno == EINTR || (whileFull && errno == EAGAIN))) continue;
    if (n <= 0) return;
    bytes += n;
    length -= std::size_t(n);
  }
}

void installRestartingHandler(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, previous);
}

} // namespace platform
