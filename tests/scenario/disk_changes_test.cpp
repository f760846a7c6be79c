// A roster changed or removed on disk while the editor has it open: when the question
// comes before a save, what it looks like, and what each answer does to the file, the
// marker and the loop, from F2 and from the quit question.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

namespace fs = std::filesystem;
using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

constexpr int markerColumn = 67;
const std::string changedText = " ROSTER.CHR changed on disk since it was read. Overwrite? (Y/N)";
const std::string removedText = " ROSTER.CHR is no longer on disk. Write it again? (Y/N)";
const std::string questionStatus = " Press Y to overwrite, N or Esc to keep the file on disk";

samples::Bytes ours() { return samples::rosterFile({CharacterBuilder("Ann").gold(99).build()}); }
samples::Bytes loaded() { return samples::rosterFile({CharacterBuilder("Ann").gold(50).build()}); }
samples::Bytes theirs() { return samples::rosterFile({CharacterBuilder("Ann").gold(51).build()}); }

std::string bytesOnDisk(const std::string& path) {
  if (!fs::exists(path)) return "missing";
  std::ifstream in(path, std::ios::binary);
  const samples::Bytes now(std::istreambuf_iterator<char>(in), {});
  if (now == ours()) return "ours";
  if (now == loaded()) return "loaded";
  if (now == theirs()) return "theirs";
  return "other";
}

