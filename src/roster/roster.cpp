// Loading, saving and the unsaved-changes marker. File access goes through the
// platform's file services; the screen is touched only for the marker and status line.
#include "roster/roster.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "roster/history.h"
#include "roster/titles.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"

namespace roster {
namespace {

Roster state;

// Longest name for which the main screen, the marker and the quit question lay out.
constexpr std::size_t longestShownName = 46;

// A long file name gives up its first characters to "...", so the reason still shows.
std::string failureText(const std::string& before, std::string name, const std::string& reason) {
  const std::string after = ": " + reason + ".";
  const std::size_t longest = screen::longestError;
  const std::size_t room = longest - std::min(longest, before.size() + after.size());
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  return (before + name + after).substr(0, longest);
}

// before + name + after within the error box, the name giving up its first characters.
std::string fitted(const std::string& before, std::string name, const std::string& after) {
  const std::size_t longest = screen::longestError;
  const std::size_t room = longest - std::min(longest, before.size() + after.size());
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  return (before + name + after).substr(0, longest);
}

std::string saveFailureText(const std::string& reason) {
  return failureText(" Can't save ", state.rosterFileName, reason);
}

// Keeps the file as it is on disk before the run's first save touches it. A roster that
// is gone, or was never there, has nothing to keep.
bool makeBackup(std::string& reason) {
  if (!state.backupOnSave || state.backupMade) return true;
  const platform::FileIdentity now = platform::fileIdentity(state.rosterPath);
  if (!state.onDisk || (now.known && !now.present)) return true;
  return platform::copyFile(state.rosterPath, backupPath(), reason);
}

// The roster's bytes go to disk: into the file as it stands, as a new file when it has
// gone (with the permission bits it was read with), or as the first file of a roster
// that --import makes.
bool writeBytes(std::string& reason) {
  const std::vector<uint8_t> bytes = rosterBytes();
  if (!state.onDisk) {
    state.onDisk = platform::createNewFile(state.rosterPath, bytes, reason);
    return state.onDisk;
  }
  const platform::FileIdentity now = platform::fileIdentity(state.rosterPath);
  if (now.known && !now.present && state.identity.present)
    return platform::createFile(state.rosterPath, bytes, state.identity.mode, reason);
  return platform::replaceFile(state.rosterPath, bytes, reason);
}

// "WEAPONS.ITM" in any letter case: the game's object files, which a slip of the tab key
// names as easily as the roster.
bool namedAsObjectFile(const std::string& path) {
  constexpr std::string_view suffix = ".ITM";
  if (path.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), path.end() - std::ptrdiff_t(suffix.size()),
                    [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? char(b - 32) : b); });
}

void noteWhatWasRead() {
  state.objectFileName = state.onDisk && namedAsObjectFile(state.rosterPath);
  state.characters = state.oddCharacters = 0;
  for (int i = 1; i <= state.recordCount; ++i) {
    if (!isOccupied(i)) continue;
    ++state.characters;
    if (!hasGameRaceAndClass(record(i))) ++state.oddCharacters;
  }
}

} // namespace

Roster& roster() { return state; }
void resetRoster() {
  state = Roster{};
  resetHistory();
}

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

