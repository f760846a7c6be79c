// F3's character list through the whole program: what it shows over the main screen and
// the sheet, each of its keys as a table of start rosters, keys and the roster they leave,
// the full and the one-character roster, undo and redo of each step, and the new
// character's values against the least each sheet dialog accepts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "roster/character_slots.h"
#include "roster/history.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/colours.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

using roster::CharacterRecord;
using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

constexpr char ctrlY = 25, ctrlZ = 26;
constexpr int markerColumn = 67; // 77 - the length of "ROSTER.CHR"
constexpr uint8_t barAttr = 0x0F;
// The list's lines: the box's inside is columns 8 to 73, its heading on row 5, the
// first line on row 6.
constexpr int firstLineRow = 6;
std::string lineText(const screen::TextScreen& s, int line) {
  return rowText(s, firstLineRow + line - 1, 8, 73);
}

// Ann in slot 1, an empty slot 2, Bo (not OK) in 3, Cy in 4.
std::vector<CharacterRecord> baseRecords() {
  return {CharacterBuilder("Ann").race(1).charClass(8).level(5).curLevel(5).build(),
          samples::emptyRecord(),
          CharacterBuilder("Bo").race(2).charClass(1).level(12).curLevel(12).condition(4).build(),
          CharacterBuilder("Cy").race(6).charClass(3).level(3).curLevel(3).build()};
}

std::vector<CharacterRecord> named(int count) {
  std::vector<CharacterRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back(CharacterBuilder("N" + std::to_string(i)).build());
  return records;
}

// Keys as words: "f3", "ins", "del", "f5", "up", "down", "end", "pgdn", "enter", "esc",
// "v", "^z", "^y"; "t=Dee" types Dee and Enter; any other word of one character is that key.
void play(ScriptedBackend& b, const std::string& words) {
  const std::vector<std::pair<std::string, screen::KeyPress>> fixed = {
      {"f1", screen::scanKey(scan::f1)},        {"f2", screen::scanKey(scan::f2)},
      {"f3", screen::scanKey(scan::f3)},        {"f5", screen::scanKey(scan::f5)},
      {"ins", screen::scanKey(scan::insert)},   {"del", screen::scanKey(scan::del)},
      {"up", screen::scanKey(scan::up)},        {"down", screen::scanKey(scan::down)},
      {"home", screen::scanKey(scan::home)},    {"end", screen::scanKey(scan::end)},
      {"pgup", screen::scanKey(scan::pgUp)},    {"pgdn", screen::scanKey(scan::pgDn)},
      {"cpgdn", screen::scanKey(scan::ctrlPgDn)}, {"enter", screen::charKey(13)},
      {"esc", screen::charKey(27)},             {"^z", screen::charKey(ctrlZ)},
      {"^y", screen::charKey(ctrlY)},
  };
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    bool done = false;
    for (const auto& [word, key] : fixed)
      if (w == word) b.key(key), done = true;
    if (done) continue;
    if (w.rfind("t=", 0) == 0)
      b.text(w.substr(2)).enter();
    else if (w.size() == 1)
      b.ch(w[0]);
    else
      ADD_FAILURE() << "unknown word " << w;
  }
}

struct Ending {
  std::vector<std::string> names; // slots 1..recordCount, "" for an empty one
  int current = 0;
  char marker = 0;
  std::size_t windows = 0; // 1: the main screen; 2: the sheet (or the list) over it
  int beeps = 0;
  screen::TextScreen screen{};
  std::vector<CharacterRecord> records;
};

class CharacterList : public ::testing::Test {
protected:
  Ending run(const std::vector<CharacterRecord>& start, const std::string& words) {
    dir.write("ROSTER.CHR", samples::rosterFile(start));
    Ending e;
    ScriptedBackend backend;
    backend.esc();
    play(backend, words);
    backend.call([&] {
      const roster::Roster& r = roster::roster();
      for (int slot = 1; slot <= r.recordCount; ++slot) {
        e.names.push_back(roster::isOccupied(slot) ? roster::nameText(slot) : "");
        e.records.push_back(roster::record(slot));
      }
      e.current = r.currentIndex;
      e.marker = char(charAt(liveScreen(), markerColumn, 3));
      e.windows = screen::windowDepth();
      e.screen = liveScreen();
    });
    const auto result = testsupport::runProgram(backend);
    EXPECT_TRUE(result.exhausted) << words;
    e.beeps = backend.beeps();
    return e;
  }
  TempDir dir;
};

