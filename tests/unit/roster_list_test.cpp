// The --list table: columns, alignment, which slots appear, and names turned from code
// page 437 into UTF-8.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/roster_blocks.h"
#include "cli/roster_list.h"
#include "objects/catalogue.h"
#include "roster/roster.h"
#include "sample_data.h"

using samples::CharacterBuilder;

namespace {

// Fills the global roster that rosterTable() and rosterBlocks() read. The count is passed apart
// from the records, so a test can leave records lying beyond it. The caller must pass no more
// records than there are slots.
void setRoster(const std::vector<roster::CharacterRecord>& records, int count) {
  // The roster outlives each test, so slots this call does not fill must not keep an earlier
  // test's characters.
  roster::resetRoster();
  for (std::size_t i = 0; i < records.size(); ++i) roster::roster().slots[i] = records[i];
  // The count is narrowed to eight bits: 255 is the largest that survives, and 256 would become 0.
  roster::roster().recordCount = uint8_t(count);
}

// Slot 2 is empty and gets no row, yet the rows after it keep their own numbers: 1, 3, 4, 5.
TEST(RosterList, OccupiedSlotsInAlignedColumns) {
  roster::CharacterRecord full = CharacterBuilder("x").race(1).charClass(2).build();
  // The letters A to P fill the name's 16 bytes with no terminator, so reading the name has to
  // stop at the field's width.
  for (int k = 0; k < 16; ++k) full.bytes[std::size_t(k)] = uint8_t('A' + k); // no zero byte
  // Zed holds the largest 32-bit and 16-bit values, which set the widths of the number columns.
  // The fourth name is three characters but eight bytes in UTF-8, so padding has to count
  // characters: 3 plus 15 spaces makes the same 18 columns as "Ann".
  setRoster({CharacterBuilder("Ann").build(),
             samples::emptyRecord(),
             CharacterBuilder("Zed").race(6).charClass(12).level(99).experience(2147483647)
                 .gold(2147483647).hitPoints(1, 32767).spellPoints(0, -5).build(),
             CharacterBuilder("\x8E\x01\x1B").race(9).charClass(200).level(0).build(),
             full,
             CharacterBuilder("Past the count").build()},
            5);
  EXPECT_EQ(cli::rosterTable(),
            "Slot  Name              Race   Class     Level  Experience  Max HP  Max SP        Gold\n"
            "   1  Ann               Human  Warrior       1           0      10       0           0\n"
            "   3  Zed               Gnome  Illusion     99  2147483647   32767      -5  2147483647\n"
            "   4  \u00C4\u263A\u2190               #9     #200          0           0      10       0           0\n"
            "   5  ABCDEFGHIJKLMNOP  Elf    Rogue         1           0      10       0           0\n");
}

TEST(RosterList, ColumnsNarrowToTheirHeadings) {
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int. Its
  // 11 characters widen the Gold column beyond its heading.
  setRoster({CharacterBuilder("Bo").experience(-1).gold(-2147483647 - 1).build()}, 1);
  EXPECT_EQ(cli::rosterTable(),
            "Slot  Name  Race   Class    Level  Experience  Max HP  Max SP         Gold\n"
            "   1  Bo    Human  Warrior      1          -1      10       0  -2147483648\n");
}

TEST(RosterList, SlotNumbersUpToOneHundred) {
  std::vector<roster::CharacterRecord> records(100, samples::emptyRecord());
  records[99] = CharacterBuilder("Last").build();
  setRoster(records, 100);
  const std::string table = cli::rosterTable();
  // The leading newline pins the number to the start of a row: index 99 shows as 100,
  // right-aligned under the four letters of "Slot".
  EXPECT_NE(table.find("\n 100  Last  "), std::string::npos) << table;
  // One newline ends the heading and one the single row, so the 99 empty slots leave not even a
  // blank line.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2);
}

} // namespace

