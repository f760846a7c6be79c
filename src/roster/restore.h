// Restore: every character's current values back to its maximums.
#pragma once

namespace roster {

// Sets the current hit points, spell points, level and abilities of every occupied slot to
// their maximums and clears its condition. Marks the roster changed whenever a slot is
// occupied, even where nothing was below its maximum.
void restoreAll();

} // namespace roster
