// The sheet's seven numeric commands through the whole program: the dialog each opens,
// what each stores and copies, when the unsaved-changes marker appears, and what the
// sheet looks like afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace at = roster::offset;

namespace {

// Each current value differs from its maximum (level 2 of 5, hit points 3 of 30, spell points 1 of
// 9). A command that copies the maximum into the current value therefore changes bytes even when
// the maximum itself is kept.
roster::CharacterRecord original() {
  return CharacterBuilder("Ann")
      .level(5)
      .curLevel(2)
      .experience(1000)
      .hitPoints(3, 30)
      .spellPoints(1, 9)
      .attacks(2)
      .baseAC(10)
      .gold(50)
      .build();
}

// Pads a text to the 35 inner columns, 22 to 56. It must not be longer than that, or the unsigned
// subtraction wraps around.
std::string inner(std::string_view s) { return std::string(s) + std::string(35 - s.size(), ' '); }

// One command with the answers typed into its dialog and the bytes that must differ afterwards. A
// refused answer leaves the dialog open, so several entries belong to the same prompt.
struct CommandCase {
  char key;
  std::vector<std::string> entries; // each followed by Enter
  bool escAtEnd;
  // Expected record: original() with these bytes changed.
  std::vector<std::pair<std::size_t, uint8_t>> changes;
  // Covers both signs of a change: the roster's modified flag and the star on the sheet.
  bool marks;
};

struct DialogText {
  char key;
  const char* title;
  const char* current;
  const char* range;
  const char* status;
};

class NumericCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // The second character is there to show that a command writes to no record but the current
    // one.
    dir.write("ROSTER.CHR", samples::rosterFile({original(), CharacterBuilder("Bo").build()}));
  }
  // Opens the sheet, gives the command, and stops in the sheet afterwards.
  void run(char key, const std::vector<std::string>& entries, bool escAtEnd) {
    ScriptedBackend backend;
    backend.esc().ch('v').call([&] { sheetBefore = liveScreen(); });
    // Taken before anything is typed, so the dialog is seen with its untouched prompt.
    backend.ch(key).call([&] { dialog = liveScreen(); });
    for (const std::string& e : entries) backend.text(e).enter();
    if (escAtEnd) backend.esc();
    backend.call([&] { sheetAfter = liveScreen(); });
    result = testsupport::runProgram(backend);
  }
  TempDir dir;
  testsupport::RunResult result;
  screen::TextScreen sheetBefore{}, dialog{}, sheetAfter{};
};

TEST_F(NumericCommands, DialogTexts) {
  const std::vector<DialogText> cases = {
      {'L', "CHANGE LEVEL", "Current level is 5.", "Range is 1..99.",
       " Enter new level or press Esc to leave it at 5"},
      {'X', "CHANGE EXPERIENCE", "Current experience is 1000.", "Range is 0..2147483647.",
       " Enter new experience or press Esc to leave it at 1000"},
      {'H', "CHANGE MAX HIT POINTS", "Current max hit points is 30.", "Range is 1..32767.",
       " Enter new max hit points or press Esc to leave it at 30"},
      {'M', "CHANGE MAX SPELL POINTS", "Current max spell points is 9.", "Range is 0..32767.",
       " Enter new max spell points or press Esc to leave it at 9"},
      {'A', "CHANGE ATTACKS PER ROUND", "Current attacks per round is 2.", "Range is 1..255.",
       " Enter new attacks per round or press Esc to leave it at 2"},
      {'B', "CHANGE BASE AC", "Current base AC is 10.", "Range is -32768..32767.",
       " Enter new base AC or press Esc to leave it at 10"},
      {'G', "CHANGE GOLD", "Current gold is 50.", "Range is 0..2147483647.",
       " Enter new gold or press Esc to leave it at 50"},
  };
  for (const DialogText& c : cases) {
    run(c.key, {}, true);
    const std::string title = c.title;
    // Centres the title in a frame of 37 columns, with an odd blank going to the right. "CHANGE
    // LEVEL" has 12 characters: 21 + 25 / 2 = 33.
    const int titleAt = 21 + (37 - int(title.size())) / 2;
    EXPECT_EQ(rowText(dialog, 9, titleAt, titleAt + int(title.size()) - 1), title) << c.key;
    EXPECT_EQ(charAt(dialog, 21, 9), 0xDA) << c.key;
    EXPECT_EQ(charAt(dialog, 57, 17), 0xD9) << c.key;
    EXPECT_EQ(rowText(dialog, 11, 22, 56), inner(c.current)) << c.key;
    EXPECT_EQ(rowText(dialog, 13, 22, 56), inner(c.range)) << c.key;
    EXPECT_EQ(rowText(dialog, 15, 22, 56), inner("Enter new amount: ")) << c.key;
    const std::string status = c.status;
    EXPECT_EQ(rowText(dialog, 25), status + std::string(80 - status.size(), ' ')) << c.key;
    // find() counts from 0 and screen columns from 1, hence the added 1. The amount at the end of
    // the line comes after Esc and does not move it.
    EXPECT_EQ(attrAt(dialog, int(status.find("Esc")) + 1, 25), 0x74) << c.key;
    EXPECT_EQ(attrAt(dialog, 58, 12), 8) << c.key; // the shadow
    // The sheet's hint and the parts of the sheet outside the box are still there.
    EXPECT_EQ(rowText(dialog, 16, 18, 20), "PgU") << c.key;
    EXPECT_EQ(rowText(dialog, 3, 4, 9), "Name: ") << c.key;
  }
}

