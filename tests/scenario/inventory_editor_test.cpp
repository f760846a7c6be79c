// The O command of the sheet through the whole program: finding and choosing the object
// file, the slot box, the object list, emptying, Esc, the error box and the compaction.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "objects/catalogue.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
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
namespace scan = screen::scan;

namespace {

// Cuts as well as pads, since resize works both ways: " Robe" at width 26 gets 21 blanks, while a
// longer text loses its end. An expected row therefore has exactly the width of the columns it is
// compared with.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The status line as shown: the text without its highlight marks, blanks to column 80.
std::string statusLine(const std::string& text) {
  return padded(text, 80);
}

// Each test queues keys and callbacks on a ScriptedBackend, and nothing happens until runProgram
// plays them in order. The callbacks take screen shots or check live state at that point of the
// script, so the locals they capture by reference must outlive the run. Checks on the shots and on
// the saved file come after it.
class Inventory : public ::testing::Test {
protected:
  // Slot 1 is plain, slot 2 carries the flag 128 that shows as "*", and slot 3 holds a number that
  // no sample armour object has. Object files are left to the tests, because which ones exist
  // decides what the O command does.
  void SetUp() override {
    ann = CharacterBuilder("Ann")
              .slot(1, 2, 0, 0)      // Plate Armor
              .slot(2, 11, 128, 255) // Robe, marked
              .slot(3, 40, 0, 7)     // beyond the armour file
              .build();
    dir.write("ROSTER.CHR", samples::rosterFile({ann, CharacterBuilder("Bo").build()}));
  }
  // Into the sheet and its O command.
  ScriptedBackend& openInventory(ScriptedBackend& backend) { return backend.esc().ch('v').ch('o'); }
  // Out of the sheet, save, quit.
  testsupport::RunResult saveAndQuit(ScriptedBackend& backend) {
    // This Esc leaves the sheet, so the caller must already have queued the one that closes the
    // slot box. Saving before Alt-X means there is no question about unsaved changes to answer.
    backend.esc().scan(scan::f2).scan(scan::altX);
    return testsupport::runProgram(backend);
  }
  // Ann is the first record and the file has no header before it, so her record is its first 94
  // bytes. It is meaningful only after a run that saved.
  roster::CharacterRecord savedAnn() {
    const auto bytes = dir.read("ROSTER.CHR");
    roster::CharacterRecord r;
    std::copy(bytes.begin(), bytes.begin() + 94, r.bytes.begin());
    return r;
  }
  // From entry 1, n presses lead to entry n + 1, in the slot box and the object list alike.
  void down(ScriptedBackend& backend, int times) {
    for (int i = 0; i < times; ++i)
      backend.scan(scan::down);
  }
  TempDir dir;
  // The record as written to the roster, kept for comparing with the saved one. A test that
  // changes it must write ROSTER.CHR again before the run.
  roster::CharacterRecord ann;
};

TEST_F(Inventory, SlotBoxAndObjectListLayout) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen slots{}, list{};
  ScriptedBackend backend;
  openInventory(backend).call([&] { slots = liveScreen(); });
  // The first Esc closes the object list and the second the slot box; saveAndQuit adds the one for
  // the sheet.
  backend.enter().call([&] { list = liveScreen(); }).esc().esc();
  const auto result = saveAndQuit(backend);
  ASSERT_FALSE(result.exhausted);

  // The title has 13 characters, and with 7 line characters on either side and two corners it
  // fills the 29 columns from 27 to 55.
  EXPECT_EQ(rowText(slots, 8, 27, 55),
            "\xDA" + std::string(7, '\xC4') + "Ann's objects" + std::string(7, '\xC4') + "\xBF");
  EXPECT_EQ(charAt(slots, 27, 17), 0xC0);
  EXPECT_EQ(charAt(slots, 55, 17), 0xD9);
  EXPECT_EQ(attrAt(slots, 57, 10), 8); // shadow 2
  // The first character of each text is the marker column, blank or "*". Object 40 is not in the
  // file, so its number is shown in place of a name. Slots 4 to 8 are empty and show nothing.
  const std::vector<std::string> lines = {
      " Plate Armor", "*Robe", " Unknown Object #40", "", "", "", "", ""};
  // Slot k is on row 8 + k, with one more blank before the marker column: slot 2 is on row 10 as "
  // *Robe" with its blank, then its mark, then the name.
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(rowText(slots, 8 + k, 28, 54), padded(" " + lines[std::size_t(k - 1)], 27)) << k;
  EXPECT_EQ(attrAt(slots, 28, 9), 15); // the bar on slot 1
  EXPECT_EQ(attrAt(slots, 28, 10), 112);
  EXPECT_EQ(rowText(slots, 25), statusLine(" Choose object to change or press Esc"));

