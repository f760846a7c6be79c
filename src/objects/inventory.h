// The O command of the sheet: the character's eight object slots, filled from the
// object list of the catalogue, and the pass that moves occupied slots to the front.
#pragma once

#include <string>

#include "objects/catalogue.h"
#include "roster/record.h"

namespace objects {

constexpr uint8_t slotEmpty = 64;

// Line k (1 to 8) of the slot list for this record and catalogue.
std::string slotEntry(const roster::CharacterRecord& record, int k, const ObjectCatalogue& cat);

// Moves the occupied slots in front of the empty ones, keeping their order and their
// slotExtra. A record with no empty slot among 1 to 7 is not written at all.
void compactSlots(roster::CharacterRecord& record);

// Works on the roster's current record; loads the catalogue on its first successful use.
void editInventory();

} // namespace objects
