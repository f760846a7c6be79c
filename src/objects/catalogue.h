// The object catalogue: the one global table of object names and flags read from an
// object file ("*.ITM") beside the roster, and the search and choice of that file.
// Object files are only ever read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace objects {

constexpr int maxObjectFiles = 20;
constexpr int maxObjects = 256;
constexpr uint8_t objectNameCapacity = 24;

// What the editor takes from one 94-byte object record.
struct ObjectRecord {
  std::string objName; // up to the first zero byte, cut to 24 characters
  uint8_t objFlag = 0;
};

struct ObjectCatalogue {
  // fileNames[k - 1] is entry k, the name exactly as the directory gives it; the file
  // list shows only its first 12 characters but opens the whole name.
  std::array<std::string, maxObjectFiles> fileNames{};
  uint8_t fileCount = 0;
  // Entry 0 is the empty entry (no object); entry j is object j - 1. Laid out as a pick
  // list's items from entry 0.
  std::array<std::string, maxObjects + 1> objectNames{};
  std::array<bool, maxObjects + 1> objectFlags{};
  uint16_t objectCount = 0;
  bool loaded = false;
  // The object list's position, kept for the whole run.
  int16_t listSelected = 1;
  int16_t listTop = 1;
};

ObjectCatalogue& catalogue();
// The state at program start: nothing loaded, the object list at its first entry.
void resetCatalogue();

enum class LoadResult : uint8_t { read = 0, noFiles = 1, cannotOpen = 2, cancelled = 3 };

// Name and flag of one record. Takes the record's bytes; fewer than 94 are read as they
// come, with a missing flag byte read as zero.
ObjectRecord readObjectRecord(std::span<const uint8_t> record);

// Fills objectNames, objectFlags and objectCount from the bytes of a whole object file:
// one object per full 94-byte record, at most 256; a remainder is ignored. Touches no
// other field.
void readObjectFile(std::span<const uint8_t> bytes, ObjectCatalogue& into);

// A name ends in ".ITM" in any letter case.
bool isObjectFileName(std::string_view name);

// Rebuilds fileNames and fileCount from directory entries, in their order: object file
// names without the read-only mark, the first 20 of them.
void chooseFileNames(std::span<const platform::DirectoryEntry> entries, ObjectCatalogue& into);

// Finds the object files of `directory` ("" for the current one, else a path ending in
// its separator: the game keeps them beside the roster), lets the user choose one when
// there are several, and reads it. Leaves `loaded` to the caller. On every result but
// `read` the objects held so far stay as they were.
LoadResult loadCatalogue(const std::string& directory = {});

// The same without the screen, for a listing: the object file at `path` (false with the
// reason when it cannot be read), or the one object file of `directory` (false when it has
// none or several, since nobody is there to choose). Sets `loaded` when it reads one.
bool loadObjectFile(const std::string& path, std::string& reason);
bool loadOnlyObjectFile(const std::string& directory);

} // namespace objects
