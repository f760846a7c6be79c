// The in-memory roster: 100 slots of character records read once at start-up, the
// unsaved-changes flag with its marker, and the save that writes the occupied slots back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
// Writes the roster; on failure shows the error box and keeps the unsaved-changes flag.
bool saveRoster();
void markModified(bool flag);

} // namespace roster
