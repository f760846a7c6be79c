/*
 * Answers the program's file requests from one shared list of entries, so reads, saves, copies and
 * removals touch no disk. A caller fills the list through memoryFiles() and installs the functions
 * with serveFilesFromMemory(); the program then reaches them through the service table. Lookups
 * want the exact name, and only matchName ignores case, so a name in another case must pass
 * through it first. Operations that can be refused return false, most with a reason text. A save
 * raises the entry's counter, which identity reports as the file's time.
 */
#include "memory_files.h"

#include <algorithm>

#include "platform/files.h"

namespace fuzzing {
namespace {

std::vector<MemoryEntry> entries;

// The pointer aims into the vector, so it holds only until an entry is added or erased.
MemoryEntry* find(const std::string& name) {
  for (MemoryEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// An exact match wins, even a directory. Otherwise the lowest name in byte order among the files
// that differ only in case is taken, whatever the list order: "a.itm" with "A.itm" and "A.ITM"
// present gives "A.ITM". With no match the path comes back unchanged.
std::string matchName(const std::string& path) {
  if (find(path)) return path;
  const std::string* best = nullptr;
  for (const MemoryEntry& e : entries)
    if (!e.directory && sameIgnoringCase(e.name, path) && (!best || e.name < *best)) best = &e.name;
  return best ? *best : path;
}

// A file longer than maxBytes is cut there and still counts as read; on refusal out keeps what it
// held.
bool readInto(const MemoryEntry* e, std::size_t maxBytes, std::vector<uint8_t>& out) {
  if (!e || e->directory) return false;
  out.assign(e->bytes.begin(), e->bytes.begin() + std::ptrdiff_t(std::min(maxBytes, e->bytes.size())));
  return true;
}

// With the system's words for why not, as the real service gives them.
bool readWritable(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                  std::string& reason) {
  const MemoryEntry* e = find(path);
  // An empty reason doubles as the sign of success, so it is also cleared of any earlier text.
  reason = !e ? "No such file or directory" : e->directory ? "Is a directory"
           : e->readOnly ? "read-only" : "";
  return reason.empty() && readInto(e, maxBytes, out);
}

bool readRegular(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                 std::string& reason) {
  const MemoryEntry* e = find(path);
  reason = !e ? "No such file or directory" : e->directory ? "Is a directory" : "";
  return reason.empty() && readInto(e, maxBytes, out);
}

bool replace(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  MemoryEntry* e = find(path);
  if (!e || e->directory || e->readOnly) {
    reason = !e ? "No such file or directory" : e->directory ? "Is a directory" : "Permission denied";
    return false;
  }
  e->bytes.assign(bytes.begin(), bytes.end());
  ++e->saves;
  return true;
}

// A file's identity: its place in the list as its inode, and the number of saves as its
// modification time, so that every save makes it another file to the program.
platform::FileIdentity identity(const std::string& path) {
  platform::FileIdentity id;
  // Set before the lookup: an absent file is a known answer too, with present left unset.
  id.known = true;
  const MemoryEntry* e = find(path);
  if (!e) return id;
  id.present = true;
  id.device = 1;
  id.inode = uint64_t(e - entries.data()) + 1;
  id.size = e->bytes.size();
  id.seconds = e->saves;
  id.mode = e->readOnly ? 0444 : 0644;
  return id;
}

bool create(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
            std::string& reason) {
  if (find(path)) {
    reason = "File exists";
    return false;
  }
  // Read-only only if no write bit is set at all: 0444 gives a read-only entry, 0644 a writable
  // one.
  entries.push_back({path, {bytes.begin(), bytes.end()}, (mode & 0222) == 0, false, 1});
  return true;
}

bool missing(const std::string& path) { return find(path) == nullptr; }

// As a new file gets it: 0666 less a umask of 022, so writable.
bool createNew(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  return create(path, bytes, 0644, reason);
}

bool copy(const std::string& from, const std::string& to, std::string& reason) {
  const MemoryEntry* source = find(from);
  if (!source || source->directory) {
    reason = !source ? "No such file or directory" : "Is a directory";
    return false;
  }
  // Copied out first because push_back below may move the entries and leave source dangling.
  const std::vector<uint8_t> bytes = source->bytes;
  const bool readOnly = source->readOnly;
  if (MemoryEntry* target = find(to)) {
    if (target->directory) {
      reason = "Is a directory";
      return false;
    }
    target->bytes = bytes;
    // An existing target is overwritten even when read-only, and takes the source's flag.
    target->readOnly = readOnly;
    ++target->saves;
  } else {
    entries.push_back({to, bytes, readOnly, false, 1});
  }
  return true;
}

bool remove(const std::string& path, std::string& reason) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&path](const MemoryEntry& e) { return e.name == path; });
  if (it == entries.end() || it->directory) {
    reason = it == entries.end() ? "No such file or directory" : "Is a directory";
    return false;
  }
  entries.erase(it);
  return true;
}

std::vector<platform::DirectoryEntry> list() {
  std::vector<platform::DirectoryEntry> out;
  out.reserve(entries.size());
  for (const MemoryEntry& e : entries) out.push_back({e.name, e.readOnly});
  return out;
}

} // namespace

std::vector<MemoryEntry>& memoryFiles() { return entries; }

// The table is filled by position, so this order must follow the order of its members.
void serveFilesFromMemory() {
  // Memory holds one directory, the current one, which listDirectory falls back on.
  platform::fileServices() = {matchName, readWritable, replace, list,    readRegular,
                              identity,  create,       copy,    missing, createNew,
                              remove,    nullptr};
}

const MemoryEntry* findMemoryFile(const std::string& name) { return find(name); }

} // namespace fuzzing
