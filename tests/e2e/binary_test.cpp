// The installed program as a shell runs it: no terminal at all, standard output a pipe
// or a full device. Checks exit statuses, the words on standard error, and that nothing
// is written to the directory.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "run_editor.h"
#include "sample_data.h"

using samples::CharacterBuilder;
using testsupport::TempDir;

namespace {

// Runs the built editor as a child process with its standard streams redirected, and compares exit
// status, output and error text with exact expectations. Two runners do the work, one on pipes and
// one on a pseudo-terminal. Both fork, let execVantor replace the child, close the parent's write
// ends, drain what the child wrote and then reap it into a Ran. The fixture gives each test a
// directory holding a one-character roster, so a test can also check that the file and the
// directory are unchanged.
struct Ran {
  // Stays -1 when a runner fails before the fork; no value from exitStatus is negative, so such a
  // run cannot pass for a real one.
  int status = -1;
  std::string out, errors;
};

// Takes over the descriptor and closes it. End of file comes only once every copy of the write end
// is closed, so this also waits for the child to finish with the pipe.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    text.append(buffer, std::size_t(n));
  }
  close(fd);
  return text;
}

void execVantor(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(VANTOR_BINARY)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(VANTOR_BINARY, argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process, which exit would run and flush a second time.
  _exit(127);
}

int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal reports as a shell would: signal 11 gives 139, distinct from the
  // statuses 0, 1 and 2 expected here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs vantor in the current directory with standard input from /dev/null. Standard
// output goes to `stdoutPath` when given, else to a pipe that is read back.
Ran runVantor(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = stdoutPath ? open(stdoutPath, O_WRONLY) : outPipe[1];
    dup2(in, 0);
    dup2(out, 1);
    dup2(errPipe[1], 2);
    execVantor(args);
  }
  // While the parent holds these write ends, drain would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  Ran ran;
  ran.out = drain(outPipe[0]);
  ran.errors = drain(errPipe[0]);
  ran.status = exitStatus(pid);
  return ran;
}

// Runs vantor on a pseudo-terminal of its own with TERM set to `term` (unset when empty).
// `out` is what reached the terminal.
Ran runOnTerminal(const std::optional<std::string>& term) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
  // Copied because ptsname may return a static buffer.
  const std::string slaveName = ptsname(master);
  int errPipe[2];
  if (pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session drops the test's controlling terminal, so the child does not stay attached to
    // it.
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(errPipe[1], 2);
    close(master);
    // No value removes TERM, while an empty string sets it to nothing; the tests cover both.
    if (term) setenv("TERM", term->c_str(), 1); else unsetenv("TERM");
    execVantor({});
  }
  close(errPipe[1]);
  Ran ran;
  ran.errors = drain(errPipe[0]);
  ran.status = exitStatus(pid);
  // Whatever the program sent to its terminal is waiting on the master side by now.
  pollfd fd{master, POLLIN, 0};
  char buffer[4096];
  // The child has ended, so a zero timeout is enough: the loop takes what is buffered and stops at
  // a bare hang-up.
  while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    ran.out.append(buffer, std::size_t(n));
  }
  close(master);
  return ran;
}

class Binary : public ::testing::Test {
protected:
  void SetUp() override { dir.write("ROSTER.CHR", bytes); }
  TempDir dir;
  samples::Bytes bytes = samples::rosterFile(
      {CharacterBuilder("Ann").race(1).charClass(3).level(4).experience(900).gold(77).build()});
};

TEST_F(Binary, WithoutATerminalTheEditorSaysSoAndWritesNothing) {
  const Ran ran = runVantor({});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.errors, "vantor: needs a terminal (standard input and output must be a terminal)\n");
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(dir.read("ROSTER.CHR"), bytes);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

bool havePseudoTerminals() {
  const int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST_F(Binary, ATerminalWithoutAUsableTermIsRefusedBeforeAnythingIsDrawn) {
  if (!havePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  const struct {
    std::optional<std::string> term;
    std::string errors;
  } cases[] = {
      {std::nullopt, "vantor: needs a terminal (TERM is not set)\n"},
      {"", "vantor: needs a terminal (TERM is not set)\n"},
      {"no-such-terminal",
       "vantor: needs a terminal (TERM \"no-such-terminal\" is not one this system knows)\n"},
      {"dumb", "vantor: TERM=dumb cannot position the cursor\n"},
  };
  for (const auto& c : cases) {
    const std::string what = c.term ? "TERM=" + *c.term : "no TERM";
    const Ran ran = runOnTerminal(c.term);
    EXPECT_EQ(ran.status, 2) << what;
    EXPECT_EQ(ran.errors, c.errors) << what;
    EXPECT_EQ(ran.out, "") << what;
    EXPECT_EQ(dir.read("ROSTER.CHR"), bytes) << what;
  }
}

TEST_F(Binary, RosterChecksComeBeforeTheTerminalCheck) {
  const Ran ran = runVantor({"missing.chr"});
  // This run has no terminal either, which alone would give 2, so 1 shows that the file was
  // checked first.
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors, "vantor: Can't access missing.chr: No such file or directory.\n");
  EXPECT_EQ(ran.out, "");
}

TEST_F(Binary, ListNeedsNoTerminal) {
  const Ran ran = runVantor({"--list"});
  EXPECT_EQ(ran.status, 0) << ran.errors;
  // Race 1 is listed as Elf and class 3 as Bard.
  EXPECT_EQ(ran.out, "Slot  Name  Race  Class  Level  Experience  Max HP  Max SP  Gold\n"
                     "   1  Ann   Elf   Bard       4         900      10       0    77\n");
  EXPECT_EQ(ran.errors, "");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

TEST_F(Binary, VersionAndHelpOnStandardOutput) {
  const Ran version = runVantor({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vantor Character Editor\nVersion 1.0\n");
  const Ran help = runVantor({"--help"});
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the start, making this a prefix test
  // that leaves the option list free to change.
  EXPECT_EQ(help.out.rfind("Usage: vantor [OPTION]... [FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.errors, "");
}

TEST_F(Binary, AFullOutputIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const char* option : {"--list", "--help"}) {
    // /dev/full opens normally and fails each write with ENOSPC, so the error appears only when
    // output is written.
    const Ran ran = runVantor({option}, "/dev/full");
    EXPECT_EQ(ran.status, 1) << option;
    EXPECT_EQ(ran.errors, "vantor: cannot write to standard output: No space left on device\n")
        << option;
  }
}

} // namespace