  // 12 objects and the empty entry: 13 rows from row 7, the box from row 6 to row 20.
  EXPECT_EQ(rowText(list, 6, 51, 78),
            "\xDA" + std::string(7, '\xC4') + "OBJECT LIST" + std::string(8, '\xC4') + "\xBF");
  // Entry 1 empties the slot and has no text. Objects count from 0, so entry n is object n - 2:
  // row 8 shows entry 2, object 0, and row 19 shows entry 13, object 11, the Robe that slot 2
  // holds.
  EXPECT_EQ(rowText(list, 7, 52, 77), std::string(26, ' ')); // the empty entry, under the bar
  EXPECT_EQ(attrAt(list, 52, 7), 15);
  EXPECT_EQ(rowText(list, 8, 52, 77), padded(" Leather Armor", 26));
  EXPECT_EQ(rowText(list, 19, 52, 77), padded(" Robe", 26));
  EXPECT_EQ(charAt(list, 51, 20), 0xC0);
  EXPECT_EQ(charAt(list, 77, 20), 0xC4); // the whole list fits: no scroll mark
  EXPECT_EQ(rowText(list, 25), statusLine(" Choose new object or press Esc to leave it the same"));
}

// Two choices in one visit to the box: a flagged object into the marked slot 2, then an unflagged
// one into slot 3. Between them the list must keep its position, because the second count of Down
// presses starts from entry 9.
TEST_F(Inventory, ChoosingAnObjectFillsTheSlotClearsTheMarkerAndMarks) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen after{}, reopened{};
  ScriptedBackend backend;
  openInventory(backend).scan(scan::down).enter();
  down(backend, 8); // entry 9: Cloak, object 7, flagged
  backend.enter().call([&] { after = liveScreen(); });
  backend.scan(scan::down).enter().call([&] { reopened = liveScreen(); });
  down(backend, 3); // from where the list was left, entry 9, to entry 12: Boots, unflagged
  backend.enter().esc();
  const auto result = saveAndQuit(backend);
  ASSERT_FALSE(result.exhausted);

  EXPECT_EQ(rowText(after, 10, 28, 54), padded("  Cloak", 27)); // at once, without the "*"
  EXPECT_EQ(attrAt(after, 28, 10), 15);                         // the bar stays on slot 2
  EXPECT_EQ(charAt(after, 67, 3), '*');                         // unsaved-changes marker
  // The list starts on row 7, so entry 9 is on row 7 + 8 = 15.
  EXPECT_EQ(attrAt(reopened, 52, 15), 15);                      // entry 9 under the bar
  const auto saved = savedAnn();
  EXPECT_EQ(saved.slotItem(2), 7);
  // The old flag 128 goes with the old object. The extra byte follows the new one: 255 for the
  // flagged Cloak, 0 for the unflagged Boots.
  EXPECT_EQ(saved.slotFlags(2), 0);
  EXPECT_EQ(saved.slotExtra(2), 255);
  EXPECT_EQ(saved.slotItem(3), 10);
  EXPECT_EQ(saved.slotFlags(3), 0);
  EXPECT_EQ(saved.slotExtra(3), 0); // was 7
  EXPECT_EQ(saved.slotItem(1), 2);  // untouched
  // Bytes 40 to 63 are the eight slots, three bytes each for item, flags and extra. Everything
  // outside them must come through the edit and the save unchanged.
  for (std::size_t at = 0; at < 94; ++at) {
    if (at < 40 || at >= 64) {
      EXPECT_EQ(saved.bytes[at], ann.bytes[at]) << at;
    }
  }
}

