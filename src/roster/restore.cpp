// Restore works on the records alone; the marker it sets is the roster's own.
#include "roster/restore.h"

#include "roster/roster.h"

namespace roster {

void restoreAll() {
  bool restored = false;
  for (int i = 1; i <= roster().recordCount; ++i) {
    if (!isOccupied(i)) continue;
    CharacterRecord& r = record(i);
    r.setU16(offset::curHP, uint16_t(r.maxHP()));
    r.setU16(offset::curSP, uint16_t(r.maxSP()));
    r.setU8(offset::curLevel, r.level());
    r.setU16(offset::condition, 0);
    for (int k = 1; k <= 5; ++k) r.setU8(offset::curAbility + k - 1, r.maxAbility(k));
    restored = true;
  }
  if (restored) markModified(true);
}

} // namespace roster
