#include "memory_files.h"

#include <algorithm>

#include "platform/files.h"

namespace fuzzing {
namespace {

std::vector<MemoryEntry> entries;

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

std::string matchName(const std::string& path) {
  if (find(path)) return path;
  const std::string* best = nullptr;
  for (const MemoryEntry& e : entries)
    if (!e.directory && sameIgnoringCase(e.name, path) && (!best || e.name < *best)) best = &e.name;
  return best ? *best : path;
}

bool readInto(const MemoryEntry* e, std::size_t maxBytes, std::vector<uint8_t>& out) {
  if (!e || e->directory) return false;
  out.assign(e->bytes.begin(), e->bytes.begin() + std::ptrdiff_t(std::min(maxBytes, e->bytes.size())));
  return true;
}

// With the system's words for why not, as the real service gives them.
bool readWritable(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                  std::string& reason) {
  const MemoryEntry* e = find(path);
  reason = !e ? "No such file or directory" : e->directory ? "Is a directory"
           : e->readOnly ? "read-only" : "";
  return reason.empty() && readInto(e, maxBytes, out);
}

bool readRegular(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
  return readInto(find(path), maxBytes, out);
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

std::vector<platform::DirectoryEntry> list() {
  std::vector<platform::DirectoryEntry> out;
  out.reserve(entries.size());
  for (const MemoryEntry& e : entries) out.push_back({e.name, e.readOnly});
  return out;
}

} // namespace

std::vector<MemoryEntry>& memoryFiles() { return entries; }

void serveFilesFromMemory() {
  platform::fileServices() = {matchName, readWritable, replace, list, readRegular};
}

const MemoryEntry* findMemoryFile(const std::string& name) { return find(name); }

} // namespace fuzzing
