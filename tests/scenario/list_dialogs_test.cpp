// The ability-score and spell-level lists over the main screen: their entries, the value
// dialog behind Enter, what is stored and marked, and the screen that comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/main_screen.h"
#include "roster/record.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"
#include "sheet/list_dialogs.h"

using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
namespace scan = screen::scan;

namespace {

// The selected entry is told from the others by its attribute alone, so barEntry searches for
// barAttr, while an unselected entry has boxAttr.
constexpr uint8_t barAttr = 0x0F, boxAttr = 0x70;
// Inner windows: abilities (32, 9)-(52, 13), spell levels (32, 9)-(44, 13).
constexpr int innerLeft = 32, innerTop = 9, abilityRight = 52, spellRight = 44;

// Abilities are given as number, current, maximum: Strength is 12 of 15. Current and maximum
// differ for 1 and 3, so a test can tell which one is shown or stored. Spell level 3 holds 12,
// above the 0..8 the value dialog takes and one digit too long for its list entry.
roster::CharacterRecord sampleCharacter() {
  return CharacterBuilder("Ann")
      .ability(1, 12, 15)
      .ability(2, 9, 9)
      .ability(3, 4, 17)
      .ability(4, 255, 255)
      .ability(5, 0, 0)
      .spellLevel(1, 7)
      .spellLevel(2, 0)
      .spellLevel(3, 12)
      .spellLevel(4, 1)
      .spellLevel(5, 8)
      .build();
}

// Each test queues its keys through run, which leaves the resulting record in after and the count
// of unread keys in keysLeft. Screens in mid-dialog are caught with look, and expectScreenBack
// compares the end with what run saw before the dialog opened.
class ListDialogs : public ::testing::Test {
protected:
  // Runs the dialog over the main screen with one character, as the sheet would; `script`
  // adds the keys and the looks at the screen.
  void run(void (*dialog)(), const std::function<void(ScriptedBackend&)>& script) {
    testsupport::resetAll();
    // The record is copied in here, so a test that wants other values must change before ahead of
    // calling run.
    roster::roster().slots[0] = before;
    roster::roster().recordCount = 1;
    // The current index counts from 1 while slots count from 0, so index 1 is slots[0].
    roster::roster().currentIndex = 1;
    ScriptedBackend backend;
    // The whole script is queued before the dialog starts, because dialog() returns only once it
    // has been closed by those keys.
    script(backend);
    screen::attachBackend(&backend);
    editor::drawMainScreen();
    // Taken between drawing the main screen and opening the dialog; any later and the box itself
    // would be part of the reference.
    underneath = liveScreen();
    depthBefore = screen::windowDepth();
    dialog();
    // The backend is a local, so the console must let go of it before run returns or it would keep
    // a dangling pointer.
    screen::attachBackend(nullptr);
    after = roster::roster().slots[0];
    // Zero means the dialog took the whole script; a list that closed too early would leave keys
    // behind.
    keysLeft = backend.keysLeft();
  }
  // The returned step writes through a reference when the script reaches it, so the screen passed
  // in must outlive the run.
  std::function<void()> look(screen::TextScreen& into) {
    return [&into] { into = liveScreen(); };
  }
  // Entries count from 1: entry 3 is row 9 + 3 - 1 = 11. The right edge is a parameter because the
  // two lists differ in width.
  static std::string line(const screen::TextScreen& s, int entry, int right) {
    return rowText(s, innerTop + entry - 1, innerLeft, right);
  }
  // Looks at the leftmost inner column only and gives 0 when no entry has the bar.
  static int barEntry(const screen::TextScreen& s) {
    for (int k = 1; k <= 5; ++k)
      if (attrAt(s, innerLeft, innerTop + k - 1) == barAttr) return k;
    return 0;
  }
  // Rows 1 to 24 as they were before the dialog, the unsaved-changes marker aside.
  void expectScreenBack() {
    EXPECT_EQ(screen::windowDepth(), depthBefore);
    auto now = liveScreen();
    // An edit puts the marker in this cell after the reference was taken, so it is blanked or row
    // 3 would differ.
    now[screen::cellIndex(67, 3)].ch = ' ';
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(rowText(now, y), rowText(underneath, y)) << y;
  }
  // Rows are read to the full inner width with their trailing blanks: 52 - 32 + 1 = 21 columns for
  // abilities, 44 - 32 + 1 = 13 for spell levels. A longer text would be cut to the width.
  static std::string padded(std::string text, int width) {
    text.resize(std::size_t(width), ' ');
    return text;
  }

