// Saves that fail, through the whole program: each fault must leave the old file byte
// for byte, no temporary file, the error box with the system's reason, the "*" and the
// unsaved-changes flag. Faults the machine can make for real are made for real (in a
// child process where they must not reach the test runner); the rest go through the
// file layer's seam.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "child_process.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen_text.h"

namespace fs = std::filesystem;
using samples::CharacterBuilder;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

constexpr uint8_t altX = screen::scan::altX, f2 = screen::scan::f2;

// A roster whose save would change it (the empty slot goes), so a save that wrongly went
// through shows in the bytes. Whole records only, so that no save asks before cutting.
samples::Bytes originalBytes() {
  return samples::rosterFile({CharacterBuilder("Ann").hitPoints(3, 30).build(),
                              samples::emptyRecord(), CharacterBuilder("Bo").build()});
}

void writeRoster() { samples::writeFile("ROSTER.CHR", originalBytes()); }

std::set<std::string> tree() {
  std::set<std::string> names;
  for (auto& e : fs::recursive_directory_iterator("."))
    names.insert(e.path().lexically_relative(".").string());
  return names;
}

std::string fileState(const std::string& path) {
  if (!fs::exists(path)) return "missing";
  std::ifstream in(path, std::ios::binary);
  const samples::Bytes now(std::istreambuf_iterator<char>(in), {});
  return now == originalBytes() ? "intact" : "changed";
}

struct Outcome {
  int status = -1;
  std::string row12;      // the row of the error box's message
  std::string statusLine; // row 25 while the box shows
  int marker = 0;         // the cell left of the file name after the box
  bool modified = false;
  std::string watched;    // "intact", "changed" or "missing"
  std::string strays;     // entries that appeared or went during the save
  long long size = -1;    // of the watched file afterwards
  long long inode = -1;   // of the watched file before the save, and afterwards
  long long inodeAfter = -1;
};

long long inodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_ino : -1;
}

std::string strays(const std::set<std::string>& before, const std::set<std::string>& after) {
  std::string text;
  for (const auto& n : after)
    if (!before.count(n)) text += "+" + n + " ";
  for (const auto& n : before)
    if (!after.count(n)) text += "-" + n + " ";
  return text;
}

// Restores (so there is something unsaved), lets `fault` act, presses F2 and looks at
// the screen while the error box shows and after a key has closed it.
Outcome saveUnderFault(const std::function<void()>& fault, const std::string& watched,
                       const std::vector<std::string>& args = {}) {
  Outcome o;
  std::set<std::string> before;
  screen::TextScreen errorShown{}, afterwards{};
  ScriptedBackend backend;
  backend.esc().ch('r').call([&] {
    fault();
    before = tree();
    o.inode = inodeOf(watched);
  });
  backend.scan(f2).call([&] { errorShown = testsupport::liveScreen(); }).ch(' ');
  backend.call([&] {
    afterwards = testsupport::liveScreen();
    o.modified = roster::roster().modified;
  });
  backend.scan(altX).ch('n');
  o.status = testsupport::runProgram(backend, args).status;
  platform::resetFileCalls();
  o.row12 = testsupport::rowText(errorShown, 12);
  o.statusLine = testsupport::rowText(errorShown, 25, 1, 14);
  o.marker = testsupport::charAt(afterwards, 77 - int(roster::shownFileName().size()), 3);
  o.watched = fileState(watched);
  o.strays = strays(before, tree());
  o.size = fs::exists(watched) ? (long long)fs::file_size(watched) : -1;
  o.inodeAfter = inodeOf(watched);
  return o;
}

std::string encode(const Outcome& o) {
  std::ostringstream out;
  out << o.status << '\n' << o.row12 << '\n' << o.statusLine << '\n' << o.marker << '\n'
      << o.modified << '\n' << o.watched << '\n' << o.strays << '\n' << o.size << '\n'
      << o.inode << '\n' << o.inodeAfter << '\n';
  return out.str();
}

Outcome decode(const std::string& text) {
  Outcome o;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  o.status = std::atoi(line.c_str());
  std::getline(in, o.row12);
  std::getline(in, o.statusLine);
  std::getline(in, line);
  o.marker = std::atoi(line.c_str());
  std::getline(in, line);
  o.modified = line == "1";
  std::getline(in, o.watched);
  std::getline(in, o.strays);
  for (long long* n : {&o.size, &o.inode, &o.inodeAfter}) {
    std::getline(in, line);
    *n = std::atoll(line.c_str());
  }
  return o;
}

