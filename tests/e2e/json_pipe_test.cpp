// The installed program in a shell pipeline: one vantor exports, a filter changes the
// document, another vantor imports it from standard input. Checks the files on disk, the
// exit status and the words on standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "run_editor.h"
#include "sample_data.h"

using samples::CharacterBuilder;
using testsupport::TempDir;

namespace {

struct Ran {
  int status = -1;
  std::string errors;
};

// Runs `script` with sh in the current directory, $VANTOR naming the program.
Ran shell(const std::string& script) {
  int errPipe[2];
  if (pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    setenv("VANTOR", VANTOR_BINARY, 1);
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errPipe[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;)
    ran.errors.append(buffer, std::size_t(n));
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

TEST(JsonPipe, ExportFilterImportThroughStandardInput) {
  TempDir dir;
  const auto ann = CharacterBuilder("Ann").level(4).gold(77).build();
  const auto bob = CharacterBuilder("B\x94rk").race(2).build(); // ö: UTF-8 in the pipe
  const auto original = samples::rosterFile({ann, bob});
  dir.write("A.CHR", original);
  const Ran ran = shell("\"$VANTOR\" --export A.CHR | sed 's/\"gold\": 77,/\"gold\": 5000,/' |"
                        " \"$VANTOR\" --import - B.CHR");
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors, "vantor: B.CHR created: 2 characters written: 2 new (slots 1-2)\n");
  auto rich = ann;
  rich.setGold(5000);
  EXPECT_EQ(dir.read("B.CHR"), samples::rosterFile({rich, bob}));
  EXPECT_EQ(dir.read("A.CHR"), original);
}

TEST(JsonPipe, ABrokenDocumentOnStandardInputLeavesTheRosterAlone) {
  TempDir dir;
  const auto original = samples::rosterFile({CharacterBuilder("Ann").build()});
  dir.write("A.CHR", original);
  const Ran ran = shell("\"$VANTOR\" --export A.CHR | head -c 200 | \"$VANTOR\" --import - A.CHR");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.errors.rfind("vantor: JSON:", 0), 0u) << ran.errors;
  EXPECT_EQ(dir.read("A.CHR"), original);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"A.CHR"});
}

// Where the document or the roster cannot be read at all, the message says what the
// system said, not what a missing or read-only file would be told.
TEST(JsonPipe, UnreadableSourcesAreNamedWithTheSystemsReason) {
  TempDir dir;
  const auto original = samples::rosterFile({CharacterBuilder("Ann").build()});
  dir.write("A.CHR", original);
  const Ran closed = shell("\"$VANTOR\" --import - A.CHR <&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.errors, "vantor: cannot read standard input: Bad file descriptor\n");
  dir.write("B.CHR", original);
  // An unprivileged user in the child: root reads any file.
  const Ran unreadable =
      shell("chmod 200 B.CHR && \"$VANTOR\" --export A.CHR > a.json && chmod 644 a.json && "
            "if [ \"$(id -u)\" = 0 ]; then chown 65534 B.CHR && "
            "exec setpriv --reuid=65534 --regid=65534 --clear-groups "
            "\"$VANTOR\" --import a.json B.CHR; fi; exec \"$VANTOR\" --import a.json B.CHR");
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.errors, "vantor: Can't access B.CHR: Permission denied.\n");
  EXPECT_EQ(dir.read("A.CHR"), original);
}

} // namespace
