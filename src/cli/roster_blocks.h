// The --list --long output: every value the character sheet and its dialogs show, one
// character to a block, each line naming the character, so that a line-by-line diff of
// two rosters (git's textconv) says whose value changed. Reads the roster only.
#pragma once

#include <string>

namespace cli {

// For each occupied slot among 1..recordCount, in slot order, a block of lines
// "[NAME] Label: value", the first "[NAME] Slot: N", blocks one blank line apart; names
// in UTF-8. Objects go by name when the object catalogue is loaded, else by number.
std::string rosterBlocks();

} // namespace cli
