// Saves cut short or raced, through the whole program: a signal or SIGKILL between the
// write into the file itself and its truncation, a failed write whose old bytes cannot go
// back, another program writing the roster while the save is under way, and what the
// next start offers for the recovery copy such a save leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "child_process.h"
#include "cli/command_line.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen_text.h"

namespace fs = std::filesystem;
using samples::CharacterBuilder;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

constexpr uint8_t altX = screen::scan::altX, f2 = screen::scan::f2;
const std::string recovery = "ROSTER.CHR.vantor-recovery";

// Three records, one empty: the save writes two records, so a file left untruncated
// shows the old bytes after the new ones. Whole records only, so that no save asks
// before cutting.
samples::Bytes original() {
  return samples::rosterFile({CharacterBuilder("Ann").hitPoints(3, 30).build(),
                              samples::emptyRecord(), CharacterBuilder("Bo").build()});
}
constexpr std::size_t savedSize = 2 * 94;

// What another program writes: one record, so that no clock is needed to tell it.
samples::Bytes theirs() { return samples::rosterFile({CharacterBuilder("Cy").build()}); }

void writeHardLinkedRoster() {
  samples::writeFile("ROSTER.CHR", original());
  fs::create_hard_link("ROSTER.CHR", "OTHER.CHR");
}

int sentSignal = 0;
int truncateAfterSignal(int fd, int64_t size) {
  ::raise(sentSignal);
  return ::ftruncate(fd, off_t(size));
}

// Restore (so there are changes), F2 with `install` swapped in, and out without saving.
std::string saveInChild(int sig) {
  const auto child = testsupport::runInChild([sig]() -> std::string {
    sentSignal = sig;
    ScriptedBackend backend;
    backend.esc().ch('r').call([] { platform::fileCalls().truncate = truncateAfterSignal; });
    backend.scan(f2).scan(altX).ch('n');
    testsupport::runProgram(backend);
    return "ended without the signal";
  });
  EXPECT_FALSE(child.exited) << child.output;
  EXPECT_EQ(child.signal, sig);
  return child.output;
}

TEST(SaveRaces, AnEndingSignalDuringAWriteInPlaceWaitsUntilItIsWhole) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    writeHardLinkedRoster();
    saveInChild(sig);
    EXPECT_EQ(dir.read("ROSTER.CHR").size(), savedSize);
    EXPECT_EQ(dir.read("OTHER.CHR"), dir.read("ROSTER.CHR"));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"OTHER.CHR", "ROSTER.CHR"}));
  }
}

