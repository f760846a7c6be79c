// The installed program as a shell runs it: no terminal at all, standard output a pipe
// or a full device. Checks exit statuses, the words on standard error, and that nothing
// is written to the directory.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_editor.h"
#include "sample_data.h"

using samples::CharacterBuilder;
using testsupport::TempDir;

namespace {

struct Ran {
  int status = -1;
  std::string out, errors;
};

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
    std::vector<char*> argv = {const_cast<char*>(VANTOR_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VANTOR_BINARY, argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Ran ran;
  ran.out = drain(outPipe[0]);
  ran.errors = drain(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  EXPECT_EQ(ran.errors.rfind("vantor: needs a terminal", 0), 0u) << ran.errors;
  EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1) << ran.errors;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(dir.read("ROSTER.CHR"), bytes);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

TEST_F(Binary, RosterChecksComeBeforeTheTerminalCheck) {
  const Ran ran = runVantor({"missing.chr"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors, "Can't access MISSING.CHR. Make sure it's present and not read-only.\n");
  EXPECT_EQ(ran.out, "");
}

TEST_F(Binary, ListNeedsNoTerminal) {
  const Ran ran = runVantor({"--list"});
  EXPECT_EQ(ran.status, 0) << ran.errors;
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
  EXPECT_EQ(help.out.rfind("Usage: vantor [OPTION]... [FILE]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.errors, "");
}

TEST_F(Binary, AFullOutputIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const char* option : {"--list", "--help"}) {
    const Ran ran = runVantor({option}, "/dev/full");
    EXPECT_EQ(ran.status, 1) << option;
    EXPECT_EQ(ran.errors, "vantor: cannot write to standard output\n") << option;
  }
}

} // namespace
