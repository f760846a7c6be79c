// The --list table: columns, alignment, which slots appear, and names turned from code
// page 437 into UTF-8.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/roster_list.h"
#include "roster/roster.h"
#include "sample_data.h"

using samples::CharacterBuilder;

namespace {

void setRoster(const std::vector<roster::CharacterRecord>& records, int count) {
  roster::resetRoster();
  for (std::size_t i = 0; i < records.size(); ++i) roster::roster().slots[i] = records[i];
  roster::roster().recordCount = uint8_t(count);
}

TEST(RosterList, OccupiedSlotsInAlignedColumns) {
  roster::CharacterRecord full = CharacterBuilder("x").race(1).charClass(2).build();
  for (int k = 0; k < 16; ++k) full.bytes[std::size_t(k)] = uint8_t('A' + k); // no zero byte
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
  EXPECT_NE(table.find("\n 100  Last  "), std::string::npos) << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2);
}

} // namespace
