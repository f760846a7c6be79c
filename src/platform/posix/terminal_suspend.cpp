// The SIGTSTP and SIGCONT handlers. Everything they use is fixed before they can run.
#include "platform/posix/terminal_suspend.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "platform/posix/signal_notice.h"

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
  SignalNotice resumed;
};

SuspendState state;
volatile sig_atomic_t writing = 0, stopDeferred = 0;

extern "C" void onContinue(int) {
  const int saved = errno;
  state.resumed.post();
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
  writeAllFromHandler(state.outFd, state.off.bytes.data(), state.off.length, true);
  tcsetattr(state.inFd, TCSADRAIN, &state.userModes);
  raise(SIGSTOP);
  tcsetattr(state.inFd, TCSADRAIN, &state.sessionModes);
  writeAllFromHandler(state.outFd, state.on.bytes.data(), state.on.length, true);
  state.resumed.post();
  errno = saved;
}

} // namespace

void armSuspend(int inFd, int outFd, const termios& userModes, const termios& sessionModes,
                std::string_view offText, std::string_view onText) {
  if (state.armed) return;
  state.resumed.open();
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
    installRestartingHandler(SIGTSTP, onStop, &state.previousTstp);
  else
    state.previousTstp = current;
  installRestartingHandler(SIGCONT, onContinue, &state.previousCont);
  state.armed = true;
}

void setSuspendOffText(std::string_view offText) {
  // A stop in the middle would write half of either.
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  state.off.set(offText);
  sigprocmask(SIG_SETMASK, &before, nullptr);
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

int resumeNoticeFd() { return state.resumed.readFd(); }

bool takeResumeNotice() { return state.resumed.take(); }

} // namespace platform