using Names = std::vector<std::string>;

TEST_F(CharacterList, ShowsEveryCharacterWithTheBarOnTheOneOnShow) {
  const Ending before = run(baseRecords(), "");
  // PgDn on the sheet shows Bo; the list opens on him.
  const Ending e = run(baseRecords(), "v pgdn esc f3");
  const screen::TextScreen& s = e.screen;
  EXPECT_EQ(rowText(s, 4, 7, 74).substr(29, 10), "CHARACTERS");
  EXPECT_EQ(rowText(s, 5, 8, 73),
            " Slot  Name              Race      Class         Level  Condition ");
  EXPECT_EQ(lineText(s, 1),
            "    1  Ann               Elf       Sorcerer          5  OK        ");
  EXPECT_EQ(lineText(s, 2),
            "    3  Bo                Dwarf     Paladin          12  Afflicted ");
  EXPECT_EQ(lineText(s, 3),
            "    4  Cy                Gnome     Bard              3  OK        ");
  EXPECT_EQ(charAt(s, 7, 9), 0xC0); // the bottom frame right under the last line
  for (int x = 8; x <= 73; ++x) {
    EXPECT_EQ(attrAt(s, x, 7), barAttr) << x;
    EXPECT_EQ(attrAt(s, x, 6), screen::dialogAttr) << x;
  }
  EXPECT_EQ(rowText(s, 25),
            " Enter-Sheet  Ins-New  F5-Copy  Del-Delete  Ctrl-Z-Undo  A-Z-Find  Esc-Back     ");
  EXPECT_EQ(attrAt(s, 2, 25), screen::attr(screen::red, screen::lightGrey)); // "Enter"
  EXPECT_EQ(attrAt(s, 5, 1), screen::attr(screen::black, screen::lightGrey)); // V idle
  // Esc gives the main screen back cell for cell.
  const Ending closed = run(baseRecords(), "f3 down down esc");
  EXPECT_EQ(closed.screen, before.screen);
  EXPECT_EQ(closed.current, 1);
  // A roster of one character: a box of one line.
  const Ending one = run({CharacterBuilder("Solo").build()}, "f3");
  EXPECT_EQ(lineText(one.screen, 1).substr(0, 12), "    1  Solo ");
  EXPECT_EQ(charAt(one.screen, 7, 7), 0xC0);
}

struct KeyCase {
  const char* words;
  Names names;
  int current;
  std::size_t windows;
  char marker;
};

