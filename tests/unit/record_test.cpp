// Record accessors and names: little-endian fields at their offsets, names and tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/record.h"
#include "sample_data.h"

using roster::CharacterRecord;
namespace offset = roster::offset;

namespace {

TEST(Record, FieldsAreLittleEndianAtTheirOffsets) {
  CharacterRecord r;
  r.setU16(offset::maxHP, uint16_t(-2));
  r.setS32(offset::experience, 0x01020304);
  EXPECT_EQ(r.bytes[32], 0xFE);
  EXPECT_EQ(r.bytes[33], 0xFF);
  EXPECT_EQ(r.maxHP(), -2);
  EXPECT_EQ(r.bytes[64], 0x04);
  EXPECT_EQ(r.bytes[67], 0x01);
  EXPECT_EQ(r.experience(), 0x01020304);
  r.setS32(offset::gold, -1);
  EXPECT_EQ(r.gold(), -1);
  r.setSlotItem(8, 7);
  r.setSlotFlags(8, 0x40);
  r.setSlotExtra(8, 255);
  EXPECT_EQ(r.bytes[54], 7);
  EXPECT_EQ(r.bytes[55], 0x40);
  EXPECT_EQ(r.bytes[63], 255);
}

TEST(Record, NameStopsAtTheFirstZeroOrAfterSixteenBytes) {
  CharacterRecord r = samples::CharacterBuilder("Longname").build();
  r.setName("Al");
  EXPECT_EQ(r.name(), "Al");
  EXPECT_EQ(r.bytes[2], 0);
  EXPECT_EQ(std::string(r.bytes.begin() + 3, r.bytes.begin() + 8), "gname");
  EXPECT_EQ(r.bytes[8], 0);
  r.setName("Thirteen-char");
  EXPECT_EQ(r.bytes[13], 0);
  EXPECT_EQ(r.bytes[14], 0x5A); // never touched
  for (int k = 0; k < 16; ++k) r.bytes[k] = uint8_t('a' + k);
  EXPECT_EQ(r.name(), "abcdefghijklmnop");
}

TEST(Record, NameTables) {
  const std::vector<std::string> races = {"Human",    "Elf",      "Dwarf", "Hobbit",
                                          "Half-elf", "Half-orc", "Gnome"};
  const std::vector<std::string> classes = {
      "Warrior",  "Paladin",  "Rogue",  "Bard",     "Hunter",  "Monk",    "Conjurer",
      "Magician", "Sorcerer", "Wizard", "Archmage", "Monster", "Illusion"};
  const auto names = [](const roster::NameTable& t) {
    return std::vector<std::string>(t.items.begin(), t.items.end());
  };
  EXPECT_EQ(names(roster::raceNames), races);
  EXPECT_EQ(names(roster::classNames), classes);
  EXPECT_EQ(roster::abilityNames[3], "Constitution");
  EXPECT_EQ(roster::spellClassNames[0], "Sorcerer");
  for (const auto* t : {&roster::raceNames, &roster::classNames, &roster::abilityNames,
                        &roster::spellClassNames})
    for (const auto& e : t->items) EXPECT_LE(e.size(), t->capacity) << e;
}

} // namespace