void expectRefused(const Outcome& o, const std::string& reason, const std::string& watched) {
  const std::string message = " Can't save ROSTER.CHR: " + reason + ".";
  const std::size_t x1 = (80 - message.size()) / 2 - 1; // the box's left column
  ASSERT_EQ(o.row12.size(), 80u);
  EXPECT_EQ(o.row12.substr(x1, message.size()), message) << "row 12: " << o.row12;
  EXPECT_EQ(o.row12[x1 - 1], '\xBA'); // the box's double frame either side
  EXPECT_EQ(o.row12[x1 + message.size() + 1], '\xBA');
  EXPECT_EQ(o.statusLine, " Press any key");
  EXPECT_EQ(o.marker, '*');
  EXPECT_TRUE(o.modified);
  EXPECT_EQ(o.watched, watched);
  EXPECT_EQ(o.strays, "");
  EXPECT_EQ(o.status, 0);
}

// The save went into the file itself: the same inode, the two occupied records, no box,
// no temporary file left, the marker gone.
void expectWrittenInPlace(const Outcome& o) {
  EXPECT_EQ(o.row12, "\xBA" + std::string(78, ' ') + "\xBA") << "row 12: " << o.row12;
  EXPECT_EQ(o.watched, "changed");
  EXPECT_EQ(o.size, 2 * 94);
  EXPECT_NE(o.inode, -1);
  EXPECT_EQ(o.inodeAfter, o.inode);
  EXPECT_EQ(o.marker, ' ');
  EXPECT_FALSE(o.modified);
  EXPECT_EQ(o.strays, "");
  EXPECT_EQ(o.status, 0);
}

// Faults made through the seam: each call gives `faultError` once `goodCalls` are used.
int faultError = 0;
int goodCalls = 0;

int failingMakeTemp(char*) {
  errno = faultError;
  return -1;
}
ssize_t failingWrite(int fd, const void* data, std::size_t size) {
  if (goodCalls-- > 0) return ::write(fd, data, std::min<std::size_t>(size, 50));
  errno = faultError;
  return -1;
}
ssize_t stalledWrite(int, const void*, std::size_t) { return 0; }
// The directory refuses the temporary file, so the save goes into the roster itself.
int refusedByDirectory(char*) {
  errno = EACCES;
  return -1;
}
// One failure after goodCalls, then writes go through again: the old bytes can go back.
ssize_t failingOnceWrite(int fd, const void* data, std::size_t size) {
  if (goodCalls-- == 0) {
    errno = faultError;
    return -1;
  }
  return ::write(fd, data, std::min<std::size_t>(size, 50));
}
int failingOnceSync(int fd) {
  if (goodCalls-- == 0) {
    errno = faultError;
    return -1;
  }
  return ::fsync(fd);
}
int failingSync(int) {
  errno = faultError;
  return -1;
}
int failingClose(int fd) {
  ::close(fd);
  errno = faultError;
  return -1;
}
int failingRename(const char*, const char*) {
  errno = faultError;
  return -1;
}

struct SeamCase {
  const char* what;
  void (*install)(platform::FileCalls&);
  int error;
  int goodCalls;
  const char* reason;
};