TEST_F(CharacterList, EachKeyLeavesItsRoster) {
  const std::vector<KeyCase> cases = {
      // Moving, choosing and leaving.
      {"f3 down enter", {"Ann", "", "Bo", "Cy"}, 3, 2, ' '},
      {"f3 end enter", {"Ann", "", "Bo", "Cy"}, 4, 2, ' '},
      {"f3 end up enter", {"Ann", "", "Bo", "Cy"}, 3, 2, ' '},
      {"f3 down esc", {"Ann", "", "Bo", "Cy"}, 1, 1, ' '},
      {"f3 down enter esc", {"Ann", "", "Bo", "Cy"}, 3, 1, ' '},
      // A letter: the next name that starts with it, in either case; none, no move.
      {"f3 c enter", {"Ann", "", "Bo", "Cy"}, 4, 2, ' '},
      {"f3 B enter", {"Ann", "", "Bo", "Cy"}, 3, 2, ' '},
      {"f3 a enter", {"Ann", "", "Bo", "Cy"}, 1, 2, ' '},
      {"f3 z enter", {"Ann", "", "Bo", "Cy"}, 1, 2, ' '},
      // Ins: the first empty slot; Esc at the name makes nothing.
      {"f3 ins t=Dee enter enter esc", {"Ann", "Dee", "Bo", "Cy"}, 1, 1, '*'},
      {"f3 ins t=Dee enter enter enter", {"Ann", "Dee", "Bo", "Cy"}, 2, 2, '*'},
      {"f3 ins esc esc", {"Ann", "", "Bo", "Cy"}, 1, 1, ' '},
      {"f3 ins enter esc", {"Ann", "", "Bo", "Cy"}, 1, 1, ' '},
      {"f3 ins t=Dee enter enter ins t=Eve enter enter esc", {"Ann", "Dee", "Bo", "Cy", "Eve"},
       1, 1, '*'},
      // F5: a copy of the character under the bar.
      {"f3 end f5 esc", {"Ann", "Cy", "Bo", "Cy"}, 1, 1, '*'},
      {"f3 end f5 enter", {"Ann", "Cy", "Bo", "Cy"}, 2, 2, '*'},
      // Del asks; Y empties the slot, N and Esc keep it, other keys are not answers.
      {"f3 down del y esc", {"Ann", "", "", "Cy"}, 1, 1, '*'},
      {"f3 down del x enter y esc", {"Ann", "", "", "Cy"}, 1, 1, '*'},
      {"f3 down del n esc", {"Ann", "", "Bo", "Cy"}, 1, 1, ' '},
      {"f3 down del esc esc", {"Ann", "", "Bo", "Cy"}, 1, 1, ' '},
      // Deleting the character on show moves currentIndex to the next one; the bar too.
      {"f3 del y esc", {"", "", "Bo", "Cy"}, 3, 1, '*'},
      {"f3 del y enter", {"", "", "Bo", "Cy"}, 3, 2, '*'},
      {"f3 end del y enter", {"Ann", "", "Bo", ""}, 3, 2, '*'},
      // On the sheet: the list opens over it and Enter shows the chosen one there.
      {"v f3 end enter", {"Ann", "", "Bo", "Cy"}, 4, 2, ' '},
      {"v f3 end esc", {"Ann", "", "Bo", "Cy"}, 1, 2, ' '},
      {"v f3 del y esc", {"", "", "Bo", "Cy"}, 3, 2, '*'},
      {"v f3 ins t=Dee enter enter enter", {"Ann", "Dee", "Bo", "Cy"}, 2, 2, '*'},
      // Keys the list does not use change nothing.
      {"f3 f3 x 5 f2 enter", {"Ann", "", "Bo", "Cy"}, 1, 2, ' '},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.words);
    const Ending e = run(baseRecords(), c.words);
    EXPECT_EQ(e.names, c.names);
    EXPECT_EQ(e.current, c.current);
    EXPECT_EQ(e.windows, c.windows);
    EXPECT_EQ(e.marker, c.marker);
  }
}

TEST_F(CharacterList, CopiesAreByteForByteAndNewOnesTakeTheirRaceAndClass) {
  const Ending copy = run(baseRecords(), "f3 down f5 esc");
  ASSERT_EQ(copy.records.size(), 4u);
  EXPECT_EQ(copy.records[1].bytes, baseRecords()[2].bytes);
  // Race: two down (Dwarf); class: three down (Bard).
  const Ending made = run(baseRecords(), "f3 ins t=Dee down down enter down down down enter esc");
  CharacterRecord expected = roster::newCharacter();
  expected.setName("Dee");
  expected.setRace(2);
  expected.setCharClass(3);
  EXPECT_EQ(made.records[1].bytes, expected.bytes);
  // Esc in the race and class lists keeps Human and Warrior: the character is made.
  const Ending plain = run(baseRecords(), "f3 ins t=Dee esc esc esc");
  expected.setRace(0);
  expected.setCharClass(0);
  EXPECT_EQ(plain.records[1].bytes, expected.bytes);
  // The name as typed, cut to 13 characters as on the sheet.
  const Ending longName = run(baseRecords(), "f3 ins t=Abcdefghijklmnop enter enter esc");
  EXPECT_EQ(longName.names[1], "Abcdefghijklm");
}

