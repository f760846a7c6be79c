// The roster file as Linux has it, through the whole program: letter case, directories
// in the name, symbolic links, permission bits and owner, odd kinds of files, long
// names, and a full roster saved back byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "child_process.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/toolkit.h"
#include "screen_text.h"

namespace fs = std::filesystem;
using samples::Bytes;
using samples::CharacterBuilder;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

constexpr uint8_t altX = screen::scan::altX, f2 = screen::scan::f2;

// One character named after the file, and an empty slot that a save drops, so the bytes
// tell which file was saved.
Bytes unsaved(const std::string& name) {
  // The name is cut to 13 characters before it becomes the character's name, so files in one case
  // must differ within their first 13 bytes for their contents to differ. "games/bt/ROSTER.CHR"
  // becomes "games/bt/ROST".
  return samples::rosterFile({CharacterBuilder(name.substr(0, 13)).build(), samples::emptyRecord()});
}
Bytes saved(const std::string& name) {
  return samples::rosterFile({CharacterBuilder(name.substr(0, 13)).build()});
}

// A file that cannot be opened reads as no bytes, so a missing roster shows up as a failed
// comparison and not as an exception.
Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Paths are relative to the current directory, so a TempDir must be in place first. The iterator
// does not follow links to directories: a linked directory counts as one entry and its contents
// are not listed twice.
std::set<std::string> tree() {
  std::set<std::string> names;
  for (auto& e : fs::recursive_directory_iterator("."))
    names.insert(e.path().lexically_relative(".").string());
  return names;
}

struct Outcome {
  testsupport::RunResult result;
  std::string row3; // the work area's first line, where the name stands
};

// Starts, saves with F2 and quits; `cutsShort`: the roster is no whole one, and the save's
// question is answered Y.
Outcome startAndSave(const std::vector<std::string>& args, bool cutsShort = false) {
  // The whole key script is queued before the program starts. The call step runs inside
  // runProgram, after the save and before Alt-X, while the screen still shows the roster; `run`
  // has to outlive that call because the lambda holds a reference to it.
  Outcome run;
  ScriptedBackend backend;
  backend.esc().scan(f2);
  // The answer has to follow F2 directly. It is queued only for a roster that brings up the
  // question, since otherwise it would reach the editor as an ordinary key.
  if (cutsShort) backend.ch('y');
  backend.call([&] { run.row3 = testsupport::rowText(testsupport::liveScreen(), 3); });
  backend.scan(altX);
  run.result = testsupport::runProgram(backend, args);
  return run;
}

// Standard error names the roster as typed, or the default name, and says why.
std::string refusal(const std::vector<std::string>& args,
                    const std::string& why = "No such file or directory") {
  // The message keeps the letter case that was typed, unlike the work area, which shows the name
  // in capitals.
  const std::string typed = args.empty() ? "ROSTER.CHR" : args[0];
  std::string advice;
  if (why == std::string("No such file or directory") && args.empty())
    advice = " Name the roster to open (vantor FILE), or see vantor --help.";
  if (why == std::string("Is a directory"))
    advice = " Name the roster file in it, as " + typed + "/ROSTER.CHR.";
  // With no argument and "Is a directory" this gives "vantor: Can't access ROSTER.CHR: Is a
  // directory. Name the roster file in it, as ROSTER.CHR/ROSTER.CHR." and a line end. Each advice
  // starts with its own blank, so a message without advice ends right after the full stop.
  return "vantor: Can't access " + typed + ": " + why + "." + advice + "\n";
}

struct CaseCase {
  const char* what;
  std::vector<std::string> files; // a name ending in "/" is a directory
  std::vector<std::string> args;
  const char* chosen; // the file the save must land in; empty when refused
  // The text row 3 must end in, in capitals even for a lower-case file. Refused cases do not look
  // at it.
  const char* shown;
};

