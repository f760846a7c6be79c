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
  bool onDisk = true; // false while a roster that --import makes is not yet written
  // What the load saw of the file that no roster of the game has, until a save rewrites it:
  // a name as an object file's (*.ITM), and among its occupied records (`characters`)
  // those with no race or class of the game's tables.
  bool objectFileName = false;
  uint8_t characters = 0, oddCharacters = 0;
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

// How the roster is opened. The editor and --import write it back, so it must be writable;
// --list and --export only read it. `createIfMissing`: a roster that does not exist yet
// starts with no records (noCharacters) and the first write creates it.
enum class Access { readWrite, readOnly, createIfMissing };

enum class LoadResult { ok, cannotAccess, noCharacters };
// Reads rosterPath. On cannotAccess, `reason` says why in the system's words.
LoadResult loadRoster(std::string& reason, Access access = Access::readWrite);
LoadResult loadRoster();
// The message for a failed load, naming the roster as `name`.
std::string loadMessage(LoadResult result, const std::string& name);
// The same for the shell's user, on standard error: roster::loadProblem (roster/notices.h).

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

// The save without the screen, for the editor's save and --import alike: the backup
// first when backupOnSave asks for one (the run's first save of a file on disk), then the
// bytes through a temporary file and a rename, keeping permission bits, owner and links;
// a roster not yet on disk is created. On failure the file is as it was and `reason` says
// why in the system's words.
enum class SaveResult { ok, backupFailed, writeFailed };
SaveResult writeRoster(std::string& reason);
// What the last writeRoster has left that the user must know beyond its result: a file that
// may be damaged, where its old bytes are, another program's version kept. One line each,
// none for a save that went as it should; names as shown on the screen or, for the shell's
// user, as typed.
std::vector<std::string> saveAftermath(bool forScreen);
// Writes the roster; on failure shows the error box and keeps the unsaved-changes flag.
// A roster no longer on disk is written again with the permission bits it had.
bool saveRoster();
void markModified(bool flag);

} // namespace roster
