// The name dialog through the whole program: its box and texts, the bytes a new name
// writes, and the cases that change nothing.
#include <gtest/gtest.h>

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

namespace {

// A name whose area is full of old bytes: "Alexandra", its 0, then leftovers.
roster::CharacterRecord original() {
  // The name takes bytes 0 to 8 and its zero byte 9, which is why the leftovers below start at
  // byte 10 and reach byte 14.
  auto r = CharacterBuilder("Alexandra").build();
  // The literal also ends in a zero of its own. The loop stops after five characters so that this
  // sixth one is not copied.
  const char rest[] = "xyz\x01\x02";
  for (int k = 0; k < 5; ++k) r.bytes[10 + k] = uint8_t(rest[k]);
  return r;
}

class NameDialog : public ::testing::Test {
protected:
  // No script in this fixture saves, so the file written here stays as it is and a test may call
  // run() several times, each time starting from original().
  void SetUp() override { dir.write("ROSTER.CHR", samples::rosterFile({original()})); }
  // N, then the keys; the run stops in the sheet afterwards.
  void run(std::string_view typed, bool esc) {
    // The whole script is queued before the program starts. The lambdas run later, inside
    // runProgram, when the keys before them have been used, so each snapshot shows the screen at
    // that point.
    ScriptedBackend backend;
    backend.esc().ch('v').call([&] { sheetBefore = liveScreen(); });
    backend.ch('n').call([&] {
      dialog = liveScreen();
      // The cursor is taken together with the screen, while the dialog is still waiting for its
      // first key.
      cursor = backend.cursor();
    });
    backend.text(typed);
    if (esc)
      backend.esc();
    else
      backend.enter();
    backend.call([&] { sheetAfter = liveScreen(); });
    result = testsupport::runProgram(backend);
  }
  TempDir dir;
  testsupport::RunResult result;
  screen::TextScreen sheetBefore{}, dialog{}, sheetAfter{};
  screen::Cursor cursor{};
};

// Pads a text to the 34 columns of the inner area, 21 to 54, so that a comparison also proves the
// rest of the row blank. The text may have at most 34 characters, since the subtraction is
// unsigned.
std::string inner(std::string_view s) { return std::string(s) + std::string(34 - s.size(), ' '); }

TEST_F(NameDialog, BoxAndTexts) {
  run("", true);
  EXPECT_EQ(charAt(dialog, 20, 9), 0xDA);
  EXPECT_EQ(charAt(dialog, 55, 15), 0xD9);
  // The frame is 36 columns wide and the title has 11 characters: 20 + (36 - 11) / 2 = 32.
  EXPECT_EQ(rowText(dialog, 9, 32, 42), "CHANGE NAME");
  const char* rows[] = {"", "Current name is Alexandra.", "", "Enter new name: ", ""};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(rowText(dialog, 10 + k, 21, 54), inner(rows[k])) << k;
    EXPECT_EQ(attrAt(dialog, 40, 10 + k), 0x70) << k;
  }
  EXPECT_EQ(attrAt(dialog, 56, 10), 8); // shadow
  EXPECT_EQ(attrAt(dialog, 57, 16), 8);
  const std::string status = " Type in new name or press Esc";
  EXPECT_EQ(rowText(dialog, 25), status + std::string(80 - status.size(), ' '));
  // Esc stands in columns 28 to 30 of the status line. The blank before it must keep the plain
  // colour, so the highlight starts exactly on the E.
  EXPECT_EQ(attrAt(dialog, 27, 25), 0x70);
  for (int x = 28; x <= 30; ++x) EXPECT_EQ(attrAt(dialog, x, 25), 0x74) << x;
  // The prompt fills 16 columns from column 21, so typing starts at 21 + 16 = 37, in the fourth
  // inner row.
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 37); // column 17 of the inner window
  EXPECT_EQ(cursor.y, 13);
  EXPECT_EQ(sheetAfter, sheetBefore);
}

struct NameCase {
  const char* what;
  const char* typed;
  bool esc;
  const char* stored; // nullptr: nothing changes
};

TEST_F(NameDialog, WhatIsStored) {
  const std::vector<NameCase> cases = {
      {"a shorter name leaves the old bytes behind its zero", "Bo", false, "Bo"},
      {"lower case stays lower case", "zed the bold", false, "zed the bold"},
      {"thirteen characters, the fourteenth key ignored", "abcdefghijklmn", false, "abcdefghijklm"},
      {"the same name still marks", "Alexandra", false, "Alexandra"},
      {"Esc keeps the name", "Bo", true, nullptr},
      {"an empty name keeps the name", "", false, nullptr},
  };
  for (const NameCase& c : cases) {
    run(c.typed, c.esc);
    auto expected = original();
    if (c.stored) {
      const std::string s = c.stored;
      // Only the new name and its zero are expected to change. "Bo" replaces bytes 0 to 2, so
      // "xandra" stays in bytes 3 to 8 with the old zero and the leftovers after it.
      for (std::size_t k = 0; k < s.size(); ++k) expected.bytes[k] = uint8_t(s[k]);
      expected.bytes[s.size()] = 0;
    }
    EXPECT_EQ(roster::record(1).bytes, expected.bytes) << c.what;
    EXPECT_EQ(roster::roster().modified, c.stored != nullptr) << c.what;
    EXPECT_EQ(charAt(sheetAfter, 67, 3), c.stored ? '*' : ' ') << c.what;
    // The padding to 23 columns proves that a short name also wipes the longer one from the
    // screen: "Name: Bo" must be followed by 15 blanks.
    const std::string shown = std::string("Name: ") + (c.stored ? c.stored : "Alexandra");
    EXPECT_EQ(rowText(sheetAfter, 3, 4, 26), shown + std::string(23 - shown.size(), ' ')) << c.what;
    EXPECT_EQ(rowText(sheetAfter, 25, 1, 32), " Press highlighted letter or Esc") << c.what;
    // Everything the box covered is back.
    for (int y = 4; y <= 24; ++y)
      EXPECT_EQ(rowText(sheetAfter, y), rowText(sheetBefore, y)) << c.what << " row " << y;
  }
}

TEST_F(NameDialog, ThirteenCharactersEndWithTheZeroInByteThirteen) {
  run("ABCDEFGHIJKLM", false);
  const auto& bytes = roster::record(1).bytes;
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 13), "ABCDEFGHIJKLM");
  EXPECT_EQ(bytes[13], 0);
  // Byte 14 still holds the last leftover, 2, so the store stops at its zero and does not clear
  // the rest of the area.
  EXPECT_EQ(bytes[14], original().bytes[14]);
  EXPECT_EQ(bytes[15], original().bytes[15]);
}

} // namespace
