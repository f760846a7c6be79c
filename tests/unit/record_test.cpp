// Record accessors and names: little-endian fields at their offsets, names and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "roster/record.h"
#include "sample_data.h"

using roster::CharacterRecord;
namespace offset = roster::offset;

namespace {

// Raw offset setters go in and named getters come out, so a wrong offset or a lost sign shows up
// on either side. For instance, -2 goes in as the unsigned 0xFFFE, lies as FE FF at bytes 32 and
// 33, and must read back as -2.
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
  // Slot 8 keeps its item and flags side by side at 54 and 55, but its extra byte apart at 63,
  // right before experience at 64.
  r.setSlotItem(8, 7);
  r.setSlotFlags(8, 0x40);
  r.setSlotExtra(8, 255);
  EXPECT_EQ(r.bytes[54], 7);
  EXPECT_EQ(r.bytes[55], 0x40);
  EXPECT_EQ(r.bytes[63], 255);
}

// Each typed setter writes its own field, lowest byte first, and not one byte more.
TEST(Record, TypedSettersWriteOnlyTheirOwnBytes) {
  using R = CharacterRecord;
  // The setters are lambdas without captures, so they convert to the plain function pointer;
  // `stored` lists the bytes in record order from absolute offset `at`.
  struct Case {
    const char* field;
    void (*set)(R&);
    std::size_t at;
    std::vector<uint8_t> stored;
  };
  // Ability and spell level numbers start at 1: current ability 5 lands at 24 and maximum ability
  // 1 right behind it at 25, so an index off by one would hit a neighbouring field.
  const Case cases[] = {
      {"condition", [](R& r) { r.setCondition(0x0102); }, 16, {0x02, 0x01}},
      {"race", [](R& r) { r.setRace(6); }, 18, {6}},
      {"class", [](R& r) { r.setCharClass(12); }, 19, {12}},
      {"current ability 1", [](R& r) { r.setCurAbility(1, 17); }, 20, {17}},
      {"current ability 5", [](R& r) { r.setCurAbility(5, 3); }, 24, {3}},
      {"maximum ability 1", [](R& r) { r.setMaxAbility(1, 18); }, 25, {18}},
      {"maximum ability 5", [](R& r) { r.setMaxAbility(5, 4); }, 29, {4}},
      {"base AC", [](R& r) { r.setBaseAC(-3); }, 30, {0xFD, 0xFF}},
      {"max HP", [](R& r) { r.setMaxHP(0x1234); }, 32, {0x34, 0x12}},
      {"current HP", [](R& r) { r.setCurHP(-1); }, 34, {0xFF, 0xFF}},
      {"current SP", [](R& r) { r.setCurSP(300); }, 36, {0x2C, 0x01}},
      {"max SP", [](R& r) { r.setMaxSP(32767); }, 38, {0xFF, 0x7F}},
      {"experience", [](R& r) { r.setExperience(0x01020304); }, 64, {0x04, 0x03, 0x02, 0x01}},
      {"gold", [](R& r) { r.setGold(-2); }, 68, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"current level", [](R& r) { r.setCurLevel(7); }, 72, {7}},
      {"level", [](R& r) { r.setLevel(99); }, 73, {99}},
      {"spell level 1", [](R& r) { r.setSpellLevel(1, 8); }, 74, {8}},
      {"spell level 5", [](R& r) { r.setSpellLevel(5, 2); }, 78, {2}},
      {"attacks", [](R& r) { r.setAttacks(255); }, 83, {255}},
  };
  R before;
  // The fill runs from 0xA0 to 0xC4, and no case stores a byte in that range, so a setter that
  // writes nothing fails just as one that writes too much does.
  for (std::size_t k = 0; k < roster::recordSize; ++k) before.bytes[k] = uint8_t(0xA0 + k % 37);
  for (const Case& c : cases) {
    R r = before;
    c.set(r);
    R expected = before;
    std::copy(c.stored.begin(), c.stored.end(), expected.bytes.begin() + std::ptrdiff_t(c.at));
    EXPECT_EQ(r.bytes, expected.bytes) << c.field;
  }
}

// A shorter name overwrites only its own letters and one closing zero; the old tail stays behind
// it, so a reader must stop at the first zero.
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
  // All sixteen bytes are letters, 'a' to 'p', leaving no zero to stop at: the length limit alone
  // must end the name.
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
  // These tables count from 0, unlike the ability setters, which count from 1.
  EXPECT_EQ(roster::abilityNames[3], "Constitution");
  EXPECT_EQ(roster::spellClassNames[0], "Sorcerer");
  // The loop goes over pointers because a braced list of the tables themselves would copy them.
  for (const auto* t : {&roster::raceNames, &roster::classNames, &roster::abilityNames,
                        &roster::spellClassNames})
    for (const auto& e : t->items) EXPECT_LE(e.size(), t->capacity) << e;
}

} // namespace
