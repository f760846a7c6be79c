/*
 * Resets the action before unblocking, so a pending signal cannot re-enter the handler.
 */
#include "platform/posix/signal_end.h"

#include <signal.h>

namespace platform {

void endBySignal(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

} // namespace platform