// A choice counts as a change even when the slot ends up with the object it had, so the roster is
// marked without comparing old and new.
TEST_F(Inventory, ChoosingTheObjectTheSlotHoldsStillMarks) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  ScriptedBackend backend;
  openInventory(backend).enter();
  down(backend, 3); // entry 4: Plate Armor, what slot 1 holds
  backend.enter().esc().esc();
  // The mark is read on the main screen, before quitting. Because it is set, Alt-X asks about the
  // unsaved changes and the "n" declines to save.
  backend.call([&] { EXPECT_TRUE(roster::roster().modified); }).scan(scan::altX).ch('n');
  const auto result = testsupport::runProgram(backend);
  EXPECT_FALSE(result.exhausted);
  EXPECT_EQ(result.status, 0);
}

TEST_F(Inventory, TheFirstEntryEmptiesTheSlotAndLeavingCompacts) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen emptied{};
  ScriptedBackend backend;
  // The first Enter opens the list for slot 1 and the second takes entry 1, where the bar starts
  // in a fresh catalogue.
  openInventory(backend).enter().enter().call([&] { emptied = liveScreen(); }).esc();
  const auto result = saveAndQuit(backend);
  ASSERT_FALSE(result.exhausted);

  EXPECT_EQ(rowText(emptied, 9, 28, 54), std::string(27, ' '));
  EXPECT_EQ(rowText(emptied, 10, 28, 54), padded(" *Robe", 27)); // not moved while open
  // Leaving the box closes the gap: slots 2 and 3 move to 1 and 2, each with all three of its
  // bytes.
  const auto saved = savedAnn();
  EXPECT_EQ(saved.slotItem(1), 11); // Robe moved to the front with its marker and extra
  EXPECT_EQ(saved.slotFlags(1), 128);
  EXPECT_EQ(saved.slotExtra(1), 255);
  EXPECT_EQ(saved.slotItem(2), 40);
  EXPECT_EQ(saved.slotExtra(2), 7);
  // Flag 64 means an empty slot. Slots 3 to 7 are checked for that flag alone, the last slot for
  // all of its bytes.
  for (int k = 3; k <= 8; ++k)
    EXPECT_TRUE(saved.slotFlags(k) & 64) << k;
  EXPECT_EQ(saved.slotItem(8), 0);
  EXPECT_EQ(saved.slotFlags(8), 64);
  EXPECT_EQ(saved.slotExtra(8), 0);
}

// Emptying sets the item to 0 and the flags to 64 but leaves the extra byte, here 255. Only a full
// inventory with its last slot emptied shows this, because moving slots up on leaving would
// rewrite the bytes at the end.
TEST_F(Inventory, EmptyingKeepsTheSlotExtra) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  ann = CharacterBuilder("Ann")
            .slot(1, 1, 0, 0)
            .slot(2, 11, 128, 255)
            .slot(3, 40, 0, 7)
            .slot(4, 1, 0, 0)
            .slot(5, 1, 0, 0)
            .slot(6, 1, 0, 0)
            .slot(7, 1, 0, 0)
            .slot(8, 1, 0, 255)
            .build();
  dir.write("ROSTER.CHR", samples::rosterFile({ann}));
  ScriptedBackend backend;
  openInventory(backend);
  down(backend, 7); // slot 8: emptying it leaves nothing for the pass to move
  backend.enter().enter().esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  // Comparing the whole record shows that these two bytes are the only ones to change.
  auto expected = ann;
  expected.setSlotItem(8, 0);
  expected.setSlotFlags(8, 64);
  EXPECT_EQ(savedAnn().bytes, expected.bytes);
}