// SIGKILL cannot be held off: the file is torn, but its old bytes are beside it, and the
// next start asks what to do with them.
TEST(SaveRaces, AKillDuringAWriteInPlaceLeavesARecoveryCopyTheNextStartOffers) {
  const std::string questionStatus =
      " Press R to restore, D to delete the copy, K or Esc to keep both";
  const struct {
    char answer;
    bool restored;
    bool copyKept;
  } cases[] = {{'r', true, false}, {'R', true, false}, {'d', false, false},
               {'k', false, true}, {27, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    writeHardLinkedRoster();
    saveInChild(SIGKILL);
    const auto torn = dir.read("ROSTER.CHR");
    ASSERT_EQ(torn.size(), original().size()); // new records, then the old tail
    ASSERT_NE(torn, original());
    ASSERT_EQ(dir.read(recovery), original());

    screen::TextScreen asked{};
    ScriptedBackend backend;
    backend.call([&] { asked = testsupport::liveScreen(); }).ch(c.answer).esc().scan(altX);
    EXPECT_EQ(testsupport::runProgram(backend).status, 0);
    const auto shows = [&asked](int row, const std::string& text) {
      return rowText(asked, row).find(text) != std::string::npos;
    };
    EXPECT_TRUE(shows(5, "Verify"));
    EXPECT_TRUE(shows(6, "\xB3 A save of ROSTER.CHR did not finish; it may be damaged."));
    EXPECT_TRUE(shows(7, "\xB3 ROSTER.CHR.vantor-recovery holds it as it was."));
    EXPECT_TRUE(shows(8, "\xB3 Restore it from there? (R restores, D deletes the copy, K keeps both)"));
    EXPECT_EQ(rowText(asked, 25, 1, int(questionStatus.size())), questionStatus);
    EXPECT_EQ(dir.read("ROSTER.CHR"), c.restored ? original() : torn);
    EXPECT_EQ(dir.read("OTHER.CHR"), dir.read("ROSTER.CHR")); // still one file
    EXPECT_EQ(dir.exists(recovery), c.copyKept);
    EXPECT_FALSE(roster::roster().modified);
  }
}

// The next start names the changes a hang-up kept; the notice says any key closes it, and
// any key or click does, before the title screen follows.
TEST(SaveRaces, TheNoticeOfKeptChangesClosesOnAnyKeyOrClick) {
  const std::string notice = "ROSTER.CHR.save exists: the unsaved changes of an earlier run";
  const struct {
    const char* what;
    std::function<void(ScriptedBackend&)> close;
  } cases[] = {{"a letter", [](ScriptedBackend& b) { b.ch('x'); }},
               {"a blank", [](ScriptedBackend& b) { b.ch(' '); }},
               {"an extended key", [](ScriptedBackend& b) { b.scan(screen::scan::f10); }},
               {"Esc", [](ScriptedBackend& b) { b.esc(); }},
               {"a click", [](ScriptedBackend& b) { b.click(40, 20); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    samples::writeFile("ROSTER.CHR", original());
    samples::writeFile("ROSTER.CHR.save", original());
    screen::TextScreen asked{}, after{};
    ScriptedBackend backend;
    backend.call([&] { asked = testsupport::liveScreen(); });
    c.close(backend);
    backend.call([&] { after = testsupport::liveScreen(); }).esc().scan(altX);
    const auto shows = [](const screen::TextScreen& screen, const std::string& text) {
      for (int row = 1; row <= 25; ++row)
        if (rowText(screen, row).find(text) != std::string::npos) return true;
      return false;
    };
    const auto result = testsupport::runProgram(backend);
    EXPECT_FALSE(result.exhausted);
    EXPECT_TRUE(shows(asked, notice));
    EXPECT_TRUE(shows(asked, " Press any key"));
    EXPECT_FALSE(shows(after, notice));
  }
}

int goodWrites = 0;
ssize_t fullAfterSomeWrites(int fd, const void* data, std::size_t size) {
  if (goodWrites-- > 0) return ::write(fd, data, std::min<std::size_t>(size, 50));
  errno = ENOSPC;
  return -1;
}

// The write into the file fails after its first bytes, and so does putting the old bytes
// back: the user learns the file may be damaged, where its old bytes are, and that the
// edits are still held; a later F2 that succeeds takes the copy away.
TEST(SaveRaces, AFailedWriteThatCannotPutTheOldBytesBackSaysSo) {
  TempDir dir;
  writeHardLinkedRoster();
  std::vector<std::string> boxes;
  bool modifiedAfter = false;
  int markerAfter = 0;
  std::vector<uint8_t> copyAfter;
  ScriptedBackend backend;
  backend.esc().ch('r').call([] {
    goodWrites = 1;
    platform::fileCalls().write = fullAfterSomeWrites;
  });
  backend.scan(f2);
  for (int i = 0; i < 3; ++i)
    backend.call([&] { boxes.push_back(rowText(testsupport::liveScreen(), 12)); }).ch(' ');
  backend.call([&] {
    modifiedAfter = roster::roster().modified;
    markerAfter = testsupport::charAt(testsupport::liveScreen(), 67, 3);
    copyAfter = dir.read(recovery);
    platform::resetFileCalls();
  });
  backend.scan(f2).scan(altX);
  EXPECT_EQ(testsupport::runProgram(backend).status, 0);
  ASSERT_EQ(boxes.size(), 3u);
  const auto inBox = [](const std::string& row, const std::string& text) {
    return row.find("\xBA" + text + " \xBA") != std::string::npos;
  };
  EXPECT_TRUE(inBox(boxes[0], " Can't save ROSTER.CHR: No space left on device.")) << boxes[0];
  EXPECT_TRUE(inBox(boxes[1], " ROSTER.CHR on disk may be damaged now; the changes are kept."))
      << boxes[1];
  EXPECT_TRUE(inBox(boxes[2], " Its bytes before the save are in ROSTER.CHR.vantor-recovery."))
      << boxes[2];
  EXPECT_TRUE(modifiedAfter);
  EXPECT_EQ(markerAfter, '*');
  EXPECT_EQ(copyAfter, original());
  // The second F2 went through.
  EXPECT_FALSE(roster::roster().modified);
  EXPECT_EQ(dir.read("ROSTER.CHR").size(), savedSize);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"OTHER.CHR", "ROSTER.CHR"}));
}

