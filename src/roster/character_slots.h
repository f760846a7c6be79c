// Characters made, copied and emptied slot by slot: the record a new character starts
// from, the slot it goes into, and keeping currentIndex on a character when slots empty.
// Records only: nothing here draws or asks.
#pragma once

#include "roster/record.h"

namespace roster {

// A new character's record: every value at the least the sheet's dialogs accept (level
// and current level 1, max and current hit points 1, attacks 1, ability scores, spell
// points and spell levels 0), base AC, experience and gold 0, condition OK, the eight
// object slots empty (item 0, flags 64, extra 0) and every other byte 0. It has no name:
// byte 0 is 0 until the caller gives it one.
CharacterRecord newCharacter();

// The slot a new character goes into: the first empty one among 1..recordCount, else
// the one after the last record; 0 when all 100 hold a character.
int firstEmptySlot();

// Puts `record` into `slot` (1..100), raising recordCount to it when it lies beyond.
void placeRecord(int slot, const CharacterRecord& record);

// Empties a slot: all of its bytes 0, as a slot never written is. The save leaves it out.
void emptySlot(int slot);

// The occupied slots among 1..recordCount.
int characterCount();

// When the slot at currentIndex holds no character (it was emptied, or an undo took the
// character away), currentIndex moves to the next one that does, wrapping; it stays where
// it is when none does.
void keepCurrentOccupied();

} // namespace roster