namespace {

// --list --long: the slot and every value on a line of its own, each naming the
// character; unknown table bytes by number, objects empty, by number or marked.
TEST(RosterBlocks, EveryValueOnALineThatNamesTheCharacter) {
  // Abilities, spell levels and objects are numbered from 1 here: ability 5 is Luck, spell level 2
  // is Conjurer. Objects 2 and 3 get their star from the third argument, 128 or 32. The current
  // spell points, 1, appear nowhere in the block.
  setRoster({samples::emptyRecord(),
             CharacterBuilder("Zo\x94").race(9).charClass(3).condition(2).level(7)
                 .experience(900).gold(12).hitPoints(3, 30).spellPoints(1, 9).attacks(2)
                 .baseAC(-4).ability(1, 4, 17).ability(5, 0, 12).spellLevel(2, 6)
                 .slot(1, 7, 0, 0).slot(2, 11, 128, 255).slot(3, 9, 32, 0).build(),
             CharacterBuilder("Bo").build()},
            2);
  const std::string blocks = cli::rosterBlocks();
  const std::string expected =
      "[Zo\u00F6] Slot: 2\n[Zo\u00F6] Name: Zo\u00F6\n[Zo\u00F6] Race: #9\n"
      "[Zo\u00F6] Class: Bard\n[Zo\u00F6] Condition: 2\n[Zo\u00F6] Level: 7\n"
      "[Zo\u00F6] Experience: 900\n[Zo\u00F6] Max HP: 30\n[Zo\u00F6] Current HP: 3\n"
      "[Zo\u00F6] Max SP: 9\n[Zo\u00F6] Attacks: 2\n[Zo\u00F6] Base AC: -4\n"
      "[Zo\u00F6] Strength: 17\n[Zo\u00F6] IQ: 10\n[Zo\u00F6] Dexterity: 10\n"
      "[Zo\u00F6] Constitution: 10\n[Zo\u00F6] Luck: 12\n[Zo\u00F6] Gold: 12\n"
      "[Zo\u00F6] Spell level Sorcerer: 0\n[Zo\u00F6] Spell level Conjurer: 6\n"
      "[Zo\u00F6] Spell level Magician: 0\n[Zo\u00F6] Spell level Wizard: 0\n"
      "[Zo\u00F6] Spell level Archmage: 0\n[Zo\u00F6] Object 1: 7\n[Zo\u00F6] Object 2: 11*\n"
      "[Zo\u00F6] Object 3: 9*\n[Zo\u00F6] Object 4: empty\n[Zo\u00F6] Object 5: empty\n"
      "[Zo\u00F6] Object 6: empty\n[Zo\u00F6] Object 7: empty\n[Zo\u00F6] Object 8: empty\n";
  EXPECT_EQ(blocks, expected); // Bo is past recordCount
  setRoster({CharacterBuilder("A").build(), CharacterBuilder("B").build()}, 2);
  const std::string two = cli::rosterBlocks();
  // A blank line separates two blocks, while the single block above ends without one.
  EXPECT_NE(two.find("[A] Object 8: empty\n\n[B] Slot: 2\n"), std::string::npos) << two;
}

// With an object file read, objects go by name as on the sheet (in UTF-8, marked with "*"
// as ever); a number past the file's objects stays a number.
TEST(RosterBlocks, ObjectsByNameWhenAnObjectFileIsRead) {
  // Object numbers count from 0, so number 0 is the Torch and not an empty slot; slot 5, never
  // set, is the empty one.
  setRoster({CharacterBuilder("Al")
                 .slot(1, 0, 0, 0).slot(2, 1, 0x80, 255).slot(3, 2, 0, 0).slot(4, 200, 0x20, 0)
                 .build()},
            1);
  objects::resetCatalogue();
  objects::readObjectFile(samples::objectFile({{"Torch"}, {"Long Sword", 1}, {"\x9Bpee"}}),
                          objects::catalogue());
  objects::catalogue().loaded = true;
  const std::string blocks = cli::rosterBlocks();
  // The catalogue is global too: left loaded, it would turn numbers into names in tests that run
  // later. The text is already held in blocks, so the checks below are unaffected.
  objects::resetCatalogue();
  // Each line is sought with its newline, so "Torch" would not match if a star followed it.
  for (const char* line : {"[Al] Object 1: Torch\n", "[Al] Object 2: Long Sword*\n",
                           "[Al] Object 3: \u00A2pee\n", "[Al] Object 4: 200*\n",
                           "[Al] Object 5: empty\n"})
    EXPECT_NE(blocks.find(line), std::string::npos) << line << blocks;
}

} // namespace

