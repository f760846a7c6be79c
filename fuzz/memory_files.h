// Files held in memory, served to the program through the file-service table
// (platform/files.h), so that a fuzz input needs no directory on disk. It answers as the
// real services do for plain names in one directory: the letter case rule, read-only
// meaning no write permission bit, a directory that cannot be read as a file, a save
// refused on a file that is gone or read-only, an identity that changes with every save
// (so that the program sees no other writer), a backup copied beside the roster.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

struct MemoryEntry {
  std::string name;
  std::vector<uint8_t> bytes;
  bool readOnly = false;
  bool directory = false;
  int saves = 0; // how many times replaceFile wrote it
};

// In the order a listing gives them.
std::vector<MemoryEntry>& memoryFiles();
// Puts memoryFiles() behind the file services.
void serveFilesFromMemory();
const MemoryEntry* findMemoryFile(const std::string& name);

} // namespace fuzzing
