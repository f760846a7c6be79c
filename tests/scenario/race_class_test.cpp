// The race and class lists over the main screen: what they open on, what Enter stores,
// that Esc changes nothing, and that the screen underneath comes back.
#include <gtest/gtest.h>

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
#include "sheet/race_class_dialogs.h"

using samples::CharacterBuilder;
using screen::charKey;
using screen::KeyPress;
using screen::scanKey;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
namespace scan = screen::scan;
namespace offset = roster::offset;

namespace {

constexpr int markerColumn = 67, markerRow = 3; // beside "ROSTER.CHR"

// What the shared tests need to know of one dialog: the function that opens it, the byte it edits,
// and where its list lies on the screen, in columns and rows counted from 1.
struct Dialog {
  void (*run)();
  std::size_t field;
  int innerLeft, innerTop, innerRight;
};
const Dialog race{sheet::chooseRace, offset::race, 31, 7, 40};
const Dialog charClass{sheet::chooseClass, offset::charClass, 31, 5, 44};

// Runs one dialog over the main screen with a one-character roster, as the sheet would.
struct DialogRun {
  // Screens and state at three moments: the main screen before the dialog, the dialog before its
  // first key, and what is left once it has returned.
  roster::CharacterRecord before, after;
  screen::TextScreen underneath{}, opened{}, closed{};
  bool marked = false;
  std::size_t depthBefore = 0, depthAfter = 0;
  std::size_t keysLeft = 0;
};

// Calls the dialog function directly, not through the whole program, so it must itself set up the
// global roster, the backend and the screen below.
DialogRun runDialog(const Dialog& dialog, uint8_t value, const std::vector<KeyPress>& keys) {
  DialogRun run;
  // Roster and screen are global and the cases run one after another, so this has to come before
  // the slot is filled.
  testsupport::resetAll();
  run.before = CharacterBuilder("Ann").race(3).charClass(4).build();
  // Replaces the builder's value for the field under test. Any byte is possible here, also one
  // beyond the list, such as 255, while the other field keeps its 3 or 4.
  run.before.setU8(dialog.field, value);
  roster::roster().slots[0] = run.before;
  roster::roster().recordCount = 1;
  // The current index counts from 1, so 1 means slots[0].
  roster::roster().currentIndex = 1;
  ScriptedBackend backend;
  // Queued ahead of the keys, so the snapshot shows where the bar stands before anything moves it.
  backend.call([&] { run.opened = liveScreen(); });
  for (const KeyPress& k : keys) backend.key(k);
  screen::attachBackend(&backend);
  editor::drawMainScreen();
  run.underneath = liveScreen();
  run.depthBefore = screen::windowDepth();
  dialog.run();
  // The backend is a local object, so the screen must let go of its address before this function
  // returns.
  screen::attachBackend(nullptr);
  run.after = roster::roster().slots[0];
  run.closed = liveScreen();
  run.marked = roster::roster().modified;
  run.depthAfter = screen::windowDepth();
  // Anything above 0 means that the dialog closed before it had read all its keys.
  run.keysLeft = backend.keysLeft();
  return run;
}

// The list entry under the bar when the dialog opened, 0 when no line had the bar.
int barEntry(const DialogRun& run, const Dialog& dialog, int entries) {
  // Entry k is looked for in row innerTop + k - 1, which holds because both lists fit their boxes
  // without scrolling. Race 6 is entry 7 and so lies in row 13.
  for (int k = 1; k <= entries; ++k)
    if (attrAt(run.opened, dialog.innerLeft, dialog.innerTop + k - 1) == 0x0F) return k;
  return 0;
}

// The stored byte counts from 0 and opensOn from 1, so a valid value n opens on entry n + 1.
struct ChoiceCase {
  const char* what;
  const Dialog* dialog;
  uint8_t value;
  std::vector<KeyPress> keys;
  int opensOn;
  uint8_t stored;
  bool marked;
};

// The table below copies these keys while it is being initialised. Objects in one file are
// initialised from top to bottom, so the keys have to stand first.
const KeyPress enter = charKey(13), esc = charKey(27);
const KeyPress downKey = scanKey(scan::down), upKey = scanKey(scan::up);

// A value beyond the list opens on entry 1. Enter then stores 0, while Esc leaves the odd value
// alone. Otherwise the bar's entry less 1 is stored: race 2 opens on entry 3, two steps down reach
// entry 5, and 4 is written. Enter marks the roster even when the byte stays the same.
const std::vector<ChoiceCase> choiceCases = {
    {"race Gnome opens on its entry", &race, 6, {enter}, 7, 6, true},
    {"race 7 opens on Human, Enter stores 0", &race, 7, {enter}, 1, 0, true},
    {"race 255 opens on Human, Esc keeps 255", &race, 255, {esc}, 1, 255, false},
    {"race moved and stored", &race, 2, {downKey, downKey, enter}, 3, 4, true},
    {"race Enter on the same entry still marks", &race, 3, {enter}, 4, 3, true},
    {"race Esc after moving changes nothing", &race, 2, {downKey, upKey, upKey, esc}, 3, 2, false},
    {"race ignores other returned keys", &race, 0,
     {scanKey(scan::f1), charKey(9), charKey(1), charKey('x'), downKey, enter}, 1, 1, true},
    {"class Illusion opens on the last entry", &charClass, 12, {enter}, 13, 12, true},
    {"class 13 opens on Warrior, Enter stores 0", &charClass, 13, {enter}, 1, 0, true},
    {"class 13 Esc keeps 13", &charClass, 13, {downKey, esc}, 1, 13, false},
    {"class 255 Esc keeps 255", &charClass, 255, {esc}, 1, 255, false},
    {"class to the last entry", &charClass, 5, {scanKey(scan::ctrlPgDn), enter}, 6, 12, true},
    {"class Home and End", &charClass, 5, {scanKey(scan::home), enter}, 6, 0, true},
    {"class Esc after moving changes nothing", &charClass, 5,
     {scanKey(scan::end), scanKey(scan::f10), esc}, 6, 5, false},
    {"class same entry still marks", &charClass, 8, {enter}, 9, 8, true},
};

TEST(RaceClass, OpenStoreAndCancel) {
  for (const ChoiceCase& c : choiceCases) {
    // Most checks below carry no text of their own, so the trace tells which case failed.
    SCOPED_TRACE(c.what);
    const DialogRun run = runDialog(*c.dialog, c.value, c.keys);
    const int entries = c.dialog == &race ? 7 : 13;
    EXPECT_EQ(barEntry(run, *c.dialog, entries), c.opensOn);
    EXPECT_EQ(run.after.u8(c.dialog->field), c.stored);
    EXPECT_EQ(run.marked, c.marked);
    EXPECT_EQ(run.keysLeft, 0u);
    // Nothing but the one byte changes.
    auto expected = run.before;
    expected.setU8(c.dialog->field, c.stored);
    EXPECT_EQ(run.after.bytes, expected.bytes);
    // The dialog pops what it pushed: rows 1 to 24 come back, the marker aside.
    EXPECT_EQ(run.depthAfter, run.depthBefore);
    EXPECT_EQ(charAt(run.closed, markerColumn, markerRow), c.marked ? '*' : ' ');
    // The star is the one difference allowed on these rows. It is blanked in a copy so that row 3
    // can be compared like the others.
    auto closed = run.closed;
    closed[screen::cellIndex(markerColumn, markerRow)].ch = ' ';
    for (int y = 1; y <= 24; ++y)
      EXPECT_EQ(rowText(closed, y), rowText(run.underneath, y)) << "row " << y;
  }
}

TEST(RaceClass, RacesBoxLayout) {
  const DialogRun run = runDialog(race, 1, {esc});
  const auto& s = run.opened;
  EXPECT_EQ(charAt(s, 30, 6), 0xDA);
  EXPECT_EQ(charAt(s, 41, 14), 0xD9);
  // The frame is 12 columns wide and the title 5, so 7 are left over: 3 before it, corner
  // included, and 4 after it.
  EXPECT_EQ(rowText(s, 6, 30, 41), "\xDA\xC4\xC4RACES\xC4\xC4\xC4\xBF");
  const std::vector<std::string> names = {"Human", "Elf", "Dwarf", "Hobbit",
                                          "Half-elf", "Half-orc", "Gnome"};
  for (int k = 1; k <= 7; ++k) {
    std::string line = " " + names[std::size_t(k - 1)];
    // The bar and the blanks span the full 10 columns of the list, whatever the length of the
    // name.
    line.resize(10, ' ');
    EXPECT_EQ(rowText(s, 6 + k, 31, 40), line);
    // The dialog was opened with value 1, Elf, which is the second entry.
    EXPECT_EQ(attrAt(s, 35, 6 + k), k == 2 ? 0x0F : 0x70) << k;
  }
  EXPECT_EQ(charAt(s, 40, 14), 0xC4); // the whole list fits: no scroll mark
  EXPECT_EQ(attrAt(s, 42, 8), 0x08);  // shadow
  EXPECT_EQ(attrAt(s, 32, 15), 0x08);
  EXPECT_EQ(rowText(s, 25, 1, 31), " Choose new race or press Esc  ");
  EXPECT_EQ(attrAt(s, 27, 25), 0x74);
  EXPECT_EQ(attrAt(s, 26, 25), 0x70);
}

TEST(RaceClass, ClassesBoxLayout) {
  // Opens on the last of 13 entries. Row 5 must still show the first one, which proves that the
  // list did not scroll to reach row 17.
  const DialogRun run = runDialog(charClass, 12, {esc});
  const auto& s = run.opened;
  EXPECT_EQ(charAt(s, 30, 4), 0xDA);
  EXPECT_EQ(charAt(s, 45, 18), 0xD9);
  EXPECT_EQ(rowText(s, 4, 34, 40), "CLASSES");
  EXPECT_EQ(rowText(s, 5, 31, 44), " Warrior      ");
  EXPECT_EQ(rowText(s, 17, 31, 44), " Illusion     ");
  // The bar runs from the first inner column to the last, 31 to 44.
  EXPECT_EQ(attrAt(s, 31, 17), 0x0F);
  EXPECT_EQ(attrAt(s, 44, 17), 0x0F);
  EXPECT_EQ(attrAt(s, 45, 17), 0x70); // the frame keeps its colour
  // The same spot as in the race box, the last inner column of the bottom frame: a plain line,
  // since this list fits as well.
  EXPECT_EQ(charAt(s, 44, 18), 0xC4);
  EXPECT_EQ(rowText(s, 25, 1, 32), " Choose new class or press Esc  ");
}

} // namespace