TEST_F(Inventory, EscInTheObjectListChangesNothingAndTheListPositionPersists) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  ann = CharacterBuilder("Ann")
            .slot(1, 2, 0, 0)
            .slot(2, 11, 128, 255)
            .slot(3, 40, 0, 7)
            .slot(4, 3, 0, 0)
            .slot(5, 4, 0, 0)
            .slot(6, 5, 0, 0)
            .slot(7, 6, 0, 0)
            .slot(8, 8, 32, 0)
            .build(); // full: the pass leaves it alone
  dir.write("ROSTER.CHR", samples::rosterFile({ann}));
  screen::TextScreen again{}, nextTime{};
  ScriptedBackend backend;
  std::size_t depth = 0;
  // The depth is taken with the slot box open, so finding the same value after Esc in the list
  // proves that just the list was closed.
  openInventory(backend).call([&] { depth = screen::windowDepth(); }).enter();
  down(backend, 5);
  backend.esc().call([&] { EXPECT_EQ(screen::windowDepth(), depth); }); // the list is gone
  backend.enter().call([&] { again = liveScreen(); }).esc().esc();
  // This O comes from the sheet, after the slot box was closed as well, so the position has to
  // survive more than one visit to the box.
  backend.ch('o').enter().call([&] { nextTime = liveScreen(); }).esc().esc();
  // Checked before saveAndQuit queues F2, so it tells whether the cancelled lists marked anything,
  // not what a save leaves behind.
  backend.call([&] { EXPECT_FALSE(roster::roster().modified); });
  const auto result = saveAndQuit(backend);
  ASSERT_FALSE(result.exhausted);
  // Five presses of Down from entry 1 give entry 6, on row 7 + 5 = 12. Row 7 is back to the normal
  // colour, so the bar is not drawn twice.
  EXPECT_EQ(attrAt(again, 52, 12), 15); // entry 6 of rows 7..19
  EXPECT_EQ(attrAt(again, 52, 7), 112);
  EXPECT_EQ(attrAt(nextTime, 52, 12), 15);
  EXPECT_EQ(objects::catalogue().listSelected, 6);
  EXPECT_EQ(savedAnn().bytes, ann.bytes);
}

// F1, Tab and a letter do nothing here: the bar stays on slot 2, the status line is the same, and
// no help opens.
TEST_F(Inventory, OtherKeysInTheSlotListOnlyStartTheNextPass) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen shown{};
  ScriptedBackend backend;
  openInventory(backend).scan(scan::down).scan(scan::f1).ch(9).ch('x');
  backend.call([&] { shown = liveScreen(); }).esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  EXPECT_EQ(attrAt(shown, 28, 10), 15);
  EXPECT_EQ(rowText(shown, 25), statusLine(" Choose object to change or press Esc"));
  // With 12 objects the list's top edge would be on row 6. That row looking like the one above it
  // shows that no frame was drawn.
  EXPECT_EQ(rowText(shown, 6, 51, 78), rowText(shown, 5, 51, 78)); // no object list open
}

struct BoxCase {
  std::size_t objects;
  int firstRow, lastRow; // of the object list box
  uint8_t mark;          // in column 77 of the bottom edge
};

// The box needs a row for each object, one for the empty entry and two for its edges, up to 23
// rows from 2 to 24. 19 objects take 22 rows and 20 take 23. With 34 objects the box stays at 23
// and shows 21 of 35 entries, so the edge carries the mark 25, a down arrow.
TEST_F(Inventory, ObjectListBoxHeightAndScrollMark) {
  const std::vector<BoxCase> cases = {
      {0, 12, 14, 0xC4}, {19, 2, 23, 0xC4}, {20, 2, 24, 0xC4}, {34, 2, 24, 25}};
  for (const auto& c : cases) {
    std::vector<samples::ObjectSpec> entries;
    for (std::size_t i = 0; i < c.objects; ++i)
      entries.push_back({"Obj" + std::to_string(i), 0});
    // The 50 filler bytes yield no objects, which leaves the empty entry alone in a box of three
    // rows.
    dir.write("X.ITM", c.objects ? samples::objectFile(entries) : samples::Bytes(50, 'x'));
    screen::TextScreen list{};
    ScriptedBackend backend;
    openInventory(backend).enter().call([&] { list = liveScreen(); }).esc().esc();
    ASSERT_FALSE(saveAndQuit(backend).exhausted) << c.objects;
    EXPECT_EQ(charAt(list, 51, c.firstRow), 0xDA) << c.objects;
    EXPECT_EQ(charAt(list, 51, c.lastRow), 0xC0) << c.objects;
    EXPECT_EQ(charAt(list, 77, c.lastRow), c.mark) << c.objects;
    // Rows between the edges. The lowest one shows entry number rows, which is object rows - 2:
    // for 34 objects, 24 - 2 - 1 = 21 rows, ending with Obj19.
    const int rows = c.lastRow - c.firstRow - 1;
    // Without objects the only row is the empty entry, and rows - 2 would be -1.
    if (c.objects > 0) {
      EXPECT_EQ(rowText(list, c.lastRow - 1, 52, 77), padded(" Obj" + std::to_string(rows - 2), 26))
          << c.objects;
    }
  }
}