TEST_F(CharacterList, TheFullAndTheLastRoster) {
  // 100 characters: Ins and F5 say so and change nothing.
  for (const char* words : {"f3 ins", "f3 f5"}) {
    SCOPED_TRACE(words);
    const Ending full = run(named(100), words);
    EXPECT_NE(rowText(full.screen, 12).find("No empty slot: a roster holds 100 characters at most"),
              std::string::npos);
    EXPECT_EQ(full.names, [] {
      Names n;
      for (int i = 1; i <= 100; ++i) n.push_back("N" + std::to_string(i));
      return n;
    }());
    EXPECT_EQ(full.marker, ' ');
  }
  // 99 without a gap: the new one goes after them, into slot 100, then there is no room.
  const Ending last = run(named(99), "f3 ins t=Z enter enter ins");
  EXPECT_EQ(last.names.size(), 100u);
  EXPECT_EQ(last.names[99], "Z");
  EXPECT_NE(rowText(last.screen, 12).find("No empty slot"), std::string::npos);
  // The page: 16 lines, the scroll mark, and a letter or Ctrl-PgDn brings the line into
  // view.
  const Ending paged = run(named(100), "f3");
  EXPECT_EQ(lineText(paged.screen, 16).substr(0, 10), "   16  N16");
  EXPECT_EQ(charAt(paged.screen, 7, firstLineRow + 16), 0xC0);
  EXPECT_EQ(charAt(paged.screen, 73, firstLineRow + 16), 25); // more below
  const Ending end = run(named(100), "f3 cpgdn enter");
  EXPECT_EQ(end.current, 100);
  std::vector<CharacterRecord> lettered = named(99);
  lettered.push_back(CharacterBuilder("Zed").build());
  const Ending jumped = run(lettered, "f3 z");
  EXPECT_EQ(lineText(jumped.screen, 16).substr(0, 10), "  100  Zed");
  EXPECT_EQ(attrAt(jumped.screen, 20, firstLineRow + 15), barAttr);
  // The only character is not deleted: a roster without one cannot be edited.
  const Ending only = run({CharacterBuilder("Solo").build()}, "f3 del");
  EXPECT_NE(rowText(only.screen, 12).find("The only character stays: a roster needs one"),
            std::string::npos);
  const Ending kept = run({CharacterBuilder("Solo").build()}, "f3 del esc y esc");
  EXPECT_EQ(kept.names, Names{"Solo"});
  EXPECT_EQ(kept.marker, ' ');
}

struct UndoCase {
  const char* words;
  Names names;
  int current;
  char marker;
  int beeps;
};

TEST_F(CharacterList, EachStepUndoesAndRedoesWhole) {
  const Names base = {"Ann", "", "Bo", "Cy"};
  const std::vector<UndoCase> cases = {
      // In the list.
      {"f3 ins t=Dee enter enter ^z esc", base, 1, ' ', 0},
      {"f3 ins t=Dee enter enter ^z ^y esc", {"Ann", "Dee", "Bo", "Cy"}, 1, '*', 0},
      {"f3 f5 ^z esc", base, 1, ' ', 0},
      {"f3 f5 ^z ^y esc", {"Ann", "Ann", "Bo", "Cy"}, 1, '*', 0},
      {"f3 down del y ^z esc", base, 1, ' ', 0},
      {"f3 down del y ^z ^y esc", {"Ann", "", "", "Cy"}, 1, '*', 0},
      {"f3 ^z esc", base, 1, ' ', 1},
      {"f3 ins esc ^z esc", base, 1, ' ', 1}, // Esc at the name is no step
      // From the main screen and the sheet, after the list closed.
      {"f3 f5 esc ^z", base, 1, ' ', 0},
      {"f3 down del y esc v ^z", base, 1, ' ', 0},
      // A step that takes away the character on show moves currentIndex on.
      {"f3 ins t=Dee enter enter enter ^z", base, 3, ' ', 0},
      {"f3 del y ^z esc", base, 3, ' ', 0},
      {"f3 del y ^z ^y esc", {"", "", "Bo", "Cy"}, 3, '*', 0},
      // Each step is one, after other changes too.
      {"v g=9 esc f3 f5 ^z ^z esc", base, 1, ' ', 0},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.words);
    std::string words = c.words;
    // "g=9": G on the sheet, 9, Enter.
    const std::size_t g = words.find("g=9");
    if (g != std::string::npos) words.replace(g, 3, "g 9 enter");
    const Ending e = run(baseRecords(), words);
    EXPECT_EQ(e.names, c.names);
    EXPECT_EQ(e.current, c.current);
    EXPECT_EQ(e.marker, c.marker);
    EXPECT_EQ(e.beeps, c.beeps);
  }
  // The bytes come back too, the copied slot's old pattern included.
  EXPECT_EQ(run(baseRecords(), "f3 f5 ^z esc").records[1].bytes, baseRecords()[1].bytes);
  EXPECT_EQ(run(baseRecords(), "f3 down del y ^z esc").records[2].bytes,
            baseRecords()[2].bytes);
}

