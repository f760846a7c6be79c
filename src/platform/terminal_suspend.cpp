// The SIGTSTP and SIGCONT handlers. Everything they use is fixed before they can run.
#include "platform/terminal_suspend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

struct Text {
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  void set(std::string_view s) {
    length = std::min(s.size(), bytes.size());
    std::memcpy(bytes.data(), s.data(), length);
  }
};

struct SuspendState {
  bool armed = false;
  int inFd = 0, outFd = 1;
  termios userModes{}, sessionModes{};
  Text off, on;
  struct sigaction previousTstp {
  }, previousCont{};
  int pipe[2] = {-1, -1};
};

SuspendState state;
volatile sig_atomic_t writing = 0, stopDeferred = 0;

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    bytes += n;
    length -= std::size_t(n);
  }
}

void notify() {
  const char byte = 1;
  if (state.pipe[1] >= 0) (void)!write(state.pipe[1], &byte, 1);
}

extern "C" void onContinue(int) {
  const int saved = errno;
  notify();
  errno = saved;
}

// SIGSTOP rather than SIGTSTP again: a process group without a parent in its session
// (the program started straight on a terminal of its own) would ignore SIGTSTP.
extern "C" void onStop(int) {
  if (writing) { // inside a frame: releaseSuspend stops once it is out
    stopDeferred = 1;
    return;
  }
  const int saved = errno;
  writeAll(state.outFd, state.off.bytes.data(), state.off.length);
  tcsetattr(state.inFd, TCSADRAIN, &state.userModes);
  raise(SIGSTOP);
  tcsetattr(state.inFd, TCSADRAIN, &state.sessionModes);
  writeAll(state.outFd, state.on.bytes.data(), state.on.length);
  notify();
  errno = saved;
}

void install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, previous);
}

} // namespace

void armSuspend(int inFd, int outFd, const termios& userModes, const termios& sessionModes,
                std::string_view offText, std::string_view onText) {
  if (state.armed) return;
  if (state.pipe[0] < 0 && ::pipe(state.pipe) == 0) {
    for (int fd : state.pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  state.inFd = inFd;
  state.outFd = outFd;
  state.userModes = userModes;
  state.sessionModes = sessionModes;
  state.off.set(offText);
  state.on.set(onText);
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  // A stop the user chose to ignore stays ignored.
  if (current.sa_handler != SIG_IGN)
    install(SIGTSTP, onStop, &state.previousTstp);
  else
    state.previousTstp = current;
  install(SIGCONT, onContinue, &state.previousCont);
  state.armed = true;
}

void disarmSuspend() {
  if (!state.armed) return;
  sigaction(SIGTSTP, &state.previousTstp, nullptr);
  sigaction(SIGCONT, &state.previousCont, nullptr);
  state.armed = false;
}

// A flag rather than the signal mask: two system calls a frame saved, for a stop that
// may come once a session.
void holdSuspend() { writing = 1; }

void releaseSuspend() {
  writing = 0;
  if (stopDeferred) {
    stopDeferred = 0;
    raise(SIGTSTP);
  }
}

int resumeNoticeFd() { return state.pipe[0]; }

bool takeResumeNotice() {
  if (state.pipe[0] < 0) return false;
  bool any = false;
  char buffer[64];
  while (read(state.pipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

} // namespace platform