TEST(RosterNames, LetterCaseFallbackAndPaths) {
  // Byte order puts "Roster.chr" before "roster.chr" because 'R' is 0x52 and 'r' is 0x72. The last
  // case holds a small and a capital e with acute accent in UTF-8, which must stay different
  // names.
  const std::vector<CaseCase> cases = {
      {"lower-case copy", {"roster.chr"}, {}, "roster.chr", "ROSTER.CHR"},
      {"mixed case both ways", {"Roster.Chr"}, {"roster.CHR"}, "Roster.Chr", "ROSTER.CHR"},
      {"exact default wins", {"ROSTER.CHR", "roster.chr"}, {}, "ROSTER.CHR", "ROSTER.CHR"},
      {"exact argument wins", {"ROSTER.CHR", "roster.chr"}, {"roster.chr"}, "roster.chr",
       "ROSTER.CHR"},
      {"several matches: lowest in byte order", {"roster.chr", "Roster.chr"}, {}, "Roster.chr",
       "ROSTER.CHR"},
      {"a directory that matches is passed over", {"Roster.chr/", "roster.CHR"}, {}, "roster.CHR",
       "ROSTER.CHR"},
      {"in a directory", {"games/", "games/bt/", "games/bt/ROSTER.CHR"}, {"games/bt/roster.chr"},
       "games/bt/ROSTER.CHR", "GAMES/BT/ROSTER.CHR"},
      {"directories are not matched", {"games/", "games/roster.chr"}, {"Games/roster.chr"}, "",
       "GAMES/ROSTER.CHR"},
      {"other names are not taken", {"party.chr", "roster.chr.bak"}, {}, "", "ROSTER.CHR"},
      {"only a to z fold", {"\xC3\xA9.chr"}, {"\xC3\x89.chr"}, "", "\xC3\x89.CHR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Parents stand before their contents in the table, because create_directory makes one level
    // at a time. The casts to void give both arms of the conditional the same type.
    for (const auto& f : c.files)
      f.back() == '/' ? (void)fs::create_directory(f) : (void)samples::writeFile(f, unsaved(f));
    const auto before = tree();
    const Outcome run = startAndSave(c.args);
    EXPECT_EQ(tree(), before); // no second file, nothing left over
    if (*c.chosen == 0) {
      EXPECT_EQ(run.result.status, 1);
      EXPECT_EQ(run.result.errors, refusal(c.args));
      continue;
    }
    EXPECT_EQ(run.result.status, 0) << run.result.errors;
    const std::string shown = c.shown;
    // The name is right-aligned and ends at column 78: for the ten characters of "ROSTER.CHR" the
    // comparison starts at index 68 and ends at index 77.
    EXPECT_EQ(run.row3.substr(78 - shown.size(), shown.size()), shown);
    for (const auto& f : c.files) {
      if (f.back() == '/') continue;
      // Files that were not chosen must still have their empty slot, which shows that the save
      // touched one file and left its near namesakes alone.
      EXPECT_EQ(readFile(f), f == c.chosen ? saved(f) : unsaved(f)) << f;
    }
  }
}

struct LinkCase {
  const char* what;
  // Links are made in this order. A link may be made before what it points to exists, but the
  // directory that holds it must be there.
  std::vector<std::pair<std::string, std::string>> links; // link name, what it holds
  std::vector<std::string> args;
  const char* target; // the regular file the links lead to
};

TEST(RosterLinks, LinksStayLinksAndTheirTargetIsReplaced) {
  const std::vector<LinkCase> cases = {
      {"beside it", {{"ROSTER.CHR", "real.chr"}}, {}, "real.chr"},
      {"into a directory", {{"ROSTER.CHR", "data/real.chr"}}, {}, "data/real.chr"},
      {"a chain, each relative to its own directory",
       {{"sub/hop", "../data/real.chr"}, {"ROSTER.CHR", "sub/hop"}}, {}, "data/real.chr"},
      {"absolute", {{"ROSTER.CHR", "@/data/real.chr"}}, {}, "data/real.chr"},
      {"found by letter case", {{"roster.chr", "data/real.chr"}}, {}, "data/real.chr"},
      {"through a linked directory", {{"linked", "data"}}, {"linked/real.chr"}, "data/real.chr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory("data");
    fs::create_directory("sub");
    samples::writeFile(c.target, unsaved("Linked"));
    // The directory's path is not known when the table is built, so an absolute target is
    // completed here: "@/data/real.chr" loses its first character and gets the path in front.
    for (const auto& [name, to] : c.links) // "@" stands for the test's directory
      fs::create_symlink(to[0] == '@' ? dir.path().string() + to.substr(1) : to, name);
    const auto before = tree();
    const Outcome run = startAndSave(c.args);
    EXPECT_EQ(run.result.status, 0) << run.result.errors;
    // The target is read under its own name, not through the link. A save that put a regular file
    // in the link's place would leave these bytes unsaved.
    EXPECT_EQ(readFile(c.target), saved("Linked"));
    EXPECT_EQ(tree(), before);
    for (const auto& [name, to] : c.links) {
      // symlink_status looks at the link itself, where status would follow it. The check is an
      // ASSERT because read_symlink throws on anything that is not a link.
      ASSERT_TRUE(fs::is_symlink(fs::symlink_status(name))) << name;
      const std::string held = to[0] == '@' ? dir.path().string() + to.substr(1) : to;
      EXPECT_EQ(fs::read_symlink(name).string(), held);
    }
  }
}

TEST(RosterStartUp, RostersThatAreNotWritableRegularFilesAreRefused) {
  struct Case {
    const char* what;
    // Runs after the TempDir is set up, so its relative names land there. The device case needs
    // nothing made.
    void (*make)();
    std::vector<std::string> args;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"a directory", [] { fs::create_directory("ROSTER.CHR"); }, {}, "Is a directory"},
      {"a named pipe (must not hang)", [] { ::mkfifo("ROSTER.CHR", 0644); }, {},
       "not a regular file"},
      {"a device", [] {}, {"/dev/null"}, "not a regular file"},
      {"a link to a device", [] { fs::create_symlink("/dev/zero", "ROSTER.CHR"); }, {},
       "not a regular file"},
      {"a dangling link", [] { fs::create_symlink("gone.chr", "ROSTER.CHR"); }, {},
       "No such file or directory"},
      {"a link to itself", [] { fs::create_symlink("ROSTER.CHR", "ROSTER.CHR"); }, {},
       "Too many levels of symbolic links"},
      {"a link to a directory",
       [] {
         fs::create_directory("data");
         fs::create_symlink("data", "ROSTER.CHR");
       },
       {}, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make();
    // No keys are queued, because the refusal has to come before the screen is opened.
    ScriptedBackend backend;
    const auto result = testsupport::runProgram(backend, c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, refusal(c.args, c.why));
    EXPECT_FALSE(backend.opened());
  }
}

TEST(RosterStartUp, UnreadableRosterIsRefused) {
  TempDir dir;
  // Another user must be able to enter the directory. Otherwise the directory would cause the same
  // "Permission denied" and the test would pass without reaching the file's own bits.
  fs::permissions(dir.path(), fs::perms(0755));
  samples::writeFile("ROSTER.CHR", unsaved("Ann"));
  ::chmod("ROSTER.CHR", 0200); // write only: no one but root may read it
  // Giving up privileges cannot be allowed to affect the test runner, so it happens in a child,
  // which hands back status and errors as one string. A skip is passed back by its mark too, and
  // the parent declares it.
  const auto child = testsupport::runInChild([]() -> std::string {
    const std::string refused = testsupport::becomeUnprivileged();
    if (!refused.empty()) return testsupport::skipMark + refused;
    ScriptedBackend backend;
    const auto result = testsupport::runProgram(backend);
    return std::to_string(result.status) + " " + result.errors;
  });
  if (testsupport::isSkip(child)) GTEST_SKIP() << child.output;
  EXPECT_EQ(child.output, "1 " + refusal({}, "Permission denied"));
}

TEST(RosterModes, SaveKeepsPermissionBits) {
  // Each mode lets the owner write, so the save is allowed. 0666 would come back as 0644 if a
  // umask of 022 were applied to a new file. The trace prints decimal: 0640 appears as 416.
  for (const unsigned mode : {0600u, 0640u, 0604u, 0666u, 0755u, 02750u, 04700u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    samples::writeFile("ROSTER.CHR", unsaved("Ann"));
    ASSERT_EQ(::chmod("ROSTER.CHR", mode), 0);
    ASSERT_EQ(startAndSave({}).result.status, 0);
    struct stat st {};
    ASSERT_EQ(::stat("ROSTER.CHR", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    // An untouched file would keep its mode as well, so the bytes must show that a save took
    // place.
    EXPECT_EQ(readFile("ROSTER.CHR"), saved("Ann"));
  }
}

TEST(RosterModes, SaveKeepsTheOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  samples::writeFile("ROSTER.CHR", unsaved("Ann"));
  // The owner is set before the mode because chown may clear the set-user and set-group bits. A
  // new file made by root would belong to user 0, so 65534 afterwards shows that the owner was
  // carried over.
  ASSERT_EQ(::chown("ROSTER.CHR", 65534, 65534), 0);
  ::chmod("ROSTER.CHR", 02640); // a set-group bit survives the change of owner too
  ASSERT_EQ(startAndSave({}).result.status, 0);
  struct stat st {};
  ASSERT_EQ(::stat("ROSTER.CHR", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  EXPECT_EQ(readFile("ROSTER.CHR"), saved("Ann"));
}

TEST(RosterNames, LongestNamesSave) {
  // 255 bytes is the longest single name the usual Linux file systems accept, so a temporary name
  // made by adding to the roster's name would not fit there.
  for (const std::size_t length : {200u, 241u, 255u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string name = std::string(length - 4, 'r') + ".chr";
    samples::writeFile(name, unsaved("Ann"));
    const Outcome run = startAndSave({name});
    EXPECT_EQ(run.result.status, 0) << run.result.errors;
    EXPECT_EQ(readFile(name), saved("Ann"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
    // The field is 46 wide and ends at column 78 like a short name: three dots and the last 43
    // bytes. For length 200 that is 39 letters R and ".CHR".
    EXPECT_EQ(run.row3.substr(32, 46), "..." + screen::upperText(name.substr(length - 43)));
  }
}

// Every byte of 100 random records, empty slots among them, and a trailing partial
// record: a save gives back the occupied records exactly, in order, and saving what was
// saved changes nothing.
TEST(RosterRoundTrip, HundredRandomRecordsByteForByte) {
  std::mt19937 random(20240611);
  Bytes file, expected;
  for (int i = 0; i < 100; ++i) {
    Bytes record(94);
    for (auto& b : record) b = uint8_t(random());
    if (i % 7 == 3 || i == 99) record[0] = 0; // empty, the last slot too
    if (i == 0) record[0] = 'A';
    file.insert(file.end(), record.begin(), record.end());
    if (record[0] != 0) expected.insert(expected.end(), record.begin(), record.end());
  }
  for (int i = 0; i < 57; ++i) file.push_back(uint8_t(random()));
  TempDir dir;
  samples::writeFile("ROSTER.CHR", file);
  ASSERT_EQ(startAndSave({}, true).result.status, 0);
  EXPECT_EQ(roster::roster().recordCount, 100);
  EXPECT_EQ(readFile("ROSTER.CHR"), expected);
  // Whole now, but random races and classes are no roster's: the save asks again.
  ASSERT_EQ(startAndSave({}, true).result.status, 0);
  EXPECT_EQ(readFile("ROSTER.CHR"), expected);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

} // namespace
