// The ability-score and spell-level lists over the main screen: their entries, the value
// dialog behind Enter, what is stored and marked, and the screen that comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "roster/main_screen.h"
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
namespace offset = roster::offset;

namespace {

constexpr uint8_t barAttr = 0x0F, boxAttr = 0x70;
// Inner windows: abilities (32, 9)-(52, 13), spell levels (32, 9)-(44, 13).
constexpr int innerLeft = 32, innerTop = 9, abilityRight = 52, spellRight = 44;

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

class ListDialogs : public ::testing::Test {
protected:
  // Runs the dialog over the main screen with one character, as the sheet would; `script`
  // adds the keys and the looks at the screen.
  void run(void (*dialog)(), const std::function<void(ScriptedBackend&)>& script) {
    testsupport::resetAll();
    roster::roster().slots[0] = before;
    roster::roster().recordCount = 1;
    roster::roster().currentIndex = 1;
    ScriptedBackend backend;
    script(backend);
    screen::attachBackend(&backend);
    roster::drawMainScreen();
    underneath = liveScreen();
    depthBefore = screen::windowDepth();
    dialog();
    screen::attachBackend(nullptr);
    after = roster::roster().slots[0];
    keysLeft = backend.keysLeft();
  }
  std::function<void()> look(screen::TextScreen& into) {
    return [&into] { into = liveScreen(); };
  }
  static std::string line(const screen::TextScreen& s, int entry, int right) {
    return rowText(s, innerTop + entry - 1, innerLeft, right);
  }
  static int barEntry(const screen::TextScreen& s) {
    for (int k = 1; k <= 5; ++k)
      if (attrAt(s, innerLeft, innerTop + k - 1) == barAttr) return k;
    return 0;
  }
  // Rows 1 to 24 as they were before the dialog, the unsaved-changes marker aside.
  void expectScreenBack() {
    EXPECT_EQ(screen::windowDepth(), depthBefore);
    auto now = liveScreen();
    now[screen::cellIndex(67, 3)].ch = ' ';
    for (int y = 1; y <= 24; ++y) EXPECT_EQ(rowText(now, y), rowText(underneath, y)) << y;
  }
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
  EXPECT_EQ(charAt(shown, 31, 8), 0xDA);
  EXPECT_EQ(charAt(shown, 53, 14), 0xD9);
  EXPECT_EQ(rowText(shown, 8, 35, 48), "ABILITY SCORES");
  const char* entries[] = {" Strength: 15", " IQ: 9", " Dexterity: 17", " Constitution: 255",
                           " Luck: 0"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(line(shown, k, abilityRight), padded(entries[k - 1], 21));
  EXPECT_EQ(barEntry(shown), 1);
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
  const char* entries[] = {" Sorcerer: 7", " Conjurer: 0", " Magician: 1", " Wizard: 1",
                           " Archmage: 8"};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(line(shown, k, spellRight), padded(entries[k - 1], 13));
  EXPECT_EQ(rowText(shown, 25, 1, 44), " Choose spell level to change or press Esc  ");
  EXPECT_EQ(after.bytes, before.bytes);
  expectScreenBack();
}

TEST_F(ListDialogs, EntryBuilders) {
  testsupport::resetAll();
  auto record = sampleCharacter();
  record.setU8(offset::maxAbility + 3, 200);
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
  EXPECT_EQ(keysLeft, 0u);
  run(sheet::changeSpellLevels, [&](ScriptedBackend& b) { b.call(look(second)).esc(); });
  EXPECT_EQ(barEntry(second), 1);
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_FALSE(roster::roster().modified);
}

} // namespace