TEST_F(Inventory, ScrollingToObjectsBeyondTheFirstPage) {
  dir.write("WEAPONS.ITM", samples::sampleWeapons()); // 34 objects: 35 entries in 21 rows
  screen::TextScreen middle{}, bottom{};
  ScriptedBackend backend;
  openInventory(backend).enter();
  // Rows 3 to 23 show entries 1 to 21, so the 21st press moves past the page and the top becomes
  // entry 2.
  down(backend, 21); // entry 22 scrolls the page by one
  backend.call([&] { middle = liveScreen(); }).scan(scan::ctrlPgDn);
  backend.call([&] { bottom = liveScreen(); }).enter().esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  EXPECT_EQ(charAt(middle, 77, 24), 18);                                // entries above and below
  EXPECT_EQ(rowText(middle, 23, 52, 77), padded(" Silver Dagger", 26)); // entry 22
  EXPECT_EQ(attrAt(middle, 52, 23), 15);
  EXPECT_EQ(charAt(bottom, 77, 24), 24); // entries above only
  EXPECT_EQ(rowText(bottom, 23, 52, 77), padded(" Moon Sickle", 26));
  // The last entry, 35, is object 33: the choice must use the entry's place in the whole list, not
  // its row on the screen.
  EXPECT_EQ(savedAnn().slotItem(1), 33);
  EXPECT_EQ(savedAnn().slotExtra(1), 0);
  EXPECT_EQ(objects::catalogue().listSelected, 35);
  // A page of 21 rows that ends with entry 35 starts at entry 15.
  EXPECT_EQ(objects::catalogue().listTop, 15);
}

TEST_F(Inventory, NoObjectFileShowsTheErrorBoxAndTheNextOTriesAgain) {
  screen::TextScreen before{}, box{}, afterKey{}, loaded{};
  ScriptedBackend backend;
  backend.esc().ch('v').call([&] { before = liveScreen(); });
  // F1 closes the box and must be used up by it. If it reached the sheet, help would open and the
  // comparison with the earlier screen would fail.
  backend.ch('o').call([&] { box = liveScreen(); }).scan(scan::f1);
  // The file appears while the program is running, after the shot, so the next O succeeds only if
  // the failed search was not remembered.
  backend.call([&] {
    afterKey = liveScreen();
    dir.write("ARMOUR.ITM", samples::sampleArmour());
  });
  backend.ch('o').call([&] { loaded = liveScreen(); }).esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);

  EXPECT_EQ(charAt(box, 28, 11), 0xC9);
  EXPECT_EQ(charAt(box, 51, 13), 0xBC);
  EXPECT_EQ(rowText(box, 12, 29, 50), " No .ITM files found. ");
  EXPECT_EQ(attrAt(box, 29, 12), 0x4F);
  EXPECT_EQ(rowText(box, 25), statusLine(" Press any key"));
  // All 25 rows are compared, so the status line from before the box has to return too.
  for (int y = 1; y <= 25; ++y)
    EXPECT_EQ(rowText(afterKey, y), rowText(before, y)) << y;
  EXPECT_EQ(rowText(loaded, 9, 28, 54), padded("  Plate Armor", 27));
  EXPECT_EQ(savedAnn().bytes, ann.bytes);
}

