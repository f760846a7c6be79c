// The file services as the layers above call them: each goes through the table the
// platform fills (or a test's own), so that a whole run can be served from elsewhere.
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Made at its first use, so that no other file's start-up code can find it unmade.
FileServices& table() {
  // The table is a copy of the system's one, so swapping entries through fileServices leaves the
  // original intact for resetFileServices to copy back.
  static FileServices services = systemFileServices();
  return services;
}

} // namespace

// This entry, readWritableFile, replaceFile, listCurrentDirectory and readRegularFile are called
// without a null check, so a substituted table must fill those five. The others are tested first
// and have a fallback.
std::string matchNameIgnoringCase(const std::string& path) {
  return table().matchNameIgnoringCase(path);
}

bool readWritableFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                      std::string& reason) {
  return table().readWritableFile(path, maxBytes, out, reason);
}

SaveReport& saveReport() {
  static SaveReport report;
  return report;
}

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  // Cleared before the call, so that nothing from an earlier save can be read as the outcome of
  // this one.
  saveReport() = SaveReport{};
  return table().replaceFile(path, bytes, reason);
}

std::vector<DirectoryEntry> listCurrentDirectory() { return table().listCurrentDirectory(); }

std::vector<DirectoryEntry> listDirectory(const std::string& directory) {
  if (table().listDirectory) return table().listDirectory(directory);
  // Without the entry, a named directory comes back empty instead of showing the current
  // directory's files under the wrong path. loadCatalogue then answers noFiles.
  return directory.empty() ? listCurrentDirectory() : std::vector<DirectoryEntry>{};
}

std::string directoryPart(const std::string& path) {
  if (table().directoryPart) return table().directoryPart(path);
  // The slash is kept, so "saves/party" gives "saves/" and a file name can be appended directly.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                     std::string& reason) {
  return table().readRegularFile(path, maxBytes, out, reason);
}

bool readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
  std::string reason;
  return readRegularFile(path, maxBytes, out, reason);
}


FileIdentity fileIdentity(const std::string& path) {
  // The default identity has known false, so sameFile never reports a match for it.
  return table().fileIdentity ? table().fileIdentity(path) : FileIdentity{};
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  // Two absent files do not count as the same, nor do two unknown ones. The change time is
  // compared only when the permission bits are equal: there a difference shows a file touched
  // since, even if its modification time was set back. If the bits went from 0644 to 0600, the
  // chmod itself explains the new change time.
  return a.known && b.known && a.present && b.present && a.device == b.device &&
         a.inode == b.inode && a.size == b.size && a.seconds == b.seconds &&
         a.nanoseconds == b.nanoseconds &&
         (a.mode != b.mode ||
          (a.ctimeSeconds == b.ctimeSeconds && a.ctimeNanoseconds == b.ctimeNanoseconds));
}

bool createFile(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
                std::string& reason) {
  saveReport() = SaveReport{};
  if (table().createFile) return table().createFile(path, bytes, mode, reason);
  // A missing entry is reported like a failed system call, with the system's own words for a
  // function that is not implemented, so callers handle it as an ordinary refusal.
  reason = std::strerror(ENOSYS);
  return false;
}

bool copyFile(const std::string& from, const std::string& to, std::string& reason) {
  if (table().copyFile) return table().copyFile(from, to, reason);
  reason = std::strerror(ENOSYS);
  return false;
}

// A table without it cannot tell, and a roster is then taken to be there.
bool isMissing(const std::string& path) { return table().isMissing && table().isMissing(path); }

bool createNewFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  saveReport() = SaveReport{};
  if (table().createNewFile) return table().createNewFile(path, bytes, reason);
  reason = std::strerror(ENOSYS);
  return false;
}

bool removeFile(const std::string& path, std::string& reason) {
  if (table().removeFile) return table().removeFile(path, reason);
  reason = std::strerror(ENOSYS);
  return false;
}

std::string backupSuffix() {
  const char* suffix = std::getenv("SIMPLE_BACKUP_SUFFIX");
  // The null test must come first, since the other two read the string. A slash would turn the
  // backup's name into a path in some other directory.
  if (!suffix || !*suffix || std::strchr(suffix, '/')) return "~";
  return suffix;
}

FileServices& fileServices() { return table(); }
// Assigns into the existing table, so references handed out by fileServices stay valid and see the
// real services again.
void resetFileServices() { table() = systemFileServices(); }

} // namespace platform
