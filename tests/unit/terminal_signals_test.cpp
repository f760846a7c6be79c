// The signals after which the terminal is given back, and a signal that comes while a
// save is under way: the process still ends by that signal, the restore bytes reach the
// terminal, the roster keeps its old bytes and the half-made copy is gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix/terminal_signals.h"
#include "run_editor.h"
#include "sample_data.h"

namespace {

using samples::CharacterBuilder;

bool listed(const std::vector<int>& list, int sig) {
  return std::find(list.begin(), list.end(), sig) != list.end();
}

TEST(RestoringSignals, EveryEndingSignalAndNoneOfTheOthers) {
  const std::vector<int> list = platform::restoringSignals();
  // Those whose default action ends the process, each by its name.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1,
                  SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                  SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS})
    EXPECT_TRUE(listed(list, sig)) << strsignal(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) EXPECT_TRUE(listed(list, sig)) << sig;
  // Those that cannot be caught, stop or continue the process, or are ignored by default.
  const std::vector<int> others = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,
                                   SIGCONT, SIGCHLD, SIGURG,  SIGWINCH};
  for (int sig : others) EXPECT_FALSE(listed(list, sig)) << strsignal(sig);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
  // Every other number is one the C library refuses to hand out.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    const bool usable = sigaction(sig, nullptr, &now) == 0;
    if (listed(list, sig)) {
      EXPECT_TRUE(usable) << sig;
    } else if (!listed(others, sig)) {
      EXPECT_FALSE(usable) << sig;
    }
  }
}

// A save held open inside one of its system calls until the test sends a signal: the
// stub tells the parent through a pipe, then waits for good.
int heldNotice = -1;

void holdSave() {
  const char byte = 1;
  (void)!::write(heldNotice, &byte, 1);
  for (;;) ::pause();
}
ssize_t heldWrite(int, const void*, std::size_t) {
  holdSave();
  return -1;
}
// After a first write that gets part of the bytes into the temporary file.
ssize_t heldSecondWrite(int fd, const void* data, std::size_t size) {
  static bool first = true;
  if (!first) holdSave();
  first = false;
  return ::write(fd, data, std::min<std::size_t>(size, 100));
}
int heldSync(int) {
  holdSave();
  return -1;
}
int heldRename(const char*, const char*) {
  holdSave();
  return -1;
}

struct HeldSave {
  const char* where;
  void (*install)(platform::FileCalls&);
  int sig;
};

samples::Bytes rosterBytes() {
  return samples::rosterFile({CharacterBuilder("Ann").build(), samples::emptyRecord(),
                              CharacterBuilder("Bo").level(7).build()});
}

struct Ending {
  int signal = 0;        // what ended the child, 0 if it exited
  std::string terminal;  // what the handler wrote to the terminal's side
};

// Forks a child that arms the handlers with a pipe for its terminal and saves under the
// held call; once the save is held, sends `sig`.
Ending signalDuringSave(const HeldSave& c) {
  int notice[2], terminal[2];
  if (::pipe(notice) != 0 || ::pipe(terminal) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::close(notice[0]);
    ::close(terminal[0]);
    heldNotice = notice[1];
    platform::armTerminalRestore(terminal[1], terminal[1]); // no terminal modes to keep
    platform::setTerminalRestoreText("restored");
    c.install(platform::fileCalls());
    const samples::Bytes changed(94 * 3, 'N');
    std::string reason;
    platform::replaceFile("ROSTER.CHR", changed, reason);
    ::_exit(0);
  }
  ::close(notice[1]);
  ::close(terminal[1]);
  char byte = 0;
  while (::read(notice[0], &byte, 1) < 0 && errno == EINTR) {}
  ::kill(pid, c.sig);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  Ending e;
  e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(terminal[0], buffer, sizeof buffer)) > 0) e.terminal.append(buffer, std::size_t(n));
  ::close(notice[0]);
  ::close(terminal[0]);
  return e;
}

// Started under nohup (SIGHUP ignored) and with SIGUSR2 blocked by its parent: after the
// handlers are armed the hang-up is still ignored, the mask is the parent's again, and
// SIGTERM still gives the terminal back and ends the program.
TEST(RestoringSignals, AnIgnoredSignalStaysIgnoredAndTheMaskIsKept) {
  int terminal[2];
  ASSERT_EQ(::pipe(terminal), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(terminal[0]);
    std::signal(SIGHUP, SIG_IGN);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigprocmask(SIG_BLOCK, &usr2, nullptr);
    platform::armTerminalRestore(terminal[1], terminal[1]);
    platform::setTerminalRestoreText("restored");
    ::raise(SIGHUP);
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    const bool kept = sigismember(&now, SIGUSR2) == 1 && sigismember(&now, SIGTERM) == 0;
    (void)!::write(terminal[1], kept ? "alive;" : "mask changed;", kept ? 6 : 13);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  ::close(terminal[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  std::string written;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(terminal[0], buffer, sizeof buffer)) > 0) written.append(buffer, std::size_t(n));
  ::close(terminal[0]);
  EXPECT_EQ(written, "alive;restored");
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(RestoringSignals, SignalDuringASaveLeavesNoTemporaryFileAndTheOldRoster) {
  const std::vector<HeldSave> cases = {
      {"first write", [](auto& c) { c.write = heldWrite; }, SIGTERM},
      {"second write", [](auto& c) { c.write = heldSecondWrite; }, SIGHUP},
      {"flush to disk", [](auto& c) { c.sync = heldSync; }, SIGINT},
      {"rename", [](auto& c) { c.rename = heldRename; }, SIGQUIT},
      {"first write", [](auto& c) { c.write = heldWrite; }, SIGUSR1},
      {"flush to disk", [](auto& c) { c.sync = heldSync; }, SIGALRM},
      {"rename", [](auto& c) { c.rename = heldRename; }, SIGRTMIN + 2},
      {"second write", [](auto& c) { c.write = heldSecondWrite; }, SIGSEGV},
  };
  for (const HeldSave& c : cases) {
    SCOPED_TRACE(std::string(c.where) + ", " + strsignal(c.sig));
    testsupport::TempDir dir;
    dir.write("ROSTER.CHR", rosterBytes());
    const Ending e = signalDuringSave(c);
    EXPECT_EQ(e.signal, c.sig);
    EXPECT_EQ(e.terminal, "restored");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
    EXPECT_EQ(dir.read("ROSTER.CHR"), rosterBytes());
  }
}

} // namespace
