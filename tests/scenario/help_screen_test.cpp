// F1's HELP box through the whole program: on the main screen and on the sheet, what it
// lists, that it stays within the screen, that its closing key does nothing else, and
// that the screen underneath comes back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using screen::KeyPress;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

// The whole box as text, one row a line, for finding what it lists.
std::string boxText(const screen::TextScreen& s) {
  std::string text;
  for (int y = 1; y <= 24; ++y) text += rowText(s, y, 2, 78) + "\n";
  return text;
}

bool helpOpen(const screen::TextScreen& s) {
  return rowText(s, 1, 38, 41) == "HELP" && charAt(s, 2, 1) == 0xDA && charAt(s, 78, 24) == 0xD9;
}

struct Shots {
  screen::TextScreen before{}, help{}, after{};
  screen::Cursor cursorBefore{}, cursorAfter{};
};

class Help : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build(),
                                                 CharacterBuilder("Bo").build()}));
  }
  // Reaches a screen with `lead`, opens help, closes it with `closing`, then quits with
  // Esc (from the sheet, when there) and Alt-X.
  Shots run(const std::vector<KeyPress>& lead, KeyPress closing, bool onSheet) {
    Shots shots;
    ScriptedBackend backend;
    backend.esc(); // the title screen
    for (const KeyPress& k : lead) backend.key(k);
    backend.call([&] {
      shots.before = liveScreen();
      shots.cursorBefore = backend.cursor();
    });
    backend.scan(scan::f1).call([&] { shots.help = liveScreen(); }).key(closing);
    backend.call([&] {
      shots.after = liveScreen();
      shots.cursorAfter = backend.cursor();
    });
    if (onSheet) backend.esc();
    backend.scan(scan::altX);
    const auto result = testsupport::runProgram(backend);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_FALSE(result.exhausted);
    return shots;
  }
  TempDir dir;
};

TEST_F(Help, ListsTheKeysOfEveryScreen) {
  const Shots shots = run({}, screen::charKey(27), false);
  ASSERT_TRUE(helpOpen(shots.help)) << testsupport::screenDump(shots.help);
  const std::string text = boxText(shots.help);
  const std::vector<std::string> listed = {
      // headings
      "Main screen", "Character sheet", "Typing a name or a number", "Lists", "Objects",
      "Title, author, version", "Any key closes this help",
      // the main screen
      "V, Alt-V", "R, Alt-R", "Q, Alt-Q/X", "F2", "Shift-F10", "Alt-A, Alt-G", "F1",
      "Ctrl-Z/Ctrl-Y",
      // the sheet's thirteen letters and its paging
      "PgUp, PgDn", "N Name", "R Race", "C Class", "L Level", "X Experience",
      "H Max hit points", "M Max spell points", "A Attacks", "B Base AC", "S Stats", "G Gold",
      "P Spell levels", "O Objects", "Esc Main screen", "Ctrl-Z/Y F1 F2", "help, save",
      // dialogs and lists
      "Backspace", "Home", "Enter, Esc", "Up, Down", "Home, End", "Ctrl-PgUp/Dn",
      "first entry", "any key"};
  for (const std::string& item : listed)
    EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;
}

TEST_F(Help, BoxIsFramedColouredAndShadowedWithinTheScreen) {
  const Shots shots = run({}, screen::charKey(27), false);
  const screen::TextScreen& h = shots.help;
  ASSERT_TRUE(helpOpen(h));
  // The frame and inside black on light grey; a key in red; the heading white.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 1}, {78, 1}, {2, 24}, {40, 12}})
    EXPECT_EQ(attrAt(h, x, y), screen::dialogAttr) << x << "," << y;
  EXPECT_EQ(rowText(h, 3, 4, 11), "V, Alt-V");
  EXPECT_EQ(attrAt(h, 4, 3), screen::attr(screen::red, screen::lightGrey));
  EXPECT_EQ(attrAt(h, 19, 3), screen::dialogAttr); // "View/Edit": what the key does
  EXPECT_EQ(attrAt(h, 3, 2), screen::attr(screen::white, screen::lightGrey)); // "Main screen"
  // The shadow: one column right of the box and one row below it, offset by one.
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(attrAt(h, 79, y) & 0x0F, 8) << "row " << y;
  for (int x = 3; x <= 79; ++x) EXPECT_EQ(attrAt(h, x, 25) & 0x0F, 8) << "column " << x;
  // Columns 1 and 80, and the shadow's uncovered corners, are the screen underneath.
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(h[screen::cellIndex(1, y)], shots.before[screen::cellIndex(1, y)]) << y;
    EXPECT_EQ(h[screen::cellIndex(80, y)], shots.before[screen::cellIndex(80, y)]) << y;
  }
  EXPECT_EQ(h[screen::cellIndex(79, 1)], shots.before[screen::cellIndex(79, 1)]);
  EXPECT_EQ(h[screen::cellIndex(2, 25)], shots.before[screen::cellIndex(2, 25)]);
}

// Every closing key is used up: the screen underneath comes back cell for cell, with the
// cursor, and neither the main loop nor the sheet acts on the key.
TEST_F(Help, ClosingKeyIsConsumedAndTheScreenComesBack) {
  const std::vector<std::pair<const char*, KeyPress>> closers = {
      {"Esc", screen::charKey(27)},      {"V", screen::charKey('v')},
      {"Q", screen::charKey('Q')},       {"N", screen::charKey('n')},
      {"Alt-X", screen::scanKey(scan::altX)}, {"PgDn", screen::scanKey(scan::pgDn)},
      {"F1", screen::scanKey(scan::f1)}, {"Shift-F10", screen::scanKey(scan::shiftF10)},
      {"Enter", screen::charKey(13)}};
  const std::vector<std::pair<const char*, std::vector<KeyPress>>> screens = {
      {"main screen", {}}, {"sheet", {screen::charKey('V')}}};
  for (const auto& [where, lead] : screens) {
    for (const auto& [name, closing] : closers) {
      SCOPED_TRACE(std::string(where) + ", closed with " + name);
      const bool onSheet = !lead.empty();
      const Shots shots = run(lead, closing, onSheet);
      EXPECT_TRUE(helpOpen(shots.help));
      EXPECT_EQ(shots.after, shots.before) << testsupport::screenDump(shots.after);
      EXPECT_EQ(shots.cursorAfter.x, shots.cursorBefore.x);
      EXPECT_EQ(shots.cursorAfter.y, shots.cursorBefore.y);
      EXPECT_EQ(shots.cursorAfter.visible, shots.cursorBefore.visible);
      EXPECT_FALSE(roster::roster().modified);
    }
  }
}

TEST_F(Help, OpensOnTheSheetOverTheCharacterShown) {
  const Shots shots = run({screen::charKey('V'), screen::scanKey(scan::pgDn)}, screen::charKey(27), true);
  ASSERT_TRUE(helpOpen(shots.help));
  // Still the second character after help: Esc closed help, not the sheet.
  EXPECT_NE(rowText(shots.after, 3, 3, 24).find("Name: Bo"), std::string::npos)
      << testsupport::screenDump(shots.after);
}

} // namespace
