// Searching, choosing and reading the object file. The reading is split from the file
// services so that any bytes at all can be fed to it; the editor never writes the file.
#include "objects/catalogue.h"

#include <algorithm>
#include <vector>

#include "screen/console.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace objects {
namespace {

constexpr std::size_t objectRecordSize = 94;
constexpr std::size_t objFlagOffset = 26;
constexpr uint8_t fileNameCapacity = 12;

ObjectCatalogue state;

// The file list box, sized to hold every name, so it never scrolls. False on Esc.
bool pickObjectFile(const ObjectCatalogue& cat, std::string& chosen) {
  const int count = cat.fileCount;
  // Centres the box on the screen's rows: the frame takes row a and row a + count + 1, leaving
  // count rows between them. With 5 files a is 10 and the bottom edge 16, so the names lie on rows
  // 11 to 15.
  const int a = (23 - count) / 2 + 1;
  screen::openDialog(30, a, 45, a + count + 1, "*.ITM", 2);
  screen::showStatus(" Choose object file to use or press ~Esc");
  // Shown in code page 437; chosen by the name the directory gave.
  std::vector<std::string> shown;
  for (int k = 0; k < count; ++k) shown.push_back(screen::screenText(cat.fileNames[std::size_t(k)]));
  const std::span<const std::string> items(shown);
  int16_t selected = 1, top = 1;
  const uint16_t key =
      screen::pickEnterOrEsc(items, fileNameCapacity, uint16_t(count), selected, top);
  screen::popWindow();
  if (key == screen::keyEsc) return false;
  // The list counts from 1 and fileNames from 0. The name is taken from the catalogue, not from
  // shown, because the converted text may not match the name on disk.
  chosen = cat.fileNames[std::size_t(selected - 1)];
  return true;
}

} // namespace

ObjectCatalogue& catalogue() {
  return state;
}

void resetCatalogue() {
  // Assigns in place, so references handed out by catalogue() stay valid and see the emptied
  // state.
  state = ObjectCatalogue{};
}

ObjectRecord readObjectRecord(std::span<const uint8_t> record) {
  ObjectRecord out;
  // The name ends at the first zero byte, or at objectNameCapacity when there is none; a shorter
  // record also bounds the search.
  const std::size_t limit = std::min<std::size_t>(record.size(), objectNameCapacity);
  const auto end = std::find(record.begin(), record.begin() + std::ptrdiff_t(limit), 0);
  out.objName.assign(record.begin(), end);
  out.objFlag = record.size() > objFlagOffset ? record[objFlagOffset] : 0;
  return out;
}

void readObjectFile(std::span<const uint8_t> bytes, ObjectCatalogue& into) {
  // Counts whole records only, up to maxObjects: 200 bytes give 2 records, and the last 12 bytes
  // are ignored.
  const std::size_t count = std::min<std::size_t>(bytes.size() / objectRecordSize, maxObjects);
  // Entry 0 is the empty one; objects are numbered from 1, so object 2 comes from bytes 94 to 187.
  // Entries above count are not cleared, so objectCount marks where the valid ones end.
  into.objectNames[0].clear();
  into.objectFlags[0] = false;
  for (std::size_t j = 1; j <= count; ++j) {
    const ObjectRecord rec =
        readObjectRecord(bytes.subspan((j - 1) * objectRecordSize, objectRecordSize));
    into.objectNames[j] = rec.objName;
    into.objectFlags[j] = rec.objFlag != 0;
  }
  into.objectCount = uint16_t(count);
}

bool isObjectFileName(std::string_view name) {
  constexpr std::string_view suffix = ".ITM";
  if (name.size() < suffix.size()) return false;
  return screen::upperText(name.substr(name.size() - suffix.size())) == suffix;
}

// Keeps the directory's order and stops at maxObjectFiles, which bounds the write into fileNames.
void chooseFileNames(std::span<const platform::DirectoryEntry> entries, ObjectCatalogue& into) {
  into.fileCount = 0;
  for (const auto& entry : entries) {
    if (into.fileCount >= maxObjectFiles) break;
    if (entry.readOnly || !isObjectFileName(entry.name)) continue;
    into.fileNames[into.fileCount++] = entry.name;
  }
}

// The directory is joined to the name as it stands, so it must end with its separator. Cancelling
// or a failed read leaves the earlier objects in place, though the file list is already new.
LoadResult loadCatalogue(const std::string& directory) {
  chooseFileNames(platform::listDirectory(directory), state);
  if (state.fileCount == 0) return LoadResult::noFiles;
  std::string chosen = state.fileNames[0];
  if (state.fileCount >= 2 && !pickObjectFile(state, chosen)) return LoadResult::cancelled;
  std::vector<uint8_t> bytes;
  if (!platform::readRegularFile(directory + chosen, std::size_t(maxObjects) * objectRecordSize,
                                 bytes))
    return LoadResult::cannotOpen;
  readObjectFile(bytes, state);
  return LoadResult::read;
}

bool loadObjectFile(const std::string& path, std::string& reason) {
  std::vector<uint8_t> bytes;
  if (!platform::readRegularFile(path, std::size_t(maxObjects) * objectRecordSize, bytes, reason))
    return false;
  readObjectFile(bytes, state);
  state.loaded = true;
  return true;
}

bool loadOnlyObjectFile(const std::string& directory) {
  chooseFileNames(platform::listDirectory(directory), state);
  std::string reason;
  // With no file or several, nothing is read and the objects stay as they were.
  return state.fileCount == 1 && loadObjectFile(directory + state.fileNames[0], reason);
}

} // namespace objects