LoadResult loadRoster(std::string& reason, Access access) {
  // From here on the roster is read and saved under the name it really has on disk.
  state.rosterPath = platform::matchNameIgnoringCase(state.rosterPath);
  std::vector<uint8_t> bytes;
  state.onDisk = !(access == Access::createIfMissing && platform::isMissing(state.rosterPath));
  const std::size_t most = recordSize * rosterCapacity;
  const bool read =
      !state.onDisk || (access == Access::readOnly
                            ? platform::readRegularFile(state.rosterPath, most, bytes, reason)
                            : platform::readWritableFile(state.rosterPath, most, bytes, reason));
  if (!read) return LoadResult::cannotAccess;
  state.identity = platform::fileIdentity(state.rosterPath);
  state.recordCount = uint8_t(bytes.size() / recordSize);
  for (std::size_t i = 0; i < state.recordCount; ++i)
    for (std::size_t b = 0; b < recordSize; ++b)
      state.slots[i].bytes[b] = bytes[i * recordSize + b];
  state.currentIndex = 0;
  resetHistory();
  noteWhatWasRead();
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

DiskState diskState() {
  const platform::FileIdentity now = platform::fileIdentity(state.rosterPath);
  if (!now.known || !state.identity.known) return DiskState::unchanged;
  if (!now.present) return state.identity.present ? DiskState::removed : DiskState::unchanged;
  return platform::sameFile(now, state.identity) ? DiskState::unchanged : DiskState::changed;
}

std::string backupPath() { return state.rosterPath + platform::backupSuffix(); }
std::string shownBackupName() { return state.rosterFileName + platform::backupSuffix(); }

SaveResult writeRoster(std::string& reason) {
  platform::saveReport() = platform::SaveReport{};
  const platform::FileIdentity before = platform::fileIdentity(state.rosterPath);
  if (!makeBackup(reason)) return SaveResult::backupFailed;
  // The backup's copy takes its time: a file written meanwhile is not overwritten.
  if (before.known && before.present &&
      !platform::sameFile(before, platform::fileIdentity(state.rosterPath))) {
    reason = "another program changed it during the save";
    return SaveResult::writeFailed;
  }
  if (!writeBytes(reason)) {
    // A failed write into the file itself changed it (its old bytes put back, or not):
    // the next save must not take that for another program's doing.
    if (platform::saveReport().wroteInPlace && platform::sameFile(before, state.identity))
      state.identity = platform::fileIdentity(state.rosterPath);
    return SaveResult::writeFailed;
  }
  state.identity = platform::fileIdentity(state.rosterPath);
  state.backupMade = true;
  // The user has been asked, or told, once: the file is now what they chose to write.
  state.objectFileName = false;
  state.characters = state.oddCharacters = 0;
  return SaveResult::ok;
}

std::vector<std::string> saveAftermath(bool forScreen) {
  const platform::SaveReport& report = platform::saveReport();
  const auto shown = [forScreen](const std::string& path) {
    return forScreen ? screen::screenText(path) : path;
  };
  const std::string rosterName = forScreen ? state.rosterFileName : state.rosterPath;
  std::vector<std::string> lines;
  if (report.mayBeDamaged) {
    lines.push_back(fitted(" ", rosterName, " on disk may be damaged now; the changes are kept."));
    if (!report.recoveryCopy.empty())
      lines.push_back(fitted(" Its bytes before the save are in ", shown(report.recoveryCopy), "."));
  }
  if (!report.otherVersionKept.empty())
    lines.push_back(fitted(" Another program wrote it meanwhile; that version is now ",
                           shown(report.otherVersionKept), "."));
  return lines;
}

bool saveRoster() {
  screen::showStatus(" Saving...");
  screen::presentScreen(); // a slow disk must not keep the message in memory only
  std::string reason;
  const SaveResult saved = writeRoster(reason);
  if (saved != SaveResult::ok) {
    screen::showStatus(mainStatusText);
    screen::showError(saved == SaveResult::backupFailed
                          ? failureText(" Can't make the backup ", shownBackupName(), reason)
                          : saveFailureText(reason));
    for (const std::string& line : saveAftermath(true)) screen::showError(line);
    return false;
  }
  for (const std::string& line : saveAftermath(true)) screen::showError(line);
  noteSaved();
  markModified(false);
  screen::showStatus(mainStatusText);
  return true;
}

void markModified(bool flag) {
  if (flag) ++state.marks;
  state.modified = flag;
  const int column = 77 - int(shownFileName().size());
  screen::putText(column, 3, flag ? "*" : " ", screen::lightGrey, screen::blue);
}

} // namespace roster
