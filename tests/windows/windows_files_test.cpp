// The Windows file services on a real (Wine's) file system: names beyond ASCII, the
// read-only attribute, devices, a roster another program holds open, the atomic move and
// its in-place fallback, identity, and the temporary file the ending handler removes.
#include "platform/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_editor.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Tests start with a TempDir and use relative names. Files are set up with put or direct Win32
// calls, contents are read back with get, and leftovers show up in namesHere. The two byte sets
// differ in length and share no value, so old and new contents cannot be confused. The
// unfinished-save test swaps entries in platform::fileCalls(), state that outlives a single test
// and so has to be reset before the next one.
const Bytes oldBytes{1, 2, 3, 4}, newBytes{9, 8, 7};

// The char8_t text makes fs::path decode UTF-8. A plain std::string would be read in the narrow
// code page, which may have no star.
std::wstring wide(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

void put(const std::string& name, const Bytes& bytes) {
  // The stream is a temporary, so the file is closed when the statement ends and later opens do
  // not collide with this handle.
  std::ofstream(fs::path(wide(name)), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes get(const std::string& name) {
  std::ifstream in(fs::path(wide(name)), std::ios::binary);
  // A file that cannot be opened gives an empty vector, which equals neither oldBytes nor
  // newBytes.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Another program's handle on the file, with the sharing it allows.
struct Held {
  HANDLE h;
  // OPEN_EXISTING creates nothing. A failed open leaves INVALID_HANDLE_VALUE in h, so the tests
  // assert on h before relying on the hold.
  Held(const std::string& name, DWORD share)
      : h(CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                      OPEN_EXISTING, 0, nullptr)) {}
  ~Held() { CloseHandle(h); }
};

std::vector<std::string> namesHere() {
  std::vector<std::string> names;
  for (const auto& e : platform::listCurrentDirectory()) names.push_back(e.name);
  return names;
}

TEST(WindowsFiles, ANameBeyondAsciiIsReadListedAndReplaced) {
  testsupport::TempDir dir;
  const std::string name = "R\xC3\xA9sum\xC3\xA9 \xE2\x98\x85.CHR"; // Résumé ★.CHR
  put(name, oldBytes);
  Bytes read;
  std::string reason;
  ASSERT_TRUE(platform::readWritableFile(name, 100, read, reason)) << reason;
  EXPECT_EQ(read, oldBytes);
  EXPECT_EQ(namesHere(), std::vector<std::string>{name});
  ASSERT_TRUE(platform::replaceFile(name, newBytes, reason)) << reason;
  EXPECT_EQ(get(name), newBytes);
  EXPECT_EQ(namesHere(), std::vector<std::string>{name}); // no temporary file left
}

TEST(WindowsFiles, RefusalsSayWhy) {
  testsupport::TempDir dir;
  put("RO.CHR", oldBytes);
  SetFileAttributesW(L"RO.CHR", FILE_ATTRIBUTE_READONLY);
  fs::create_directory("DIR.CHR");
  put("HELD.CHR", oldBytes);
  // Sharing 0 makes other opens for reading or writing fail until this handle closes at the end of
  // the test.
  const Held exclusive("HELD.CHR", 0);
  ASSERT_NE(exclusive.h, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    std::string reason;
  } cases[] = {
      {"RO.CHR", "read-only"},
      {"NUL", "not a regular file"},
      {"DIR.CHR", std::strerror(EISDIR)},
      {"MISSING.CHR", std::strerror(ENOENT)},
      {"HELD.CHR", "in use by another program"},
  };
  for (const auto& c : cases) {
    Bytes read;
    std::string reason;
    EXPECT_FALSE(platform::readWritableFile(c.name, 100, read, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  // Read-only is no refusal for reading alone.
  Bytes read;
  EXPECT_TRUE(platform::readRegularFile("RO.CHR", 100, read));
  EXPECT_EQ(read, oldBytes);
  std::string reason;
  EXPECT_FALSE(platform::replaceFile("RO.CHR", newBytes, reason));
  EXPECT_EQ(reason, std::strerror(EACCES));
  EXPECT_EQ(get("RO.CHR"), oldBytes);
  // Windows refuses to delete a read-only file, so the attribute is cleared before dir goes out of
  // scope.
  SetFileAttributesW(L"RO.CHR", FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, ARosterHeldOpenWithoutDeleteSharingIsWrittenInPlace) {
  testsupport::TempDir dir;
  put("ROSTER.CHR", oldBytes);
  {
    // Moving another file over this one needs delete access, which this sharing mode denies, while
    // writing into it is still allowed. That leaves the in-place write as the way to succeed.
    const Held held("ROSTER.CHR", FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    std::string reason;
    ASSERT_TRUE(platform::replaceFile("ROSTER.CHR", newBytes, reason)) << reason;
  }
  // An in-place write must also cut the file from 4 bytes to 3; a leftover tail would read {9, 8,
  // 7, 4}.
  EXPECT_EQ(get("ROSTER.CHR"), newBytes);
  EXPECT_EQ(namesHere(), std::vector<std::string>{"ROSTER.CHR"});
}

TEST(WindowsFiles, IdentityTellsAReplacedFileFromItself) {
  testsupport::TempDir dir;
  put("ROSTER.CHR", oldBytes);
  const platform::FileIdentity before = platform::fileIdentity("ROSTER.CHR");
  ASSERT_TRUE(before.known && before.present);
  EXPECT_EQ(before.size, oldBytes.size());
  EXPECT_TRUE(platform::sameFile(before, platform::fileIdentity("ROSTER.CHR")));
  std::string reason;
  ASSERT_TRUE(platform::replaceFile("ROSTER.CHR", newBytes, reason)) << reason;
  EXPECT_FALSE(platform::sameFile(before, platform::fileIdentity("ROSTER.CHR")));
  const platform::FileIdentity gone = platform::fileIdentity("GONE.CHR");
  // A missing file still counts as a known answer; present carries the absence.
  EXPECT_TRUE(gone.known);
  EXPECT_FALSE(gone.present);
  EXPECT_TRUE(platform::isMissing("GONE.CHR"));
  EXPECT_FALSE(platform::isMissing("ROSTER.CHR"));
}

TEST(WindowsFiles, NewFilesAndCopies) {
  testsupport::TempDir dir;
  std::string reason;
  ASSERT_TRUE(platform::createNewFile("NEW.CHR", newBytes, reason)) << reason;
  EXPECT_EQ(get("NEW.CHR"), newBytes);
  EXPECT_FALSE(platform::createNewFile("NEW.CHR", oldBytes, reason));
  EXPECT_EQ(get("NEW.CHR"), newBytes);

  put("ROSTER.CHR", oldBytes);
  // FILETIME counts 100-nanosecond ticks from 1601. A time years in the past makes the final
  // comparison meaningful: a copy stamped with the current time would not match it.
  FILETIME old{};
  old.dwHighDateTime = 0x01D00000; // 2014
  HANDLE h = CreateFileW(L"ROSTER.CHR", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);
  put("ROSTER.CHR~", newBytes);
  SetFileAttributesW(L"ROSTER.CHR~", FILE_ATTRIBUTE_READONLY); // an older backup, kept safe
  ASSERT_TRUE(platform::copyFile("ROSTER.CHR", "ROSTER.CHR~", reason)) << reason;
  EXPECT_EQ(get("ROSTER.CHR~"), oldBytes);
  const platform::FileIdentity a = platform::fileIdentity("ROSTER.CHR"),
                               b = platform::fileIdentity("ROSTER.CHR~");
  EXPECT_EQ(a.seconds, b.seconds);
}

// The ending handler runs while the temporary file is still open in the saving thread:
// once that handle closes, the file is gone.
bool tempThereAtRename = true;

TEST(WindowsFiles, TheUnfinishedSavesTemporaryFileIsRemoved) {
  testsupport::TempDir dir;
  put("ROSTER.CHR", oldBytes);
  // The hook stands in for the flush, when the temporary file is written but still open. Returning
  // 0 reports success, so the save carries on to the rename.
  platform::fileCalls().sync = [](int) {
    platform::removeUnfinishedSave();
    return 0;
  };
  // This reports success without moving anything, so the roster must keep its old bytes. The flag
  // starts as true, so the test also fails if this hook is never reached.
  platform::fileCalls().rename = [](const char* from, const char*) {
    tempThereAtRename = GetFileAttributesW(wide(from).c_str()) != INVALID_FILE_ATTRIBUTES;
    return 0;
  };
  std::string reason;
  platform::replaceFile("ROSTER.CHR", newBytes, reason);
  platform::resetFileCalls();
  EXPECT_FALSE(tempThereAtRename);
  EXPECT_EQ(get("ROSTER.CHR"), oldBytes);
  EXPECT_EQ(namesHere(), std::vector<std::string>{"ROSTER.CHR"});
}

// The object files lie beside the roster, whichever separator the path was typed with.
TEST(WindowsFiles, TheRostersDirectoryIsListedWhateverItsSeparator) {
  testsupport::TempDir dir;
  fs::create_directory("try");
  put("try/WEAPONS.ITM", oldBytes);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"try\\ROSTER.CHR", "try\\"}, {"try/ROSTER.CHR", "try/"}, {"ROSTER.CHR", ""}};
  for (const auto& [path, directory] : cases) {
    EXPECT_EQ(platform::directoryPart(path), directory) << path;
    std::vector<std::string> names;
    for (const auto& e : platform::listDirectory(platform::directoryPart(path)))
      names.push_back(e.name);
    const bool found = std::find(names.begin(), names.end(), "WEAPONS.ITM") != names.end();
    // An empty directory part lists the current directory, which holds only try, so WEAPONS.ITM
    // must be found in the first two cases and not in the third.
    EXPECT_EQ(found, !directory.empty()) << path;
  }
}

} // namespace
