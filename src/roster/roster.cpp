// Loading, saving and the unsaved-changes marker. File access goes through the
// platform's file services; the screen is touched only for the marker and status line.
#include "roster/roster.h"

#include <algorithm>

#include "platform/files.h"
#include "roster/titles.h"
#include "screen/colours.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"

namespace roster {
namespace {

Roster state;

// Longest name for which the main screen, the marker and the quit question lay out.
constexpr std::size_t longestShownName = 46;

// A long file name gives up its first characters to "...", so the reason still shows.
std::string saveFailureText(const std::string& reason) {
  const std::string before = " Can't save ", after = ": " + reason + ".";
  std::string name = state.rosterFileName;
  const std::size_t longest = screen::longestError;
  const std::size_t room = longest - std::min(longest, before.size() + after.size());
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  return (before + name + after).substr(0, longest);
}

} // namespace

Roster& roster() { return state; }
void resetRoster() { state = Roster{}; }

CharacterRecord& record(int slot) { return state.slots[std::size_t(slot - 1)]; }
CharacterRecord& currentRecord() { return record(state.currentIndex); }

bool hasCurrentRecord() { return state.currentIndex >= 1 && state.currentIndex <= rosterCapacity; }

bool isOccupied(int slot) {
  return slot >= 1 && slot <= rosterCapacity && record(slot).occupied();
}

std::string nameText(int slot) { return record(slot).name(); }

std::string shownFileName() {
  const std::string& name = state.rosterFileName;
  if (name.size() <= longestShownName) return name;
  return "..." + name.substr(name.size() - (longestShownName - 3));
}

LoadResult loadRoster(std::string& reason) {
  // From here on the roster is read and saved under the name it really has on disk.
  state.rosterPath = platform::matchNameIgnoringCase(state.rosterPath);
  std::vector<uint8_t> bytes;
  if (!platform::readWritableFile(state.rosterPath, recordSize * rosterCapacity, bytes, reason))
    return LoadResult::cannotAccess;
  state.recordCount = uint8_t(bytes.size() / recordSize);
  for (std::size_t i = 0; i < state.recordCount; ++i)
    for (std::size_t b = 0; b < recordSize; ++b)
      state.slots[i].bytes[b] = bytes[i * recordSize + b];
  state.currentIndex = 0;
  for (int i = 1; i <= state.recordCount; ++i) {
    if (isOccupied(i)) {
      state.currentIndex = uint8_t(i);
      return LoadResult::ok;
    }
  }
  return LoadResult::noCharacters;
}

LoadResult loadRoster() {
  std::string reason;
  return loadRoster(reason);
}

std::string loadMessage(LoadResult result, const std::string& name) {
  switch (result) {
  case LoadResult::cannotAccess:
    return "Can't access " + name + ". Make sure it's present and not read-only.";
  case LoadResult::noCharacters:
    return "There are no characters in " + name + ".";
  case LoadResult::ok:
    break;
  }
  return {};
}

std::vector<uint8_t> rosterBytes() {
  std::vector<uint8_t> out;
  for (int i = 1; i <= state.recordCount; ++i)
    if (isOccupied(i)) out.insert(out.end(), record(i).bytes.begin(), record(i).bytes.end());
  return out;
}

bool saveRoster() {
  screen::showStatus(" Saving...");
  std::string reason;
  if (!platform::replaceFile(state.rosterPath, rosterBytes(), reason)) {
    screen::showStatus(mainStatusText);
    screen::showError(saveFailureText(reason));
    return false;
  }
  markModified(false);
  screen::showStatus(mainStatusText);
  return true;
}

void markModified(bool flag) {
  state.modified = flag;
  const int column = 77 - int(shownFileName().size());
  screen::putText(column, 3, flag ? "*" : " ", screen::lightGrey, screen::blue);
}

} // namespace roster