// The game keeps its object files beside the roster: a roster opened from another
// directory finds them there, never in the current directory, and the error box names the
// directory it looked in.
TEST_F(Inventory, ObjectFilesAreLookedForBesideTheRoster) {
  std::filesystem::create_directory(dir.path() / "try");
  dir.write("try/ROSTER.CHR", samples::rosterFile({ann}));
  dir.write("try/ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen beside{}, none{};
  ScriptedBackend backend;
  // The current directory still holds the roster from SetUp but no object file, so the names shown
  // can only come from try/.
  openInventory(backend).call([&] { beside = liveScreen(); }).esc().esc().scan(scan::altX).ch('n');
  ASSERT_EQ(testsupport::runProgram(backend, {"try/ROSTER.CHR"}).status, 0);
  EXPECT_EQ(rowText(beside, 9, 28, 54), padded("  Plate Armor", 27));

  // Only the current directory holds one now: it is not taken.
  std::filesystem::rename(dir.path() / "try/ARMOUR.ITM", dir.path() / "ARMOUR.ITM");
  ScriptedBackend second;
  // The blank closes the error box. No slot box was opened, so one Esc is enough to leave the
  // sheet.
  openInventory(second).call([&] { none = liveScreen(); }).ch(' ').esc().scan(scan::altX).ch('n');
  ASSERT_EQ(testsupport::runProgram(second, {"try/ROSTER.CHR"}).status, 0);
  // The longer message has 30 characters and fills columns 25 to 54, centred like the 22 of the
  // short one in columns 29 to 50.
  EXPECT_EQ(rowText(none, 12, 25, 54), " No .ITM files found in try/. ");
}

TEST_F(Inventory, TheCatalogueIsReadOnceAndOutlivesTheFile) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  screen::TextScreen later{};
  ScriptedBackend backend;
  // The file is removed on the sheet, after the first O has loaded it, so the names at the second
  // O must come from memory.
  openInventory(backend).esc().call([&] { std::filesystem::remove(dir.path() / "ARMOUR.ITM"); });
  backend.ch('o').call([&] { later = liveScreen(); }).esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  EXPECT_EQ(rowText(later, 9, 28, 54), padded("  Plate Armor", 27));
  EXPECT_EQ(rowText(later, 25), statusLine(" Choose object to change or press Esc"));
}

// The name passes the search but a directory cannot be read as a file, which gives a different
// message from finding nothing. Once a real file has the same name, the next O loads it, so the
// failure is not kept.
TEST_F(Inventory, ADirectoryNamedLikeAnObjectFileCannotBeOpened) {
  std::filesystem::create_directory(dir.path() / "FAKE.ITM");
  screen::TextScreen box{}, loaded{};
  ScriptedBackend backend;
  openInventory(backend).call([&] { box = liveScreen(); }).ch(' ');
  backend.call([&] {
    std::filesystem::remove(dir.path() / "FAKE.ITM");
    dir.write("FAKE.ITM", samples::sampleArmour());
  });
  backend.ch('o').call([&] { loaded = liveScreen(); }).esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  EXPECT_EQ(charAt(box, 29, 11), 0xC9);
  EXPECT_EQ(charAt(box, 51, 13), 0xBC);
  EXPECT_EQ(rowText(box, 12, 30, 50), " Error opening file. ");
  EXPECT_EQ(rowText(loaded, 9, 28, 54), padded("  Plate Armor", 27));
}

// The object files the directory search would offer, in its order.
std::vector<std::string> offeredNames() {
  // Uses the program's own listing and name test, because the order of a directory differs between
  // systems and the tests must not assume one. It reads the current directory, so call it after
  // the files are written.
  std::vector<std::string> names;
  for (const auto& e : platform::listCurrentDirectory())
    if (objects::isObjectFileName(e.name) && !e.readOnly) names.push_back(e.name);
  return names;
}

TEST_F(Inventory, TwoFilesOfferAListAndEscInItGoesBackUntilTheNextO) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  dir.write("A-VERY-LONG-NAME.itm", samples::objectFile({{"Long one", 0}}));
  const auto names = offeredNames();
  ASSERT_EQ(names.size(), 2u);
  // Either file may be listed first. The position found here decides below whether a Down is
  // needed to reach the long name.
  const std::size_t longAt = names[0] == "ARMOUR.ITM" ? 1 : 0;
  screen::TextScreen before{}, list{}, afterEsc{}, second{}, loaded{};
  ScriptedBackend backend;
  backend.esc().ch('v').call([&] { before = liveScreen(); });
  // Esc in the file list returns straight to the sheet without a slot box, so the next key can be
  // O again.
  backend.ch('o').call([&] { list = liveScreen(); }).esc().call([&] { afterEsc = liveScreen(); });
  backend.ch('o').call([&] { second = liveScreen(); });
  if (longAt == 1) backend.scan(scan::down);
  backend.enter().call([&] { loaded = liveScreen(); }).enter();
  backend.call([&] { EXPECT_EQ(objects::catalogue().objectNames[1], "Long one"); }).esc().esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);

  EXPECT_EQ(rowText(list, 11, 30, 45),
            "\xDA" + std::string(4, '\xC4') + "*.ITM" + std::string(5, '\xC4') + "\xBF");
  EXPECT_EQ(charAt(list, 30, 14), 0xC0);
  EXPECT_EQ(charAt(list, 45, 14), 0xD9);
  // Names are cut to 12 characters with a blank on either side: "A-VERY-LONG-NAME.itm" shows as
  // "A-VERY-LONG-". The cut is only for display, since the file still opens.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(rowText(list, 12 + int(i), 31, 44), padded(" " + names[i].substr(0, 12), 14));
  EXPECT_EQ(attrAt(list, 31, 12), 15);
  EXPECT_EQ(rowText(list, 25), statusLine(" Choose object file to use or press Esc"));
  for (int y = 1; y <= 24; ++y)
    EXPECT_EQ(rowText(afterEsc, y), rowText(before, y)) << y;
  EXPECT_EQ(attrAt(second, 31, 12), 15); // offered again, the first file selected
  // The chosen file has one object, number 0, so Ann's object 2 has no name in it. With ARMOUR.ITM
  // it would read "Plate Armor".
  EXPECT_EQ(rowText(loaded, 9, 28, 54), padded("  Unknown Object #2", 27));
}