TEST(SaveFaults, SeamFaultsKeepTheOldFileAndTheMarker) {
  const std::vector<SeamCase> cases = {
      {"directory not writable, then the file's own write fails",
       [](auto& c) {
         c.makeTemp = refusedByDirectory;
         c.write = failingOnceWrite;
       },
       ENOSPC, 1, "No space left on device"},
      {"directory not writable, then the file's own flush fails",
       [](auto& c) {
         c.makeTemp = refusedByDirectory;
         c.sync = failingOnceSync;
       },
       EIO, 0, "Input/output error"},
      {"read-only file system", [](auto& c) { c.makeTemp = failingMakeTemp; }, EROFS, 0,
       "Read-only file system"},
      {"disk full at once", [](auto& c) { c.write = failingWrite; }, ENOSPC, 0,
       "No space left on device"},
      {"disk full after a short write", [](auto& c) { c.write = failingWrite; }, ENOSPC, 2,
       "No space left on device"},
      {"file size limit", [](auto& c) { c.write = failingWrite; }, EFBIG, 1, "File too large"},
      {"write that makes no progress", [](auto& c) { c.write = stalledWrite; }, 0, 0,
       "Input/output error"},
      {"flush to disk fails", [](auto& c) { c.sync = failingSync; }, EIO, 0, "Input/output error"},
      {"quota noticed at close", [](auto& c) { c.close = failingClose; }, EDQUOT, 0,
       "Disk quota exceeded"},
      {"rename refused", [](auto& c) { c.rename = failingRename; }, EBUSY, 0,
       "Device or resource busy"},
      {"rename across devices", [](auto& c) { c.rename = failingRename; }, EXDEV, 0,
       "Invalid cross-device link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeRoster();
    const Outcome o = saveUnderFault(
        [&] {
          faultError = c.error;
          goodCalls = c.goodCalls;
          c.install(platform::fileCalls());
        },
        "ROSTER.CHR");
    expectRefused(o, c.reason, "intact");
  }
}

TEST(SaveFaults, LongNameGivesWayToTheReason) {
  TempDir dir;
  const std::string name = std::string(90, 'r') + ".chr";
  samples::writeFile(name, originalBytes());
  const Outcome o = saveUnderFault([&] { ::chmod(name.c_str(), 0444); }, name, {name});
  const std::string shown = " Can't save ..." + std::string(37, 'R') + ".CHR: Permission denied.";
  ASSERT_EQ(shown.size(), 76u); // the widest message the box holds
  EXPECT_EQ(o.row12.substr(1, 76), shown);
  EXPECT_EQ(o.marker, '*');
  EXPECT_TRUE(o.modified);
  EXPECT_EQ(o.watched, "intact");
}

TEST(SaveFaults, RosterChangedBehindTheEditorsBackIsNotWritten) {
  struct Case {
    const char* what;
    void (*prepare)();
    void (*fault)();
    const char* watched;
    const char* state;
    const char* reason;
  };
  // A roster removed meanwhile is asked about first (disk_changes_test); these are still
  // the file that was read, and the save itself refuses them.
  const std::vector<Case> cases = {
      {"made read-only", writeRoster, [] { ::chmod("ROSTER.CHR", 0444); }, "ROSTER.CHR",
       "intact", "Permission denied"},
      {"link's target made read-only",
       [] {
         fs::create_directory("data");
         samples::writeFile("data/real.chr", originalBytes());
         fs::create_symlink("data/real.chr", "ROSTER.CHR");
       },
       [] { ::chmod("data/real.chr", 0444); }, "data/real.chr", "intact", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare();
    expectRefused(saveUnderFault(c.fault, c.watched), c.reason, c.state);
  }
}

TEST(SaveFaults, InterruptedWritesAreRetried) {
  TempDir dir;
  writeRoster();
  static int interruptions;
  interruptions = 3;
  ScriptedBackend backend;
  backend.esc().ch('r').call([] {
    platform::fileCalls().write = [](int fd, const void* data, std::size_t size) -> ssize_t {
      if (interruptions-- > 0) {
        errno = EINTR;
        return -1;
      }
      return ::write(fd, data, size);
    };
  });
  backend.scan(f2).scan(altX);
  EXPECT_EQ(testsupport::runProgram(backend).status, 0);
  platform::resetFileCalls();
  EXPECT_LT(interruptions, 0); // all three interruptions given, then the writes went on
  EXPECT_FALSE(roster::roster().modified);
  EXPECT_EQ(dir.read("ROSTER.CHR").size(), 2u * 94);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

// Real faults, each in a child: `setup` makes the machine refuse, then the roster is
// saved under `fault`. A setup the machine does not allow skips the test.
Outcome inChild(std::string (*setup)(), const std::function<void()>& fault, bool& skipped,
                std::string& why) {
  const auto child = testsupport::runInChild([&]() -> std::string {
    const std::string refused = setup();
    if (!refused.empty()) return testsupport::skipMark + refused;
    return encode(saveUnderFault(fault, "ROSTER.CHR"));
  });
  skipped = testsupport::isSkip(child);
  why = child.output;
  EXPECT_TRUE(child.exited) << "ended by signal " << child.signal;
  if (child.output.rfind("exception", 0) == 0) ADD_FAILURE() << child.output;
  return decode(child.output);
}

// The save by an unprivileged user while the directory has `mode` (given back after):
// the roster is written in place. Skips the test where the user cannot be changed.
void expectWrittenInPlaceByNobodyUnder(mode_t mode) {
  ::chmod(".", mode);
  bool skipped = false;
  std::string why;
  const Outcome o = inChild(testsupport::becomeUnprivileged, [] {}, skipped, why);
  ::chmod(".", 0755);
  if (skipped) GTEST_SKIP() << why;
  expectWrittenInPlace(o);
}

TEST(SaveFaults, FileSizeLimitGivesAnErrorNotTheEndOfTheProgram) {
  TempDir dir;
  writeRoster();
  bool skipped = false;
  std::string why;
  const Outcome o = inChild([] { return std::string(); },
                            [] {
                              const rlimit small{100, 100}; // less than the two records
                              ::setrlimit(RLIMIT_FSIZE, &small);
                            },
                            skipped, why);
  expectRefused(o, "File too large", "intact");
}

TEST(SaveFaults, UnwritableDirectory) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
  writeRoster();
  if (::geteuid() == 0 && ::chown("ROSTER.CHR", 65534, 65534) != 0) GTEST_SKIP() << "chown";
  expectWrittenInPlaceByNobodyUnder(0555);
}

// /tmp's rule: in a sticky directory only a file's owner may rename over it, but anyone
// the permission bits let in may write it.
TEST(SaveFaults, StickyDirectoryOfAnotherOwner) {
  TempDir dir;
  writeRoster();
  ::chmod("ROSTER.CHR", 0666);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the directory another user's";
  expectWrittenInPlaceByNobodyUnder(01777);
}

TEST(SaveFaults, DirectoryRefusalsLeadIntoTheFileItself) {
  const std::vector<SeamCase> cases = {
      {"temporary file refused", [](auto& c) { c.makeTemp = failingMakeTemp; }, EACCES, 0, ""},
      {"temporary file not permitted", [](auto& c) { c.makeTemp = failingMakeTemp; }, EPERM, 0,
       ""},
      {"rename refused", [](auto& c) { c.rename = failingRename; }, EACCES, 0, ""},
      {"rename not permitted (sticky)", [](auto& c) { c.rename = failingRename; }, EPERM, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeRoster();
    const Outcome o = saveUnderFault(
        [&] {
          faultError = c.error;
          c.install(platform::fileCalls());
        },
        "ROSTER.CHR");
    expectWrittenInPlace(o);
  }
}

// Two names of one file stay one file: the save writes into it, and a failure puts the
// old bytes back under both names.
TEST(SaveFaults, HardLinkedRosterStaysOneFile) {
  {
    TempDir dir;
    writeRoster();
    fs::create_hard_link("ROSTER.CHR", "OTHER.CHR");
    const Outcome o = saveUnderFault([] {}, "ROSTER.CHR");
    EXPECT_EQ(o.strays, "");
    EXPECT_EQ(o.inodeAfter, o.inode);
    EXPECT_EQ(fs::hard_link_count("ROSTER.CHR"), 2u);
    EXPECT_EQ(dir.read("OTHER.CHR"), dir.read("ROSTER.CHR"));
    EXPECT_EQ(dir.read("OTHER.CHR").size(), 2u * 94);
    EXPECT_EQ(o.marker, ' ');
  }
  {
    TempDir dir;
    writeRoster();
    fs::create_hard_link("ROSTER.CHR", "OTHER.CHR");
    const Outcome o = saveUnderFault(
        [] {
          faultError = ENOSPC;
          goodCalls = 1;
          platform::fileCalls().write = failingOnceWrite;
        },
        "ROSTER.CHR");
    expectRefused(o, "No space left on device", "intact");
    EXPECT_EQ(fileState("OTHER.CHR"), "intact");
    EXPECT_EQ(fs::hard_link_count("ROSTER.CHR"), 2u);
  }
}

std::string smallDisk() {
  fs::create_directory("disk");
  const std::string refused = testsupport::mountPrivateDisk(fs::absolute("disk"), "64k");
  if (!refused.empty()) return refused;
  fs::current_path("disk");
  writeRoster();
  return "";
}

TEST(SaveFaults, DiskFull) {
  TempDir dir;
  bool skipped = false;
  std::string why;
  const Outcome o = inChild(smallDisk,
                            [] {
                              std::ofstream filler("filler", std::ios::binary);
                              const std::string block(4096, 'f');
                              while (filler.write(block.data(), std::streamsize(block.size())) &&
                                     filler.flush()) {}
                            },
                            skipped, why);
  if (skipped) GTEST_SKIP() << why;
  expectRefused(o, "No space left on device", "intact");
}

TEST(SaveFaults, FileSystemTurnedReadOnly) {
  TempDir dir;
  bool skipped = false;
  std::string why;
  const fs::path disk = dir.path() / "disk";
  const Outcome o = inChild(smallDisk,
                            [disk] {
                              const std::string refused = testsupport::remountReadOnly(disk);
                              if (!refused.empty()) throw std::runtime_error(refused);
                            },
                            skipped, why);
  if (skipped) GTEST_SKIP() << why;
  expectRefused(o, "Read-only file system", "intact");
}

} // namespace
