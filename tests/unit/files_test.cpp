// The file services the object catalogue stands on: which entries the directory listing
// gives and which it marks read-only, and which files may be read as object files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "run_editor.h"
#include "sample_data.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Each case sets up one directory entry, then reads it with a limit of 200 bytes. The 300-byte
// files show that a file longer than the limit still counts as read, with only its first 200 bytes
// handed back.
TEST(ReadRegularFile, ReadsOnlyRegularFilesAndNeverOpensTheRest) {
  struct Case {
    const char* what;
    void (*make)();
    const char* path;
    bool read;
  };
  const std::vector<Case> cases = {
      {"a file", [] { samples::writeFile("A.ITM", samples::Bytes(300, 7)); }, "A.ITM", true},
      {"a read-only file",
       [] {
         // The mode is changed only after the contents are in place, because 0444 leaves no write
         // bit.
         samples::writeFile("A.ITM", samples::Bytes(300, 7));
         ::chmod("A.ITM", 0444);
       },
       "A.ITM", true},
      {"a link to a file",
       [] {
         samples::writeFile("real", samples::Bytes(300, 7));
         fs::create_symlink("real", "A.ITM");
       },
       "A.ITM", true},
      {"a directory", [] { fs::create_directory("A.ITM"); }, "A.ITM", false},
      {"a named pipe (must not hang)", [] { ::mkfifo("A.ITM", 0644); }, "A.ITM", false},
      {"a device", [] {}, "/dev/zero", false},
      {"a link to a device", [] { fs::create_symlink("/dev/zero", "A.ITM"); }, "A.ITM", false},
      {"a dangling link", [] { fs::create_symlink("gone", "A.ITM"); }, "A.ITM", false},
      {"nothing", [] {}, "A.ITM", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary directory has to exist before make() runs, since the cases use relative names.
    TempDir dir;
    c.make();
    // Three stale bytes go in, so a read that appended would give 203 bytes instead of 200.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(platform::readRegularFile(c.path, 200, bytes), c.read);
    if (c.read) {
      EXPECT_EQ(bytes, samples::Bytes(200, 7)); // up to the limit asked for
    }
  }
}

TEST(ListCurrentDirectory, NamesAsTheDirectoryHasThemAndNoWriteBitMeansReadOnly) {
  TempDir dir;
  // A write bit for anyone is enough: 0200 has only the owner's and 0464 only the group's, yet
  // both are expected as writable. Only 0444 has none.
  const std::vector<std::pair<std::string, unsigned>> files = {
      {"Lower.itm", 0644}, {"LOCKED.ITM", 0444}, {"ownerw.ITM", 0200}, {"groupw.itm", 0464}};
  for (const auto& [name, mode] : files) {
    samples::writeFile(name, samples::Bytes(94, 1));
    ::chmod(name.c_str(), mode);
  }
  fs::create_directory("SUB.ITM");
  // The link is expected to report its target's mode, so it shows as read-only like LOCKED.ITM.
  fs::create_symlink("LOCKED.ITM", "link.ITM");
  auto entries = platform::listCurrentDirectory();
  // Directory order is unspecified, so both sides use byte order, where capitals sort before small
  // letters.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<std::pair<std::string, bool>> got;
  for (const auto& e : entries) got.emplace_back(e.name, e.readOnly);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"LOCKED.ITM", true}, {"Lower.itm", false}, {"SUB.ITM", false},
      {"groupw.itm", false}, {"link.ITM", true},  {"ownerw.ITM", false}};
  EXPECT_EQ(got, expected);
}

} // namespace
