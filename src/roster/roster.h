// The in-memory roster: 100 slots of character records read once at start-up, the
// unsaved-changes flag with its marker, and the save that writes the occupied slots back,
// with what it needs to notice a file changed or removed behind the editor's back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "roster/record.h"

namespace roster {

// The roster opened when the command line names none.
inline constexpr const char* defaultRosterName = "ROSTER.CHR";

struct Roster {
  std::array<CharacterRecord, rosterCapacity> slots{}; // slot i is slots[i - 1]
  uint8_t recordCount = 0;
  uint8_t currentIndex = 0;
  bool modified = false;
  std::string rosterFileName = defaultRosterName; // the name as shown
  std::string rosterPath = defaultRosterName;     // the file opened and saved
  unsigned marks = 0; // how often markModified(true) was called: the undo history's clue
  platform::FileIdentity identity{}; // the file as the load or the last save left it
  bool backupOnSave = false;         // -b: keep the file on disk as NAME~ first
  bool backupMade = false;           // the run's first successful save has been made
};

Roster& roster();
void resetRoster();

CharacterRecord& record(int slot);
CharacterRecord& currentRecord();
// True when currentIndex names one of the slots, which the sheet and its dialogs need.
bool hasCurrentRecord();
bool isOccupied(int slot);
std::string nameText(int slot);

// The file name as laid out on the main screen: names too long for the quit question's
// box keep their last characters behind "...".
std::string shownFileName();

enum class LoadResult { ok, cannotAccess, noCharacters };
// Reads rosterPath. On cannotAccess, `reason` says why in the system's words.
LoadResult loadRoster(std::string& reason);
LoadResult loadRoster();
// The message for a failed load, naming the roster as `name`.
std::string loadMessage(LoadResult result, const std::string& name);

// The bytes a save writes: the occupied slots among 1..recordCount in slot order.
std::vector<uint8_t> rosterBytes();
// What is at rosterPath now, against what the load or the last save left there. A file
// the system cannot look at counts as unchanged: the save then says why it fails.
enum class DiskState { unchanged, changed, removed };
DiskState diskState();

// The backup a save with backupOnSave makes: rosterPath, or rosterFileName for the screen,
// with the simple-backup suffix.
std::string backupPath();
std::string shownBackupName();

// Writes the roster; on failure shows the error box and keeps the unsaved-changes flag.
// A roster no longer on disk is written again with the permission bits it had.
bool saveRoster();
void markModified(bool flag);

} // namespace roster
