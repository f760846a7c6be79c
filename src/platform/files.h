// File services for the roster and the object files: proving access, reading, saving
// through a temporary file and a rename, and listing the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Reads up to maxBytes from the start of a file that can be opened for both reading and
// writing. A file without any write permission bit counts as read-only, for root too.
// False when the file cannot be had that way.
bool readWritableFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out);

// Replaces the file's contents with bytes so that a failure at any step leaves the old
// file as it was and no temporary file behind. Keeps the file's permission bits. On
// failure returns false with the system's reason in `reason`.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason);

struct DirectoryEntry {
  std::string name;
  bool readOnly = false; // no write permission bit at all
};

// The entries of the current directory, in the order the directory gives them.
std::vector<DirectoryEntry> listCurrentDirectory();

// Reads a regular file for reading only; false when it cannot be opened or is not a
// regular file.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out);

} // namespace platform