// Another program writes the roster (into the file, as the game does) at a step of the
// save: while the new copy is flushed, the last look before the rename sees it and the
// save stops; at the rename itself, too late to stop, its version is kept as NAME~.
void theyWrite() { samples::writeFile("ROSTER.CHR", theirs()); }
int syncWhileTheyWrite(int fd) {
  theyWrite();
  return ::fsync(fd);
}
int renameWhileTheyWrite(const char* from, const char* to) {
  theyWrite();
  platform::resetFileCalls(); // once: the renames that follow are the editor's own
  return ::rename(from, to);
}

TEST(SaveRaces, AnotherProgramsWriteDuringTheSaveIsNotLost) {
  {
    SCOPED_TRACE("while the copy is flushed");
    TempDir dir;
    samples::writeFile("ROSTER.CHR", original());
    std::string box, question;
    int marker = 0;
    ScriptedBackend backend;
    backend.esc().ch('r').call([] { platform::fileCalls().sync = syncWhileTheyWrite; });
    backend.scan(f2).call([&] {
      box = rowText(testsupport::liveScreen(), 12);
      platform::resetFileCalls();
    });
    backend.ch(' ').call([&] { marker = testsupport::charAt(testsupport::liveScreen(), 67, 3); });
    backend.scan(f2).call([&] { question = rowText(testsupport::liveScreen(), 6); });
    backend.ch('n').scan(altX).ch('n');
    EXPECT_EQ(testsupport::runProgram(backend).status, 0);
    EXPECT_NE(box.find(" Can't save ROSTER.CHR: another program changed it during the save."),
              std::string::npos)
        << box;
    EXPECT_EQ(marker, '*');
    EXPECT_NE(question.find(" ROSTER.CHR changed on disk since it was read. Overwrite? (Y/N)"),
              std::string::npos)
        << question;
    EXPECT_EQ(dir.read("ROSTER.CHR"), theirs());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
  }
  {
    SCOPED_TRACE("at the rename");
    TempDir dir;
    samples::writeFile("ROSTER.CHR", original());
    std::string box;
    ScriptedBackend backend;
    backend.esc().ch('r').call([] { platform::fileCalls().rename = renameWhileTheyWrite; });
    backend.scan(f2).call([&] { box = rowText(testsupport::liveScreen(), 12); }).ch(' ');
    backend.scan(altX);
    EXPECT_EQ(testsupport::runProgram(backend).status, 0);
    platform::resetFileCalls();
    EXPECT_NE(box.find(" Another program wrote it meanwhile; that version is now ROSTER.CHR~."),
              std::string::npos)
        << box;
    EXPECT_EQ(dir.read("ROSTER.CHR").size(), savedSize);
    EXPECT_EQ(dir.read("ROSTER.CHR~"), theirs());
    EXPECT_FALSE(roster::roster().modified);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"ROSTER.CHR", "ROSTER.CHR~"}));
  }
}

int syncThenSignal(int fd) {
  ::raise(sentSignal);
  return ::fsync(fd);
}

// --import ended by a signal while its copy is flushed: neither the temporary file nor a
// roster it was making is left, and it ends by that signal.
TEST(SaveRaces, ImportEndedBySignalLeavesNothingBehind) {
  TempDir dir;
  samples::writeFile("A.CHR", original());
  std::ostringstream document;
  {
    ScriptedBackend backend;
    std::istringstream none;
    std::ostringstream errors;
    testsupport::resetAll();
    const std::vector<std::string> args = {"--export", "A.CHR"};
    ASSERT_EQ(cli::runCommandLine(args, backend, none, document, errors), 0);
  }
  for (const char* roster : {"A.CHR", "NEW.CHR"}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(roster) + " " + std::to_string(sig));
      const std::string text = document.str();
      const auto child = testsupport::runInChild([&]() -> std::string {
        testsupport::resetAll();
        sentSignal = sig;
        platform::fileCalls().sync = syncThenSignal;
        ScriptedBackend backend;
        std::istringstream in(text);
        std::ostringstream out, errors;
        const std::vector<std::string> args = {"--import", "-", roster};
        cli::runCommandLine(args, backend, in, out, errors);
        return "ended without the signal: " + errors.str();
      });
      EXPECT_EQ(child.signal, sig) << child.output;
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"A.CHR"});
      EXPECT_EQ(dir.read("A.CHR"), original());
    }
  }
}

} // namespace