TEST_F(Inventory, TwentyFiveFilesOfferTheFirstTwenty) {
  for (int i = 0; i < 25; ++i)
    dir.write("F" + std::to_string(i) + ".ITM",
              samples::objectFile({{"From " + std::to_string(i), 0}}));
  const auto names = offeredNames();
  ASSERT_EQ(names.size(), 25u);
  screen::TextScreen list{};
  ScriptedBackend backend;
  // Ctrl-PgDn goes to the last file offered, the 20th, which is names[19]; the other five cannot
  // be reached.
  openInventory(backend).call([&] { list = liveScreen(); }).scan(scan::ctrlPgDn).enter();
  backend.enter().call([&] {
    // Index 0 is the empty entry, so the file's only object is at 1. Its name holds the file's
    // number: for "F12.ITM", taking 7 - 5 = 2 characters after the "F" gives "12".
    EXPECT_EQ(objects::catalogue().objectNames[1],
              "From " + names[19].substr(1, names[19].size() - 5));
  });
  backend.esc().esc();
  ASSERT_FALSE(saveAndQuit(backend).exhausted);
  EXPECT_EQ(charAt(list, 30, 2), 0xDA);
  EXPECT_EQ(charAt(list, 30, 23), 0xC0);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(rowText(list, 3 + i, 31, 44), padded(" " + names[std::size_t(i)], 14)) << i;
}

// Gaps at the front, in the middle and side by side: the objects in slots 2, 4, 5 and 8 must end
// up in slots 1 to 4, in the same order and with their own flags and extras.
TEST_F(Inventory, CompactionRunsOnLeavingEvenWithoutAChoiceAndDoesNotMark) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  ann = CharacterBuilder("Ann")
            .emptySlot(1)
            .slot(2, 1, 0, 255)
            .emptySlot(3)
            .slot(4, 2, 128, 0)
            .slot(5, 3, 0, 0)
            .emptySlot(6)
            .emptySlot(7)
            .slot(8, 4, 32, 255)
            .build();
  dir.write("ROSTER.CHR", samples::rosterFile({ann}));
  ScriptedBackend backend;
  openInventory(backend).esc().esc().scan(scan::altX); // no question: nothing marked
  const auto result = testsupport::runProgram(backend);
  ASSERT_FALSE(result.exhausted);
  EXPECT_FALSE(roster::roster().modified);
  // Read from the roster in memory, because this run never saves.
  const auto& r = roster::record(1);
  EXPECT_EQ(r.slotItem(1), 1);
  EXPECT_EQ(r.slotExtra(1), 255);
  EXPECT_EQ(r.slotItem(2), 2);
  EXPECT_EQ(r.slotFlags(2), 128);
  EXPECT_EQ(r.slotItem(3), 3);
  EXPECT_EQ(r.slotItem(4), 4);
  EXPECT_EQ(r.slotFlags(4), 32);
  EXPECT_EQ(r.slotExtra(4), 255);
  for (int k = 5; k <= 8; ++k)
    EXPECT_TRUE(r.slotFlags(k) & 64) << k;
  // Slot 8's old item 4 and extra 255 have moved to slot 4, so the place they left must be cleared
  // and not keep a second copy.
  EXPECT_EQ(r.slotItem(8), 0);
  EXPECT_EQ(r.slotExtra(8), 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({ann})); // not saved
}

} // namespace
