// What the user is told about the roster file itself, on the screen and on standard
// error alike: why it cannot be used, and whether a save would cut it short. Words only;
// the callers decide where they go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "roster/roster.h"

namespace roster {

// A file the game wrote is a whole number of records, 100 at most. Any other size is read
// as far as whole records go (the first 100 of them), and a save writes back those only.
bool isWholeRosterSize(uint64_t size);

struct PartialFile {
  bool partial = false; // the file at rosterPath, as read or last saved, is no whole roster
  uint64_t size = 0;    // its size in bytes
};
// The roster file at rosterPath, while it is still the file the load or the last save left.
PartialFile partialFile();

// A file of whole records that the game never wrote as a roster: one named as an object
// file is (*.ITM, any letter case), or one most of whose occupied records have a race or
// class outside the game's tables (a roster the game wrote has none such; one odd record
// among characters does not make a file no roster). Said while the file is still the one
// the load left, until a save writes it anew.
struct RosterDoubt {
  bool doubtful = false;
  std::string reason; // "its name is an object file's (*.ITM)", "3 of its 4 characters ..."
};
RosterDoubt rosterDoubt();
// "NAME does not look like a roster", the start of every warning about such a file.
std::string doubtText(const std::string& name);

// "NAME is not a whole roster (31037 bytes)", the start of every warning about such a file.
std::string partialText(const std::string& name, uint64_t size);
// The bytes the roster's records take, as far as they were read: what --list and
// --export show of such a file.
std::size_t bytesRead();

// How the roster was named and is to be used, so that the message for a failed load says
// what to do in that case.
struct LoadAsked {
  std::string typed;   // the name as the user typed it (or the default)
  bool named = true;   // false when the roster is the default, taken without a FILE
  Access access = Access::readWrite;
};
// One line for the shell's user: "vantor: ", the roster as typed, the system's reason,
// and what to do where that is not plain; empty for a load that went well.
std::string loadProblem(LoadResult result, const LoadAsked& asked, const std::string& reason);

} // namespace roster