TEST_F(NumericCommands, StoreCopyAndMark) {
  // Gives the two bytes of a 16-bit field, low byte first. 31 becomes 1F 00 and -32768 becomes 00
  // 80.
  const auto word = [](std::size_t field, int v) {
    return std::vector<std::pair<std::size_t, uint8_t>>{{field, uint8_t(v)},
                                                        {field + 1, uint8_t(v >> 8)}};
  };
  // Takes the first list by value, so it can be extended and returned without touching the
  // caller's.
  const auto join = [](auto a, const auto& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // L, H and M copy the kept or new maximum into the current value even after Esc or an empty
  // entry, so those cases mark. X, A, B and G mark only when the stored number differs. Amounts
  // outside the range are refused: for L, 0 and 100 are passed over and 99 is stored. A dollar
  // sign starts a hexadecimal number, so $3E8 is 1000 and counts as no change. The four-byte
  // fields are low byte first: 123456 is 0001E240, stored as 40 E2 01 00.
  const std::vector<CommandCase> cases = {
      {'L', {"7"}, false, {{at::level, 7}, {at::curLevel, 7}}, true},
      {'L', {"0", "100", "99"}, false, {{at::level, 99}, {at::curLevel, 99}}, true},
      {'L', {"007"}, false, {{at::level, 7}, {at::curLevel, 7}}, true},
      {'L', {}, true, {{at::curLevel, 5}}, true}, // Esc still copies and marks
      {'L', {""}, false, {{at::curLevel, 5}}, true},
      {'L', {"5"}, false, {{at::curLevel, 5}}, true},
      {'X',
       {"2147483647"},
       false,
       {{at::experience, 0xFF},
        {at::experience + 1, 0xFF},
        {at::experience + 2, 0xFF},
        {at::experience + 3, 0x7F}},
       true},
      {'X', {"-1", "2147483648", "$3E8"}, false, {}, false}, // 1000 again: no change
      {'X', {}, true, {}, false},
      {'H', {"$1F"}, false, join(word(at::maxHP, 31), word(at::curHP, 31)), true},
      {'H', {"0", "32768", "1"}, false, join(word(at::maxHP, 1), word(at::curHP, 1)), true},
      {'H', {}, true, word(at::curHP, 30), true},
      {'M', {"0"}, false, join(word(at::maxSP, 0), word(at::curSP, 0)), true},
      {'M', {"32767"}, false, join(word(at::maxSP, 32767), word(at::curSP, 32767)), true},
      {'M', {""}, false, word(at::curSP, 9), true},
      {'A', {"0", "256", "255"}, false, {{at::attacks, 255}}, true},
      {'A', {}, true, {}, false},
      {'B', {"-32769", "-32768"}, false, word(at::baseAC, -32768), true},
      {'B', {"  -$1"}, false, word(at::baseAC, -1), true},
      {'B', {}, true, {}, false},
      {'G',
       {"123456"},
       false,
       {{at::gold, 0x40}, {at::gold + 1, 0xE2}, {at::gold + 2, 0x01}, {at::gold + 3, 0}},
       true},
      {'G', {"50"}, false, {}, false},
      {'G', {}, true, {}, false},
  };
  for (const CommandCase& c : cases) {
    // Names the case by its key and last entry. An empty entry shows as '' and so stays distinct
    // from Esc.
    const std::string what =
        std::string(1, c.key) + " " + (c.entries.empty() ? "Esc" : "'" + c.entries.back() + "'");
    run(c.key, c.entries, c.escAtEnd);
    EXPECT_TRUE(result.exhausted) << what; // stopped in the sheet, as scripted
    auto expected = original();
    for (const auto& [offset, value] : c.changes) expected.bytes[offset] = value;
    EXPECT_EQ(roster::record(1).bytes, expected.bytes) << what;
    EXPECT_EQ(roster::record(2).bytes, CharacterBuilder("Bo").build().bytes) << what;
    EXPECT_EQ(roster::roster().modified, c.marks) << what;
    EXPECT_EQ(charAt(sheetAfter, 67, 3), c.marks ? '*' : ' ') << what;
    EXPECT_EQ(rowText(sheetAfter, 25, 1, 32), " Press highlighted letter or Esc") << what;
    // The script runs out while the sheet is open, so this is the sheet's own depth. A larger
    // number would mean that the dialog left a window behind.
    EXPECT_EQ(screen::windowDepth(), 2u) << what;
  }
}

TEST_F(NumericCommands, TheSheetComesBackCellForCell) {
  run('X', {}, true);
  // Esc on experience copies nothing and sets no marker, so characters and colours must all be as
  // before.
  EXPECT_EQ(sheetAfter, sheetBefore);
  // Kept, but copied into the current hit points: the marker appears and the maximum
  // is no longer shown as above the current value.
  run('H', {}, true);
  // run() has just taken sheetBefore again from the unchanged file, so it still shows 3 of 30
  // without a marker. Only the differences the copy makes are applied to it.
  auto expected = sheetBefore;
  expected[screen::cellIndex(67, 3)].ch = '*';
  // The value starts at column 12, after the 8 characters of "Max HP: " from column 4. Its
  // highlight covers the field to column 26, blanks included, and goes once both values are 30.
  for (int x = 12; x <= 26; ++x) expected[screen::cellIndex(x, 8)].attr = 0x70;
  EXPECT_EQ(sheetAfter, expected);
  // A new value: the value row is redrawn, and the maximum now matches the current value.
  EXPECT_EQ(attrAt(sheetBefore, 12, 8), 0x76); // 3 of 30 hit points: brown
  run('H', {"45"}, false);
  EXPECT_EQ(rowText(sheetAfter, 8, 4, 26), "Max HP: 45" + std::string(13, ' '));
  EXPECT_EQ(attrAt(sheetAfter, 12, 8), 0x70);
  // Row 3 has the marker and row 8 the new maximum. The current hit points become 45 too, but no
  // other row may change its text.
  for (int y = 1; y <= 25; ++y)
    if (y != 3 && y != 8) {
      EXPECT_EQ(rowText(sheetAfter, y), rowText(sheetBefore, y)) << y;
    }
}

TEST_F(NumericCommands, SavedBytesAfterAChange) {
  ScriptedBackend backend;
  // After $10, which is 16, Esc leaves the sheet before F2 saves. Alt-X then needs no answer, as
  // nothing is unsaved.
  backend.esc().ch('v').ch('g').text("$10").enter().esc().scan(screen::scan::f2);
  backend.scan(screen::scan::altX);
  // This local hides the fixture's run(), whose script would stop in the sheet before any save.
  const auto run = testsupport::runProgram(backend);
  EXPECT_EQ(run.status, 0);
  auto expected = original();
  expected.setGold(16);
  EXPECT_EQ(dir.read("ROSTER.CHR"),
            samples::rosterFile({expected, CharacterBuilder("Bo").build()}));
}

} // namespace
