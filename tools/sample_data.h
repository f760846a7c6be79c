// Builders for character records, rosters and object files that the project makes for
// itself: the bundled sample data and the test fixtures come from here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/record.h"

namespace samples {

using Bytes = std::vector<uint8_t>;

// A character record with every uninterpreted byte set to a recognisable pattern, so a
// round trip shows whether anything the editor does not own was touched.
struct CharacterBuilder {
  roster::CharacterRecord record;

  explicit CharacterBuilder(std::string_view name);
  CharacterBuilder& race(uint8_t v);
  CharacterBuilder& charClass(uint8_t v);
  CharacterBuilder& level(uint8_t v);
  CharacterBuilder& curLevel(uint8_t v);
  CharacterBuilder& experience(int32_t v);
  CharacterBuilder& gold(int32_t v);
  CharacterBuilder& hitPoints(int16_t cur, int16_t max);
  CharacterBuilder& spellPoints(int16_t cur, int16_t max);
  CharacterBuilder& attacks(uint8_t v);
  CharacterBuilder& baseAC(int16_t v);
  CharacterBuilder& condition(uint16_t v);
  CharacterBuilder& ability(int k, uint8_t cur, uint8_t max);
  CharacterBuilder& spellLevel(int k, uint8_t v);
  // slot k from 1 to 8
  CharacterBuilder& slot(int k, uint8_t item, uint8_t flags, uint8_t extra);
  CharacterBuilder& emptySlot(int k);
  roster::CharacterRecord build() const { return record; }
};

// An empty slot: byte 0 is zero, the rest keeps a pattern.
roster::CharacterRecord emptyRecord();

Bytes rosterFile(const std::vector<roster::CharacterRecord>& records);

struct ObjectSpec {
  std::string name;
  uint8_t flag = 0;
};
// Object records of 94 bytes: the name, a zero byte, the flag at offset 26.
Bytes objectFile(const std::vector<ObjectSpec>& objects);

// The bundled sample roster and object files.
Bytes sampleRoster();
Bytes sampleWeapons(); // more objects than the object list shows at once
Bytes sampleArmour();

bool writeFile(const std::string& path, const Bytes& bytes);

} // namespace samples
