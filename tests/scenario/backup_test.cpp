// -b and --backup through the command line and the whole program: the first successful
// save of a run keeps the roster as it was on disk as NAME~, later saves leave that alone,
// and a backup that cannot be made stops the save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cli/command_line.h"
#include "cli/options.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen_text.h"

namespace fs = std::filesystem;
using samples::CharacterBuilder;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

samples::Bytes withGold(int32_t gold) {
  return samples::rosterFile({CharacterBuilder("Ann").gold(gold).build()});
}
const samples::Bytes original = withGold(50);

// Gives Ann `gold` on the sheet and presses F2.
void changeAndSave(ScriptedBackend& backend, int gold) {
  backend.ch('v').ch('g').text(std::to_string(gold)).enter().esc().scan(scan::f2);
}

struct Run {
  int status = -1;
  bool exhausted = false;
};

Run runWith(const std::vector<std::string>& args, ScriptedBackend& backend) {
  testsupport::resetAll();
  std::ostringstream out, errors;
  Run r;
  try {
    r.status = cli::runCommandLine(args, backend, out, errors);
  } catch (const testsupport::ScriptExhausted&) { r.exhausted = true; }
  screen::attachBackend(nullptr);
  platform::resetFileCalls();
  return r;
}

TEST(BackupOption, ParsedWhereverOptionsAre) {
  struct Case {
    std::vector<std::string> args;
    cli::Action action;
    bool backup;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {{"-b"}, cli::Action::edit, true, {}},
      {{"--backup", "A.CHR"}, cli::Action::edit, true, {"A.CHR"}},
      {{"A.CHR", "-b"}, cli::Action::edit, true, {"A.CHR"}},
      {{"A.CHR"}, cli::Action::edit, false, {"A.CHR"}},
      {{"--", "-b"}, cli::Action::edit, false, {"-b"}},
      {{"-b", "--", "-b"}, cli::Action::edit, true, {"-b"}},
      {{"-bl"}, cli::Action::unknownOption, false, {}},
      {{"--backup=yes"}, cli::Action::unknownOption, false, {}},
      {{"-b", "-l"}, cli::Action::list, true, {}},
  };
  for (const Case& c : cases) {
    const cli::Options o = cli::parseOptions(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.backup, c.backup);
    EXPECT_EQ(o.files, c.files);
  }
  EXPECT_NE(cli::usageText().find("-b, --backup"), std::string::npos);
}

class Backup : public ::testing::Test {
protected:
  void SetUp() override {
    ::unsetenv("SIMPLE_BACKUP_SUFFIX");
    dir.write("ROSTER.CHR", original);
  }
  void TearDown() override { ::unsetenv("SIMPLE_BACKUP_SUFFIX"); }
  TempDir dir;
};