void setTime(const std::string& path, long seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another process at work on the roster: each leaves it other than the editor left it,
// or not.
struct Fault {
  const char* what;
  std::function<void()> act;
  const char* question; // "changed", "removed" or "" for none
};

platform::FileIdentity (*realIdentity)(const std::string&) = nullptr;

const std::vector<Fault>& faults() {
  static const std::vector<Fault> all = {
      {"nothing", [] {}, ""},
      {"permission bits only", [] { ::chmod("ROSTER.CHR", 0640); }, ""},
      // Into the same file, as the game's DOS does, a moment later.
      {"rewritten by the game",
       [] {
         struct stat st {};
         ::stat("ROSTER.CHR", &st);
         samples::writeFile("ROSTER.CHR", theirs());
         setTime("ROSTER.CHR", st.st_mtim.tv_sec + 2, st.st_mtim.tv_nsec);
       },
       "changed"},
      {"grown by the game, in the same moment",
       [] {
         struct stat st {};
         ::stat("ROSTER.CHR", &st);
         auto bigger = theirs();
         bigger.resize(bigger.size() + 94);
         samples::writeFile("ROSTER.CHR", bigger);
         setTime("ROSTER.CHR", st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
       },
       "changed"},
      {"new time, to the nanosecond",
       [] {
         struct stat st {};
         ::stat("ROSTER.CHR", &st);
         setTime("ROSTER.CHR", st.st_mtim.tv_sec, (st.st_mtim.tv_nsec + 1) % 1000000000);
       },
       "changed"},
      {"same bytes, another file",
       [] {
         samples::writeFile("NEW", loaded());
         struct stat st {};
         ::stat("ROSTER.CHR", &st);
         setTime("NEW", st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
         fs::rename("NEW", "ROSTER.CHR");
       },
       "changed"},
      {"removed", [] { fs::remove("ROSTER.CHR"); }, "removed"},
      {"renamed away", [] { fs::rename("ROSTER.CHR", "OLD.CHR"); }, "removed"},
      // The seam: a file the system describes with one nanosecond more.
      {"seam: a nanosecond later",
       [] {
         realIdentity = platform::fileServices().fileIdentity;
         platform::fileServices().fileIdentity = [](const std::string& path) {
           platform::FileIdentity id = realIdentity(path);
           id.nanoseconds += 1;
           return id;
         };
       },
       "changed"},
      {"seam: another device",
       [] {
         realIdentity = platform::fileServices().fileIdentity;
         platform::fileServices().fileIdentity = [](const std::string& path) {
           platform::FileIdentity id = realIdentity(path);
           id.device += 1;
           return id;
         };
       },
       "changed"},
      // The system cannot say: the save goes ahead and tells why if it fails.
      {"seam: cannot tell",
       [] {
         platform::fileServices().fileIdentity = [](const std::string&) {
           return platform::FileIdentity{};
         };
       },
       ""},
      // cp -p, rsync -t --inplace, touch -r: new bytes of the same size, the old time put
      // back; only the change time, which no program can set, still tells.
      {"rewritten with its old time put back",
       [] {
         // The change time moves in the kernel's coarse ticks: one must pass.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         struct stat st {};
         ::stat("ROSTER.CHR", &st);
         samples::writeFile("ROSTER.CHR", theirs());
         setTime("ROSTER.CHR", st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
       },
       "changed"},
  };
  return all;
}

struct Outcome {
  screen::TextScreen asked{}, after{};
  int status = -1;
  bool exhausted = false;
  bool modified = false;
  std::string disk;
};

class DiskChanges : public ::testing::Test {
protected:
  void SetUp() override { samples::writeFile("ROSTER.CHR", loaded()); }
  void TearDown() override { platform::resetFileServices(); }
  // Gold 99 for Ann, the fault, then `save` (F2, or Alt-X and Y), the question (if any)
  // answered with `answer`, and a look at the main loop afterwards.
  Outcome run(const Fault& fault, char answer, bool fromQuit = false) {
    Outcome o;
    ScriptedBackend backend;
    backend.esc().ch('v').ch('g').text("99").enter().esc().call(fault.act);
    if (fromQuit)
      backend.scan(scan::altX).ch('y');
    else
      backend.scan(scan::f2);
    backend.call([&] { o.asked = liveScreen(); });
    if (*fault.question) backend.ch(answer);
    backend.call([&] {
      o.after = liveScreen();
      o.modified = roster::roster().modified;
    });
    const auto result = testsupport::runProgram(backend);
    platform::resetFileServices();
    o.status = result.status;
    o.exhausted = result.exhausted;
    o.disk = bytesOnDisk("ROSTER.CHR");
    return o;
  }
  TempDir dir;
};

std::string padded(const std::string& s, std::size_t n) {
  return s + std::string(n - s.size(), ' ');
}

TEST_F(DiskChanges, TheQuestionComesOnlyWhenTheFileIsNotTheOneLeft) {
  for (const Fault& f : faults()) {
    SCOPED_TRACE(f.what);
    TempDir fresh;
    samples::writeFile("ROSTER.CHR", loaded());
    const Outcome o = run(f, 'n');
    const std::string question = std::string(f.question) == "changed"   ? changedText
                                 : std::string(f.question) == "removed" ? removedText
                                                                        : "";
    if (question.empty()) {
      EXPECT_EQ(rowText(o.asked, 25, 1, 10), " F2-Save  ");
      EXPECT_EQ(o.disk, "ours");
      EXPECT_FALSE(o.modified);
    } else {
      EXPECT_EQ(rowText(o.asked, 6, 8, 7 + int(question.size())), question);
      EXPECT_EQ(rowText(o.asked, 25), padded(questionStatus, 80));
      EXPECT_TRUE(o.modified); // N: nothing saved, the marker stays
      EXPECT_EQ(charAt(o.after, markerColumn, 3), '*');
      EXPECT_NE(o.disk, "ours");
    }
  }
}

TEST_F(DiskChanges, TheBoxIsLaidOutAsTheVerifyBox) {
  for (const Fault& f : {faults()[2], faults()[6]}) {
    SCOPED_TRACE(f.what);
    const Outcome o = run(f, 27);
    const std::string text = f.question == std::string("changed") ? changedText : removedText;
    const int right = int(text.size()) + 9; // the Verify box's rule: its text and a blank
    const auto& s = o.asked;
    EXPECT_EQ(charAt(s, 7, 5), 0xDA);
    EXPECT_EQ(charAt(s, right, 5), 0xBF);
    EXPECT_EQ(charAt(s, 7, 7), 0xC0);
    EXPECT_EQ(charAt(s, right, 7), 0xD9);
    const int titleAt = 7 + 1 + (right - 7 - 1 - 6) / 2;
    EXPECT_EQ(rowText(s, 5, titleAt, titleAt + 5), "Verify");
    EXPECT_EQ(attrAt(s, 7, 5), 0x7F);
    EXPECT_EQ(attrAt(s, titleAt, 5), 0x7F);
    EXPECT_EQ(attrAt(s, 7, 6), 0x7F);
    EXPECT_EQ(attrAt(s, 8, 6), 0x70);
    EXPECT_EQ(attrAt(s, right - 1, 6), 0x70);
    EXPECT_EQ(charAt(s, right - 1, 6), ' ');
    EXPECT_EQ(attrAt(s, right + 1, 6), 0x08); // the shadow, one column wide
    EXPECT_EQ(attrAt(s, right + 1, 8), 0x08);
    EXPECT_NE(attrAt(s, right + 2, 6), 0x08);
    // The keys in red; the menu letters black while the box is open, red after it.
    const std::string status = questionStatus;
    for (const char* key : {"Y", "N", "Esc"}) {
      const int at = int(status.find(std::string(" ") + key + " ")) + 2;
      EXPECT_EQ(attrAt(s, at, 25), 0x74) << key;
    }
    EXPECT_EQ(attrAt(s, 3, 25), 0x70);
    EXPECT_EQ(attrAt(s, 5, 1), 0x70);
    EXPECT_EQ(attrAt(o.after, 5, 1), 0x74);
    EXPECT_EQ(rowText(o.after, 25, 1, 10), " F2-Save  ");
    EXPECT_EQ(charAt(o.after, 7, 5), ' '); // the work area under the box is back
    EXPECT_EQ(attrAt(o.after, 7, 5), 0x10);
    EXPECT_EQ(screen::windowDepth(), 1u);
  }
}

TEST_F(DiskChanges, AnswersToTheQuestion) {
  struct Case {
    std::size_t fault;
    char answer;
    bool fromQuit;
    const char* disk;
    bool modified;
    bool ended;
  };
  const std::vector<Case> cases = {
      {2, 'y', false, "ours", false, false},  {2, 'Y', false, "ours", false, false},
      {2, 'n', false, "theirs", true, false}, {2, 27, false, "theirs", true, false},
      {6, 'y', false, "ours", false, false},  {6, 'N', false, "missing", true, false},
      {6, 27, false, "missing", true, false}, {2, 'y', true, "ours", false, true},
      {2, 'n', true, "theirs", true, false},  {2, 27, true, "theirs", true, false},
      {6, 'y', true, "ours", false, true},    {6, 'n', true, "missing", true, false},
  };
  for (const Case& c : cases) {
    const Fault& f = faults()[c.fault];
    SCOPED_TRACE(std::string(f.what) + " " + (c.fromQuit ? "quit " : "F2 ") + c.answer);
    TempDir fresh;
    samples::writeFile("ROSTER.CHR", loaded());
    const Outcome o = run(f, c.answer, c.fromQuit);
    EXPECT_EQ(o.disk, c.disk);
    EXPECT_EQ(o.modified, c.modified);
    // Ended: the program quit; otherwise the script ran out in the main loop.
    EXPECT_EQ(o.exhausted, !c.ended);
    if (c.ended) { EXPECT_EQ(o.status, 0); }
    EXPECT_EQ(charAt(o.after, markerColumn, 3), c.modified ? '*' : ' ');
    EXPECT_EQ(fresh.entries().size(), c.disk == std::string("missing") ? 0u : 1u);
  }
}

// After Y the file the save left is the one remembered: the next save asks nothing.
TEST_F(DiskChanges, TheSavedFileIsRememberedAfterYes) {
  screen::TextScreen second{};
  ScriptedBackend backend;
  backend.esc().ch('v').ch('g').text("99").enter().esc();
  backend.call([] { faults()[2].act(); });
  backend.scan(scan::f2).ch('y').ch('v').ch('g').text("98").enter().esc().scan(scan::f2);
  backend.call([&] { second = liveScreen(); });
  backend.scan(scan::altX);
  const auto result = testsupport::runProgram(backend);
  EXPECT_FALSE(result.exhausted);
  EXPECT_EQ(rowText(second, 25, 1, 10), " F2-Save  ");
  EXPECT_EQ(dir.read("ROSTER.CHR"),
            samples::rosterFile({CharacterBuilder("Ann").gold(98).build()}));
}

// Written again with the permission bits it had when it was read, through a temporary
// file and a rename: nothing else is left in the directory.
TEST_F(DiskChanges, ARemovedRosterComesBackWithItsPermissions) {
  for (mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0600)}) {
    SCOPED_TRACE(mode);
    TempDir fresh;
    samples::writeFile("ROSTER.CHR", loaded());
    ::chmod("ROSTER.CHR", mode);
    const Outcome o = run(faults()[6], 'y');
    EXPECT_EQ(o.disk, "ours");
    struct stat st {};
    ASSERT_EQ(::stat("ROSTER.CHR", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(fresh.entries(), std::vector<std::string>{"ROSTER.CHR"});
  }
}

// A link whose file went: the file is written again where the link leads, and the link
// stays a link.
TEST_F(DiskChanges, ARemovedLinkTargetIsWrittenAgainBehindTheLink) {
  fs::remove("ROSTER.CHR");
  fs::create_directory("data");
  samples::writeFile("data/real.chr", loaded());
  ::chmod("data/real.chr", 0640);
  fs::create_symlink("data/real.chr", "ROSTER.CHR");
  const Outcome o =
      run({"link's target removed", [] { fs::remove("data/real.chr"); }, "removed"}, 'y');
  EXPECT_EQ(rowText(o.asked, 6, 8, 7 + int(removedText.size())), removedText);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("ROSTER.CHR")));
  EXPECT_EQ(bytesOnDisk("data/real.chr"), "ours");
  EXPECT_EQ(fs::status("data/real.chr").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Swapped for something that is no regular file: Y to the question, and the save still
// refuses, naming the reason; the node is left as it is.
TEST_F(DiskChanges, NoRegularFileIsEverReplaced) {
  const std::vector<Fault> swaps = {
      {"a pipe",
       [] {
         fs::remove("ROSTER.CHR");
         ::mkfifo("ROSTER.CHR", 0666);
       },
       "changed"},
      {"a link to a pipe",
       [] {
         fs::remove("ROSTER.CHR");
         ::mkfifo("PIPE", 0666);
         fs::create_symlink("PIPE", "ROSTER.CHR");
       },
       "changed"},
      {"a link to a directory",
       [] {
         fs::remove("ROSTER.CHR");
         fs::create_directory("DIR");
         fs::create_symlink("DIR", "ROSTER.CHR");
       },
       "changed"},
      {"a link to /dev/null",
       [] {
         fs::remove("ROSTER.CHR");
         fs::create_symlink("/dev/null", "ROSTER.CHR");
       },
       "changed"},
  };
  for (const Fault& f : swaps) {
    SCOPED_TRACE(f.what);
    TempDir fresh;
    samples::writeFile("ROSTER.CHR", loaded());
    screen::TextScreen error{};
    ScriptedBackend backend;
    backend.esc().ch('v').ch('g').text("99").enter().esc().call(f.act);
    backend.scan(scan::f2).ch('y').call([&] { error = liveScreen(); });
    const auto result = testsupport::runProgram(backend);
    const std::string message = " Can't save ROSTER.CHR: not a regular file.";
    const int x1 = (80 - int(message.size())) / 2 - 1;
    EXPECT_EQ(rowText(error, 12, x1 + 1, x1 + int(message.size())), message);
    EXPECT_TRUE(result.exhausted);
    EXPECT_TRUE(roster::roster().modified);
    struct stat st {};
    EXPECT_EQ(::stat("ROSTER.CHR", &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    EXPECT_TRUE(fs::exists("/dev/null") && !fs::is_regular_file("/dev/null"));
    EXPECT_LE(fresh.entries().size(), 3u); // the node, its target: no temporary file
    for (const auto& name : fresh.entries()) EXPECT_EQ(name.find(".vantor"), std::string::npos);
  }
}

// A long name gives up its first characters to "...", so the box with its shadow still
// ends by column 80 and the question is whole.
TEST_F(DiskChanges, ALongNameKeepsTheBoxOnTheScreen) {
  const std::string name = std::string(30, 'q') + ".chr";
  samples::writeFile(name, loaded());
  screen::TextScreen asked{};
  ScriptedBackend backend;
  backend.esc().ch('r').call([&] { fs::remove(name); });
  backend.scan(scan::f2).call([&] { asked = liveScreen(); }).esc();
  testsupport::runProgram(backend, {name});
  const std::string text =
      " ..." + std::string(18, 'Q') + ".CHR is no longer on disk. Write it again? (Y/N)";
  ASSERT_EQ(text.size(), 70u); // the widest that fits
  EXPECT_EQ(rowText(asked, 6, 8, 7 + int(text.size())), text);
  EXPECT_EQ(charAt(asked, 79, 5), 0xBF); // the box's corner after the text and a blank
  EXPECT_EQ(attrAt(asked, 80, 6), 0x08); // its shadow in the last column
}

// Which parts of a file's description tell it from another: all but the permission bits.
TEST(FileIdentity, EveryFieldButThePermissionsCounts) {
  platform::FileIdentity base;
  base.known = base.present = true;
  base.device = 3, base.inode = 7, base.size = 188, base.seconds = 1000, base.nanoseconds = 5;
  base.mode = 0644;
  struct Case {
    const char* what;
    void (*change)(platform::FileIdentity&);
    bool same;
  };
  const std::vector<Case> cases = {
      {"itself", [](platform::FileIdentity&) {}, true},
      {"mode", [](platform::FileIdentity& id) { id.mode = 0600; }, true},
      {"device", [](platform::FileIdentity& id) { ++id.device; }, false},
      {"inode", [](platform::FileIdentity& id) { ++id.inode; }, false},
      {"size", [](platform::FileIdentity& id) { ++id.size; }, false},
      {"seconds", [](platform::FileIdentity& id) { ++id.seconds; }, false},
      {"nanoseconds", [](platform::FileIdentity& id) { ++id.nanoseconds; }, false},
      {"change time", [](platform::FileIdentity& id) { ++id.ctimeSeconds; }, false},
      {"change time's nanoseconds", [](platform::FileIdentity& id) { ++id.ctimeNanoseconds; },
       false},
      {"change time with the mode (a chmod)",
       [](platform::FileIdentity& id) {
         ++id.ctimeNanoseconds;
         id.mode = 0600;
       },
       true},
      {"gone", [](platform::FileIdentity& id) { id.present = false; }, false},
      {"unknown", [](platform::FileIdentity& id) { id.known = false; }, false},
  };
  for (const Case& c : cases) {
    platform::FileIdentity other = base;
    c.change(other);
    EXPECT_EQ(platform::sameFile(base, other), c.same) << c.what;
    EXPECT_EQ(platform::sameFile(other, base), c.same) << c.what;
  }
}

TEST(FileIdentity, OfARealFile) {
  TempDir dir;
  samples::writeFile("A", loaded());
  ::chmod("A", 0640);
  const struct timespec times[2] = {{1234567890, 987654321}, {1234567890, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "A", times, 0), 0);
  fs::create_symlink("A", "L");
  struct stat st {};
  ASSERT_EQ(::stat("A", &st), 0);
  for (const char* name : {"A", "L"}) {
    const platform::FileIdentity id = platform::fileIdentity(name);
    EXPECT_TRUE(id.known && id.present) << name;
    EXPECT_EQ(id.inode, uint64_t(st.st_ino)) << name;
    EXPECT_EQ(id.device, uint64_t(st.st_dev)) << name;
    EXPECT_EQ(id.size, loaded().size()) << name;
    EXPECT_EQ(id.seconds, 1234567890) << name;
    EXPECT_EQ(id.nanoseconds, 987654321) << name;
    EXPECT_EQ(id.mode, 0640u) << name;
    EXPECT_EQ(id.ctimeSeconds, int64_t(st.st_ctim.tv_sec)) << name;
    EXPECT_EQ(id.ctimeNanoseconds, int64_t(st.st_ctim.tv_nsec)) << name;
  }
  fs::remove("A");
  for (const char* name : {"A", "L", "no/such/dir"}) {
    const platform::FileIdentity id = platform::fileIdentity(name);
    EXPECT_TRUE(id.known) << name;
    EXPECT_FALSE(id.present) << name;
  }
}

} // namespace
