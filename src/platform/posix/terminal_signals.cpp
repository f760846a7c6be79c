// Signal handlers for the terminal backend. Everything a handler uses is set up before it
// can run: a fixed buffer of restore bytes, the saved termios, a non-blocking pipe.
#include "platform/posix/terminal_signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <termios.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/signal_notice.h"
#include "platform/posix/signal_end.h"

namespace platform {
namespace {

struct SignalState {
  bool armed = false;
  int inFd = 0, outFd = 1;
  bool haveModes = false;
  struct termios modes {};
  std::array<char, 1024> restore{};
  volatile sig_atomic_t restoreLength = 0;
  std::array<struct sigaction, NSIG> previous{}; // by signal number
  std::array<bool, NSIG> handled{};
  struct sigaction previousWinch {};
  SignalNotice resized;
  SignalNotice hangUp;
  volatile sig_atomic_t deferring = 0;
  volatile sig_atomic_t hangUpSignal = 0; // the one the notice stands for
};

SignalState state;
alignas(16) char alternateStack[64 * 1024];

extern "C" void onEndingSignal(int sig) {
  if (state.deferring && (sig == SIGHUP || sig == SIGTERM) && !state.hangUpSignal) {
    const int saved = errno;
    state.hangUpSignal = sig;
    state.hangUp.post();
    errno = saved;
    return;
  }
  removeUnfinishedSave();
  writeAllFromHandler(state.outFd, state.restore.data(), std::size_t(state.restoreLength), false);
  if (state.haveModes) tcsetattr(state.inFd, TCSANOW, &state.modes);
  endBySignal(sig);
}

extern "C" void onResize(int) {
  const int saved = errno;
  state.resized.post();
  errno = saved;
}

bool isCrash(int sig) {
  return sig == SIGSEGV || sig == SIGABRT || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
}

// Signals that are not the program's to take.
bool leftAlone(int sig) {
  switch (sig) {
  case SIGKILL: case SIGSTOP:                             // no handler can have them
  case SIGTSTP: case SIGTTIN: case SIGTTOU: case SIGCONT: // stop and go on
  case SIGCHLD: case SIGURG: case SIGWINCH:               // ignored by default
    return true;
  default: return false;
  }
}

void installResizeHandler() {
  state.resized.open();
  installRestartingHandler(SIGWINCH, onResize, &state.previousWinch);
}

} // namespace

std::vector<int> restoringSignals() {
  sigset_t usable;
  sigfillset(&usable); // all but those the C library keeps for its threads
  std::vector<int> signals;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&usable, sig) == 1 && !leftAlone(sig)) signals.push_back(sig);
  return signals;
}

void armTerminalRestore(int inFd, int outFd) {
  if (state.armed) return;
  state.inFd = inFd;
  state.outFd = outFd;
  state.restoreLength = 0;
  state.haveModes = tcgetattr(inFd, &state.modes) == 0;
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr); // so that a stack overflow can still be handled
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  // One call a signal, the old action read back as the new one goes in, some fifty
  // system calls fewer before the first frame. Every signal is held off meanwhile, so
  // that one the user chose to ignore (nohup) is ignored again before any can arrive: a
  // signal pending on an ignored action is dropped, as it would have been.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  for (const int sig : restoringSignals()) {
    struct sigaction& previous = state.previous[std::size_t(sig)];
    state.handled[std::size_t(sig)] = sigaction(sig, &action, &previous) == 0;
    if (state.handled[std::size_t(sig)] && previous.sa_handler == SIG_IGN && !isCrash(sig)) {
      sigaction(sig, &previous, nullptr);
      state.handled[std::size_t(sig)] = false;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  installResizeHandler();
  state.armed = true;
}

void setTerminalRestoreText(std::string_view text) {
  state.restoreLength = 0;
  const std::size_t length = std::min(text.size(), state.restore.size());
  std::memcpy(state.restore.data(), text.data(), length);
  state.restoreLength = sig_atomic_t(length);
}

void disarmTerminalRestore() {
  if (!state.armed) return;
  for (int sig = 1; sig < NSIG; ++sig)
    if (state.handled[std::size_t(sig)]) {
      sigaction(sig, &state.previous[std::size_t(sig)], nullptr);
      state.handled[std::size_t(sig)] = false;
    }
  sigaction(SIGWINCH, &state.previousWinch, nullptr);
  state.restoreLength = 0;
  state.deferring = 0;
  state.armed = false;
}

void deferHangUp(bool on) {
  if (on) state.hangUp.open();
  state.deferring = on ? 1 : 0;
}

int hangUpNoticeFd() { return state.deferring ? state.hangUp.readFd() : -1; }

int takeHangUpNotice() {
  state.hangUp.take();
  return state.hangUpSignal;
}

int resizeNoticeFd() { return state.resized.readFd(); }

bool takeResizeNotice() { return state.resized.take(); }

} // namespace platform
