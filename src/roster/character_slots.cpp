// New, copied and emptied slots. The defaults are one function so that the editor's new
// character and a document's character without raw bytes cannot start apart.
#include "roster/character_slots.h"

#include <algorithm>

#include "roster/roster.h"

namespace roster {
namespace {

constexpr int objectSlots = 8;
constexpr uint8_t emptyObjectFlags = 0x40;

} // namespace

CharacterRecord newCharacter() {
  CharacterRecord r;
  r.setLevel(1);
  r.setCurLevel(1);
  r.setMaxHP(1);
  r.setCurHP(1);
  r.setAttacks(1);
  // Slots count from 1, and a slot's flags follow its item byte: k = 1 writes byte 41, k = 8 byte
  // 55.
  for (int k = 1; k <= objectSlots; ++k) r.setSlotFlags(k, emptyObjectFlags);
  return r;
}

int firstEmptySlot() {
  const Roster& r = roster();
  for (int slot = 1; slot <= r.recordCount; ++slot)
    if (!isOccupied(slot)) return slot;
  // With 5 records all occupied the answer is 6; with 100 it is 0.
  return r.recordCount < rosterCapacity ? r.recordCount + 1 : 0;
}

void placeRecord(int slot, const CharacterRecord& record) {
  Roster& r = roster();
  // The slots skipped over start to count once recordCount rises, so they are cleared first: a
  // record put in slot 8 after 5 records zeroes slots 6 and 7, and old bytes there cannot show up
  // as characters.
  for (int s = r.recordCount + 1; s < slot; ++s) r.slots[std::size_t(s - 1)] = {};
  r.recordCount = uint8_t(std::max<int>(r.recordCount, slot));
  r.slots[std::size_t(slot - 1)] = record;
}

// recordCount stays as it was, so the gap is there for firstEmptySlot to find.
void emptySlot(int slot) { roster::record(slot) = CharacterRecord{}; }

int characterCount() {
  int count = 0;
  for (int slot = 1; slot <= roster().recordCount; ++slot) count += isOccupied(slot) ? 1 : 0;
  return count;
}

void keepCurrentOccupied() {
  Roster& r = roster();
  if (isOccupied(r.currentIndex) || r.recordCount == 0) return;
  // The clamp starts the search inside 1..recordCount even when currentIndex lies outside it.
  int slot = std::clamp<int>(r.currentIndex, 1, r.recordCount);
  // With 5 records, slot 4 leads to 5 and then 1; counting the tries ends the loop when every slot
  // is empty.
  for (int tries = 0; tries < r.recordCount; ++tries, slot = slot % r.recordCount + 1) {
    if (isOccupied(slot)) {
      r.currentIndex = uint8_t(slot);
      return;
    }
  }
}

} // namespace roster