TEST_F(Backup, FirstSaveOnlyKeepsTheFileAsItWas) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-b"}, {"--backup"}, {"-b", "ROSTER.CHR"}, {"ROSTER.CHR", "--backup"}}) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
    TempDir fresh;
    fresh.write("ROSTER.CHR", original);
    ::chmod("ROSTER.CHR", 0640);
    const struct timespec old[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
    ::utimensat(AT_FDCWD, "ROSTER.CHR", old, 0);
    ScriptedBackend backend;
    backend.esc();
    changeAndSave(backend, 60);
    changeAndSave(backend, 70);
    backend.scan(scan::altX);
    EXPECT_EQ(runWith(args, backend).status, 0);
    EXPECT_EQ(fresh.read("ROSTER.CHR"), withGold(70));
    EXPECT_EQ(fresh.read("ROSTER.CHR~"), original);
    struct stat st {};
    ASSERT_EQ(::stat("ROSTER.CHR~", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(fresh.entries(), (std::vector<std::string>{"ROSTER.CHR", "ROSTER.CHR~"}));
  }
}

TEST_F(Backup, NoneWithoutTheOption) {
  ScriptedBackend backend;
  backend.esc();
  changeAndSave(backend, 60);
  backend.scan(scan::altX);
  EXPECT_EQ(runWith({}, backend).status, 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

TEST_F(Backup, SuffixFromTheEnvironment) {
  struct Case {
    const char* suffix; // nullptr: not set
    const char* name;
  };
  for (const Case& c :
       {Case{nullptr, "ROSTER.CHR~"}, Case{".bak", "ROSTER.CHR.bak"}, Case{"", "ROSTER.CHR~"},
        Case{"x/y", "ROSTER.CHR~"}, Case{"~1", "ROSTER.CHR~1"}}) {
    SCOPED_TRACE(c.suffix ? c.suffix : "(not set)");
    TempDir fresh;
    fresh.write("ROSTER.CHR", original);
    if (c.suffix)
      ::setenv("SIMPLE_BACKUP_SUFFIX", c.suffix, 1);
    else
      ::unsetenv("SIMPLE_BACKUP_SUFFIX");
    ScriptedBackend backend;
    backend.esc();
    changeAndSave(backend, 60);
    backend.scan(scan::altX);
    EXPECT_EQ(runWith({"-b"}, backend).status, 0);
    EXPECT_EQ(fresh.read(c.name), original);
    EXPECT_EQ(fresh.entries().size(), 2u);
  }
}

// An older backup gives way to the file as it is now, and a link's file is what is kept.
TEST_F(Backup, ReplacesAnOlderBackupAndFollowsLinks) {
  dir.write("ROSTER.CHR~", withGold(1));
  fs::create_directory("data");
  dir.write("data/real.chr", withGold(40));
  fs::create_symlink("data/real.chr", "LINKED.CHR");
  ScriptedBackend backend;
  backend.esc();
  changeAndSave(backend, 60);
  backend.scan(scan::altX);
  EXPECT_EQ(runWith({"-b"}, backend).status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR~"), original);

  ScriptedBackend linked;
  linked.esc();
  changeAndSave(linked, 60);
  linked.scan(scan::altX);
  EXPECT_EQ(runWith({"-b", "LINKED.CHR"}, linked).status, 0);
  EXPECT_EQ(dir.read("LINKED.CHR~"), withGold(40));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("LINKED.CHR~")));
  EXPECT_EQ(dir.read("data/real.chr"), withGold(60));
}

// A save into the file itself (two hard links) must not reach the backup.
TEST_F(Backup, SurvivesASaveIntoTheFileItself) {
  fs::create_hard_link("ROSTER.CHR", "OTHER.CHR");
  ScriptedBackend backend;
  backend.esc();
  changeAndSave(backend, 60);
  backend.scan(scan::altX);
  EXPECT_EQ(runWith({"-b"}, backend).status, 0);
  EXPECT_EQ(dir.read("OTHER.CHR"), withGold(60));
  EXPECT_EQ(dir.read("ROSTER.CHR~"), original);
}

// A backup that cannot be made is a failed save: the box names the backup and why, the
// roster is not written, the marker stays; the next save that succeeds makes the backup.
TEST_F(Backup, ABackupThatCannotBeMadeStopsTheSave) {
  struct Case {
    const char* what;
    std::function<void()> fault, mend;
    const char* reason;
  };
  static int writes;
  const std::vector<Case> cases = {
      {"a directory by that name", [] { fs::create_directory("ROSTER.CHR~"); },
       [] { fs::remove("ROSTER.CHR~"); }, "Is a directory"},
      {"disk full",
       [] {
         writes = 0;
         platform::fileCalls().write = [](int, const void*, std::size_t) -> ssize_t {
           ++writes;
           errno = ENOSPC;
           return -1;
         };
       },
       [] { platform::resetFileCalls(); }, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh;
    fresh.write("ROSTER.CHR", original);
    screen::TextScreen error{}, after{};
    bool modified = false;
    ScriptedBackend backend;
    backend.esc().call(c.fault);
    changeAndSave(backend, 60);
    backend.call([&] { error = liveScreen(); }).ch(' ').call([&] {
      after = liveScreen();
      modified = roster::roster().modified;
      EXPECT_EQ(fresh.read("ROSTER.CHR"), original);
      EXPECT_FALSE(fs::is_regular_file("ROSTER.CHR~"));
    });
    backend.call(c.mend).scan(scan::f2).scan(scan::altX);
    EXPECT_EQ(runWith({"-b"}, backend).status, 0);
    const std::string message =
        std::string(" Can't make the backup ROSTER.CHR~: ") + c.reason + ".";
    const int x1 = (80 - int(message.size())) / 2 - 1;
    EXPECT_EQ(rowText(error, 12, x1 + 1, x1 + int(message.size())), message);
    EXPECT_EQ(rowText(error, 25, 1, 14), " Press any key");
    EXPECT_TRUE(modified);
    EXPECT_EQ(charAt(after, 67, 3), '*');
    EXPECT_EQ(fresh.read("ROSTER.CHR"), withGold(60));
    EXPECT_EQ(fresh.read("ROSTER.CHR~"), original);
    for (const auto& name : fresh.entries()) EXPECT_EQ(name.find(".vantor"), std::string::npos);
  }
}

// A save that failed does not count: the backup comes with the first one that succeeds,
// from the file as it is on disk then.
TEST_F(Backup, AFailedSaveIsNotTheFirstSave) {
  ScriptedBackend backend;
  backend.esc().call([] { ::chmod("ROSTER.CHR", 0444); });
  changeAndSave(backend, 60);
  backend.ch(' ').call([&] {
    ::chmod("ROSTER.CHR", 0644);
    dir.write("ROSTER.CHR", withGold(51)); // the game, a moment later
    const struct timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    ::utimensat(AT_FDCWD, "ROSTER.CHR", later, 0);
  });
  backend.scan(scan::f2).ch('y').scan(scan::altX);
  EXPECT_EQ(runWith({"-b"}, backend).status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), withGold(60));
  EXPECT_EQ(dir.read("ROSTER.CHR~"), withGold(51));
}

// A roster no longer on disk has nothing to keep: it is written again, and no later save
// of the run backs up what the editor itself wrote.
TEST_F(Backup, NothingToKeepWhenTheRosterIsGone) {
  ScriptedBackend backend;
  backend.esc().call([] { fs::remove("ROSTER.CHR"); });
  changeAndSave(backend, 60);
  backend.ch('y');
  changeAndSave(backend, 70);
  backend.scan(scan::altX);
  EXPECT_EQ(runWith({"-b"}, backend).status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), withGold(70));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

// " Saving..." is on the terminal, not only in memory, when the first byte is written:
// the backup's, with -b.
TEST_F(Backup, SavingIsShownBeforeTheFirstWrite) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"-b"}}) {
    SCOPED_TRACE(args.empty() ? "plain" : "-b");
    TempDir fresh;
    fresh.write("ROSTER.CHR", original);
    static ScriptedBackend* watched;
    static std::vector<std::string> shownAtWrite;
    shownAtWrite.clear();
    ScriptedBackend backend;
    watched = &backend;
    backend.esc().call([] {
      platform::fileCalls().write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        shownAtWrite.push_back(rowText(watched->screen(), 25, 1, 11));
        return ::write(fd, data, size);
      };
    });
    changeAndSave(backend, 60);
    backend.scan(scan::altX);
    EXPECT_EQ(runWith(args, backend).status, 0);
    ASSERT_EQ(shownAtWrite.size(), args.empty() ? 1u : 2u);
    for (const std::string& row : shownAtWrite) EXPECT_EQ(row, " Saving... ");
  }
}

} // namespace