// A new character holds, in every field the sheet edits, the least value that field's
// dialog accepts: each dialog shows it as the current value and as the range's start.
// Base AC is the exception: its least, -32768, would be no armour class of a new
// character, so it starts at 0.
TEST_F(CharacterList, ANewCharacterHoldsEachDialogsLeastValue) {
  const struct {
    const char* keys; // from the sheet on the new character
    int row;          // the dialog's row with the current value; the range is two below
    std::string current, range;
  } dialogs[] = {
      {"l", 11, "Current level is 1.", "Range is 1..99."},
      {"x", 11, "Current experience is 0.", "Range is 0..2147483647."},
      {"h", 11, "Current max hit points is 1.", "Range is 1..32767."},
      {"m", 11, "Current max spell points is 0.", "Range is 0..32767."},
      {"a", 11, "Current attacks per round is 1.", "Range is 1..255."},
      {"b", 11, "Current base AC is 0.", "Range is -32768..32767."},
      {"g", 11, "Current gold is 0.", "Range is 0..2147483647."},
      {"s enter", 10, "Current Strength is 0.", "Range is 0..255."},
      {"s end enter", 10, "Current Luck is 0.", "Range is 0..255."},
      {"p enter", 10, "Current Sorcerer level is 0.", "Range is 0..8."},
      {"p end enter", 10, "Current Archmage level is 0.", "Range is 0..8."},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.keys);
    const Ending e = run(baseRecords(), std::string("f3 ins t=Dee enter enter enter ") + d.keys);
    const int column = d.row == 11 ? 22 : 23;
    EXPECT_EQ(rowText(e.screen, d.row, column, column + d.current.size() - 1), d.current);
    EXPECT_EQ(rowText(e.screen, d.row + 2, column, column + d.range.size() - 1), d.range);
  }
  // The fields no dialog shows: current values equal to the maximums, condition OK,
  // every object slot empty, the rest zero.
  const CharacterRecord r = run(baseRecords(), "f3 ins t=Dee enter enter esc").records[1];
  EXPECT_EQ(r.curLevel(), 1);
  EXPECT_EQ(r.curHP(), 1);
  EXPECT_EQ(r.curSP(), 0);
  EXPECT_EQ(r.condition(), 0);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(r.curAbility(k), 0) << k;
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(r.slotItem(k), 0) << k;
    EXPECT_EQ(r.slotFlags(k), 64) << k;
    EXPECT_EQ(r.slotExtra(k), 0) << k;
  }
  for (std::size_t at : {14, 15, 79, 80, 81, 82, 84, 93}) EXPECT_EQ(r.bytes[at], 0) << at;
}

TEST_F(CharacterList, HelpListsTheListsKeys) {
  const Ending e = run(baseRecords(), "f3 f1");
  std::string text;
  for (int y = 1; y <= 24; ++y) text += rowText(e.screen, y, 2, 78) + "\n";
  for (const char* item : {"F1, F3", "Character list (F3)", "Ins, F5, Del", "new, copy, delete",
                           "a letter"})
    EXPECT_NE(text.find(item), std::string::npos) << item << "\n" << text;
}

} // namespace