  roster::CharacterRecord before = sampleCharacter(), after;
  screen::TextScreen underneath{};
  std::size_t depthBefore = 0, keysLeft = 0;
};

TEST_F(ListDialogs, AbilityScoresBoxAndEntries) {
  screen::TextScreen shown{};
  run(sheet::changeAbilityScores, [&](ScriptedBackend& b) { b.call(look(shown)).esc(); });
  // The frame lies one cell outside the inner window, so its corners are (31, 8) and (53, 14).
  EXPECT_EQ(charAt(shown, 31, 8), 0xDA);
  EXPECT_EQ(charAt(shown, 53, 14), 0xD9);
  EXPECT_EQ(rowText(shown, 8, 35, 48), "ABILITY SCORES");
  // The entries give the maximum, not the current score: Strength reads 15 although its current
  // value is 12.
  const char* entries[] = {" Strength: 15", " IQ: 9", " Dexterity: 17", " Constitution: 255",
                           " Luck: 0"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(line(shown, k, abilityRight), padded(entries[k - 1], 21));
  EXPECT_EQ(barEntry(shown), 1);
  // The bar covers the entry's whole width, not just its text.
  EXPECT_EQ(attrAt(shown, abilityRight, innerTop), barAttr);
  EXPECT_EQ(attrAt(shown, innerLeft, innerTop + 1), boxAttr);
  EXPECT_EQ(charAt(shown, abilityRight, 14), 0xC4); // five entries fit: no scroll mark
  EXPECT_EQ(rowText(shown, 25, 1, 46), " Choose ability score to change or press Esc  ");
  EXPECT_EQ(attrAt(shown, 42, 25), 0x74);
  EXPECT_EQ(attrAt(shown, 55, 12), 0x08); // shadow
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_FALSE(roster::roster().modified);
  EXPECT_EQ(keysLeft, 0u);
  expectScreenBack();
}

TEST_F(ListDialogs, SpellLevelsBoxAndEntriesCutToElevenCharacters) {
  screen::TextScreen shown{};
  run(sheet::changeSpellLevels, [&](ScriptedBackend& b) { b.call(look(shown)).esc(); });
  EXPECT_EQ(charAt(shown, 31, 8), 0xDA);
  EXPECT_EQ(charAt(shown, 45, 14), 0xD9);
  EXPECT_EQ(rowText(shown, 8, 32, 43), "SPELL LEVELS");
  // "Magician: 12" has twelve characters and loses its last digit, while "Archmage: 8" has exactly
  // eleven and stays whole.
  const char* entries[] = {" Sorcerer: 7", " Conjurer: 0", " Magician: 1", " Wizard: 1",
                           " Archmage: 8"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(line(shown, k, spellRight), padded(entries[k - 1], 13));
  EXPECT_EQ(rowText(shown, 25, 1, 44), " Choose spell level to change or press Esc  ");
  EXPECT_EQ(after.bytes, before.bytes);
  expectScreenBack();
}

// The builders are called directly, without a screen or keys, and read whichever character is
// current, here slots[4] through index 5. A maximum of 200 beside a current 255 shows which of the
// two they use.
TEST_F(ListDialogs, EntryBuilders) {
  testsupport::resetAll();
  auto record = sampleCharacter();
  record.setMaxAbility(4, 200);
  roster::roster().slots[4] = record;
  roster::roster().currentIndex = 5;
  EXPECT_EQ(sheet::abilityScoreEntry(1), "Strength: 15");
  EXPECT_EQ(sheet::abilityScoreEntry(4), "Constitution: 200");
  EXPECT_EQ(sheet::spellLevelEntry(3), "Magician: 1"); // 12, cut after eleven characters
  EXPECT_EQ(sheet::spellLevelEntry(5), "Archmage: 8");
  EXPECT_EQ(sheet::spellLevelEntry(4), "Wizard: 1");
}

TEST_F(ListDialogs, EscClosesAtOnceAndTheNextOpeningStartsOnTheFirstEntry) {
  screen::TextScreen second{};
  run(sheet::changeSpellLevels, [](ScriptedBackend& b) {
    b.scan(scan::down).scan(scan::down).scan(scan::f1).ch(9).esc();
  });
  // All five keys were read, so neither the arrows nor F1 or Tab closed the list before Esc did.
  EXPECT_EQ(keysLeft, 0u);
  run(sheet::changeSpellLevels, [&](ScriptedBackend& b) { b.call(look(second)).esc(); });
  EXPECT_EQ(barEntry(second), 1);
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_FALSE(roster::roster().modified);
}

TEST_F(ListDialogs, AbilityChangeSetsMaximumAndCurrentAndKeepsTheBar) {
  screen::TextScreen valueBox{}, back{};
  run(sheet::changeAbilityScores, [&](ScriptedBackend& b) {
    b.enter().call(look(valueBox)).text("18").enter().call(look(back)).esc();
  });
  EXPECT_EQ(after.maxAbility(1), 18);
  EXPECT_EQ(after.curAbility(1), 18);
  EXPECT_TRUE(roster::roster().modified);
  // Comparing whole records shows that nothing but Strength's two values changed.
  auto expected = before;
  expected.setMaxAbility(1, 18);
  expected.setCurAbility(1, 18);
  EXPECT_EQ(after.bytes, expected.bytes);
  // The value dialog opens at (22, 8) over the list, labelled with the ability's name.
  EXPECT_EQ(charAt(valueBox, 22, 8), 0xDA);
  EXPECT_EQ(charAt(valueBox, 58, 16), 0xD9);
  EXPECT_EQ(rowText(valueBox, 8, 33, 47), "CHANGE STRENGTH");
  EXPECT_EQ(rowText(valueBox, 10, 23, 45), "Current Strength is 15.");
  EXPECT_EQ(rowText(valueBox, 12, 23, 38), "Range is 0..255.");
  // Back in the list: the entry rewritten in place, the bar still on it, the list's
  // status line shown again.
  EXPECT_EQ(line(back, 1, abilityRight), padded(" Strength: 18", 21));
  EXPECT_EQ(line(back, 2, abilityRight), padded(" IQ: 9", 21));
  EXPECT_EQ(barEntry(back), 1);
  EXPECT_EQ(rowText(back, 25, 1, 44), " Choose ability score to change or press Esc");
  EXPECT_EQ(keysLeft, 0u);
  expectScreenBack();
}

TEST_F(ListDialogs, EscInTheValueDialogStillCopiesMaximumIntoCurrentWithoutMarking) {
  screen::TextScreen back{};
  run(sheet::changeAbilityScores, [&](ScriptedBackend& b) {
    // The first Esc answers the value dialog and the second closes the list.
    b.scan(scan::down).scan(scan::down).enter().esc().call(look(back)).esc();
  });
  EXPECT_EQ(after.maxAbility(3), 17);
  EXPECT_EQ(after.curAbility(3), 17); // was 4
  EXPECT_EQ(after.curAbility(1), 12); // the others keep their current scores
  EXPECT_FALSE(roster::roster().modified);
  EXPECT_EQ(barEntry(back), 3);
  EXPECT_EQ(line(back, 3, abilityRight), padded(" Dexterity: 17", 21));
  EXPECT_EQ(keysLeft, 0u);
}

TEST_F(ListDialogs, AbilityScoresAcceptZeroTo255) {
  // The sample already holds 255 and 0 here, so the maximums start elsewhere to make the stored
  // limits visible.
  before.setMaxAbility(4, 254);
  before.setMaxAbility(5, 3);
  run(sheet::changeAbilityScores, [](ScriptedBackend& b) {
    // End goes to Luck, where 256 and -1 are each refused and the dialog waits for another number
    // until 0 is taken. Up then moves to Constitution for the other limit.
    b.scan(scan::end).enter().text("256").enter().text("-1").enter().text("0").enter();
    b.scan(scan::up).enter().text("255").enter().esc();
  });
  EXPECT_EQ(after.maxAbility(5), 0);
  EXPECT_EQ(after.curAbility(5), 0);
  EXPECT_EQ(after.maxAbility(4), 255);
  EXPECT_EQ(after.curAbility(4), 255);
  EXPECT_TRUE(roster::roster().modified);
  EXPECT_EQ(keysLeft, 0u);
}

TEST_F(ListDialogs, SpellLevelNineIsAskedAgainAndOnlyThatByteChanges) {
  screen::TextScreen valueBox{}, back{};
  run(sheet::changeSpellLevels, [&](ScriptedBackend& b) {
    b.scan(scan::down).scan(scan::down).enter().call(look(valueBox));
    // The 9 is refused and the dialog stays open, so 5 is typed without another Enter on the list.
    b.text("9").enter().text("5").enter().call(look(back)).esc();
  });
  // The value dialog shows the full current value even though the entry was cut.
  EXPECT_EQ(rowText(valueBox, 8, 30, 50), "CHANGE MAGICIAN LEVEL");
  EXPECT_EQ(rowText(valueBox, 10, 23, 51), "Current Magician level is 12.");
  EXPECT_EQ(rowText(valueBox, 12, 23, 36), "Range is 0..8.");
  auto expected = before;
  expected.setSpellLevel(3, 5);
  EXPECT_EQ(after.bytes, expected.bytes);
  EXPECT_TRUE(roster::roster().modified);
  EXPECT_EQ(line(back, 3, spellRight), padded(" Magician: 5", 13));
  EXPECT_EQ(barEntry(back), 3);
  EXPECT_EQ(keysLeft, 0u);
  expectScreenBack();
}

TEST_F(ListDialogs, SpellLevelKeptWithEscChangesNothing) {
  run(sheet::changeSpellLevels, [](ScriptedBackend& b) {
    // Two ways of keeping a value: Esc on Archmage, then Enter with nothing typed on Sorcerer.
    // Unlike an ability, a spell level has no current value to be brought along, so the record
    // stays identical.
    b.scan(scan::end).enter().esc().scan(scan::home).enter().enter().esc();
  });
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_FALSE(roster::roster().modified);
  EXPECT_EQ(keysLeft, 0u);
}

} // namespace
