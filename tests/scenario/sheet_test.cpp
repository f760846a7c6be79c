// The character sheet through the whole program: its layout and colours, paging among
// occupied slots, the command letters, and closing it again.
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
using testsupport::rowUtf8;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

// The sheet's inner window: screen columns 4 to 26, rows 3 to 15.
std::string sheetRow(const screen::TextScreen& s, int row) { return rowText(s, row + 2, 4, 26); }
// Pads to 23 characters, the width of columns 4 to 26, so a comparison also proves that the rest
// of the row is blank. "Name: Ann" is 9 characters and gets 14 blanks. The text must not exceed
// 23: the subtraction is unsigned and would wrap to a huge count.
std::string line(std::string_view text) {
  return std::string(text) + std::string(23 - text.size(), ' ');
}
// Takes window coordinates counted from 1: column 1, row 1 of the sheet is screen column 4, row 3.
uint8_t sheetAttr(const screen::TextScreen& s, int column, int row) {
  return attrAt(s, column + 3, row + 2);
}

// Each test writes a roster file, scripts the keys, runs the whole program once or more and then
// checks the screens captured on the way. The outcome of the latest shots() run stays in `last`.
class Sheet : public ::testing::Test {
protected:
  void write(const std::vector<roster::CharacterRecord>& records) {
    dir.write("ROSTER.CHR", samples::rosterFile(records));
  }
  // Opens the sheet, presses `keys` and returns the screen after each of them.
  std::vector<screen::TextScreen> shots(const std::vector<screen::KeyPress>& keys) {
    std::vector<screen::TextScreen> out;
    ScriptedBackend backend;
    // Esc leaves the title screen and v opens the sheet. The first capture comes before any of
    // `keys`, so the result holds one screen more than there are keys, and index 0 is the sheet as
    // opened.
    backend.esc().ch('v').call([&] { out.push_back(liveScreen()); });
    for (const auto& k : keys) backend.key(k).call([&] { out.push_back(liveScreen()); });
    // The captures run inside this call and fill `out` through a reference, so `out` is complete
    // only once it returns.
    last = testsupport::runProgram(backend);
    return out;
  }
  // With a single record in the file, the sheet can only open on that character.
  screen::TextScreen opened(const roster::CharacterRecord& r) {
    write({r});
    return shots({}).front();
  }
  TempDir dir;
  testsupport::RunResult last;
};

TEST_F(Sheet, Layout) {
  const auto s = opened(CharacterBuilder("Ann")
                            .race(4)
                            .charClass(12)
                            .level(7)
                            .experience(12345)
                            .hitPoints(30, 30)
                            .spellPoints(2, 9)
                            .attacks(3)
                            .baseAC(-4)
                            .gold(678)
                            .build());
  const char* rows[] = {
      "Name: Ann",  "Race: Half-elf", "Class: Illusion", "Level: 7",    "Experience: 12345",
      "Max HP: 30", "Max SP: 9",      "Attacks: 3",      "Base AC: -4", "Stats",
      "Gold: 678",  "Spell Levels",   "Objects"};
  for (int row = 1; row <= 13; ++row) {
    // On a mismatch the message prints the row with its frame and shadow columns, 3 to 28, which
    // shows a shifted window at once.
    EXPECT_EQ(sheetRow(s, row), line(rows[row - 1])) << rowUtf8(s, row + 2, 3, 28);
    // 0xB3 is the vertical line of code page 437; the frame stands in columns 3 and 27, just
    // outside the 23 text columns.
    EXPECT_EQ(charAt(s, 3, row + 2), 0xB3) << row;
    EXPECT_EQ(charAt(s, 27, row + 2), 0xB3) << row;
  }
  // Hot letters red, everything else black on light grey.
  const int hot[] = {1, 1, 1, 1, 2, 5, 1, 1, 1, 1, 1, 2, 1};
  // `hot` holds the column of the one red letter in each row: 5 in row 6 is the H of "Max HP", 2
  // in row 5 the x of "Experience". The attribute's low digit is the foreground, so 0x74 and 0x70
  // differ only in the letter's colour.
  for (int row = 1; row <= 13; ++row)
    for (int column = 1; column <= 23; ++column)
      EXPECT_EQ(sheetAttr(s, column, row), column == hot[row - 1] ? 0x74 : 0x70)
          << column << "," << row;
  // The line character takes several bytes in UTF-8, so the edge is built by appending strings,
  // not by repeating one char.
  std::string edge;
  for (int k = 0; k < 23; ++k) edge += "─";
  EXPECT_EQ(rowUtf8(s, 2, 3, 27), "┌" + edge + "┐");
  // The nine characters of the paging hint take the last of the 23 cells between the corners.
  EXPECT_EQ(rowUtf8(s, 16, 3, 27), "└──────────────PgUp/PgDn┘");
  for (int x = 3; x <= 27; ++x) {
    EXPECT_EQ(attrAt(s, x, 2), 0x70) << x;
    EXPECT_EQ(attrAt(s, x, 16), 0x70) << x;
  }
  // Shadow one wide, right and below, offset by one.
  for (int y = 3; y <= 17; ++y) EXPECT_EQ(attrAt(s, 28, y), 8) << y;
  for (int x = 4; x <= 28; ++x) EXPECT_EQ(attrAt(s, x, 17), 8) << x;
  // The shadow starts one column right of the frame and is one column wide, so the cells at column
  // 3 below the frame and at column 29 beside it keep the background colour.
  EXPECT_EQ(attrAt(s, 3, 17), 0x10);
  EXPECT_EQ(attrAt(s, 29, 10), 0x10);
  const std::string status = " Press highlighted letter or Esc";
  EXPECT_EQ(rowText(s, 25), status + std::string(80 - status.size(), ' '));
  // " Press highlighted letter or " is 29 characters long, which puts the red "Esc" in columns 30
  // to 32.
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(attrAt(s, x, 25), x >= 30 && x <= 32 ? 0x74 : 0x70) << x;
  // The menu letters are black while the sheet is open; the cursor is hidden.
  EXPECT_EQ(attrAt(s, 5, 1), 0x70);
  EXPECT_EQ(attrAt(s, 18, 1), 0x70);
  EXPECT_EQ(attrAt(s, 29, 1), 0x70);
}

// One record with the attributes expected for the name's value and the maximum hit points' value;
// `what` names the case in failure messages.
struct ColourCase {
  const char* what;
  roster::CharacterRecord record;
  uint8_t nameAttr, maxHPAttr;
};

// F2 on the sheet is the main screen's save, its questions included, and the sheet stays
// open under it: menu letters black, the sheet's status line back.
TEST_F(Sheet, F2SavesAndTheSheetStaysOpen) {
  write({CharacterBuilder("Ann").gold(10).build()});
  const auto other = samples::rosterFile({CharacterBuilder("Other").build()});
  screen::TextScreen saved{}, asked{}, afterNo{};
  ScriptedBackend backend;
  // The file is still as the program read it, so this first F2 saves without a question.
  backend.esc().ch('v').ch('g').text("500").enter().scan(scan::f2);
  samples::Bytes written;
  // The saved bytes must be read before the file is replaced, or the check of the first save would
  // see the other roster.
  backend.call([&] {
    saved = liveScreen();
    written = dir.read("ROSTER.CHR");
    dir.write("ROSTER.CHR", other); // the game wrote it meanwhile: the next save asks
  });
  backend.ch('g').text("600").enter().scan(scan::f2).call([&] { asked = liveScreen(); }).ch('n');
  // Gold 600 is still unsaved after the refused overwrite, so quitting asks as well; the last n
  // answers that and lets the program end.
  backend.call([&] { afterNo = liveScreen(); }).esc().scan(scan::altX).ch('n');
  ASSERT_EQ(testsupport::runProgram(backend).status, 0);
  EXPECT_EQ(sheetRow(saved, 1), line("Name: Ann"));
  EXPECT_EQ(sheetRow(saved, 11), line("Gold: 500"));
  EXPECT_EQ(attrAt(saved, 5, 1), 0x70); // the menu letters stay black
  EXPECT_EQ(rowText(saved, 25, 1, 32), " Press highlighted letter or Esc");
  EXPECT_NE(rowText(asked, 6).find("changed on disk since it was read. Overwrite? (Y/N)"),
            std::string::npos);
  EXPECT_EQ(sheetRow(afterNo, 11), line("Gold: 600"));
  // The question appears on screen row 6, which is row 4 of the sheet, so this row shows whether
  // the sheet's text came back after the answer.
  EXPECT_EQ(rowText(afterNo, 6, 4, 26), sheetRow(saved, 4));
  EXPECT_EQ(attrAt(afterNo, 5, 1), 0x70);
  EXPECT_EQ(written, samples::rosterFile({CharacterBuilder("Ann").gold(500).build()}));
  // Answering n leaves the other roster on disk untouched.
  EXPECT_EQ(dir.read("ROSTER.CHR"), other);
}

TEST_F(Sheet, NameAndMaxHPColours) {
  // hitPoints takes the current value, then the maximum, and the maximum turns brown only when
  // current is below it. The last two cases need a true signed comparison: 32767 minus -32768 is
  // 65535, which as a signed 16-bit number would be -1 and give the wrong order.
  const std::vector<ColourCase> cases = {
      {"well", CharacterBuilder("Cy").hitPoints(10, 10).build(), 0x70, 0x70},
      {"condition set", CharacterBuilder("Cy").condition(1).build(), 0x74, 0x70},
      {"condition in the high byte", CharacterBuilder("Cy").condition(0x100).build(), 0x74, 0x70},
      {"wounded", CharacterBuilder("Cy").hitPoints(9, 10).build(), 0x70, 0x76},
      {"above the maximum", CharacterBuilder("Cy").hitPoints(11, 10).build(), 0x70, 0x70},
      {"signed: -1 below 0", CharacterBuilder("Cy").hitPoints(-1, 0).build(), 0x70, 0x76},
      {"signed: 32767 above -32768", CharacterBuilder("Cy").hitPoints(32767, -32768).build(), 0x70,
       0x70},
      {"signed: -32768 below 32767", CharacterBuilder("Cy").hitPoints(-32768, 32767).build(), 0x70,
       0x76},
  };
  for (const ColourCase& c : cases) {
    const auto s = opened(c.record);
    // "Name: " is six characters, so the value starts in column 7; both letters of "Cy" are
    // checked.
    EXPECT_EQ(sheetAttr(s, 7, 1), c.nameAttr) << c.what;
    EXPECT_EQ(sheetAttr(s, 8, 1), c.nameAttr) << c.what;
    EXPECT_EQ(sheetRow(s, 1), line("Name: Cy")) << c.what;
    // "Max HP: " ends in column 8, so the value runs from column 9 for as many columns as it has
    // characters: 10 covers 9 and 10, -32768 covers 9 to 14.
    const int width = int(std::to_string(c.record.maxHP()).size());
    for (int column = 9; column < 9 + width; ++column)
      EXPECT_EQ(sheetAttr(s, column, 6), c.maxHPAttr) << c.what;
    EXPECT_EQ(sheetAttr(s, 8, 6), 0x70) << c.what; // the blank before the value
    EXPECT_EQ(sheetAttr(s, 9, 7), 0x70) << c.what; // max SP stays black
    EXPECT_EQ(sheetAttr(s, 5, 6), 0x74) << c.what; // the hot letter of Max HP
  }
}

// The names themselves are the record's tables (record_test); the sheet's own part is the
// last name of each table and "~~~" for any byte past it.
TEST_F(Sheet, BytesPastTheNameTablesShowAsTildes) {
  const struct {
    uint8_t race, charClass;
    const char *raceLine, *classLine;
  } cases[] = {
      {6, 12, "Race: Gnome", "Class: Illusion"},
      {7, 13, "Race: ~~~", "Class: ~~~"},
      {8, 14, "Race: ~~~", "Class: ~~~"},
      {255, 255, "Race: ~~~", "Class: ~~~"},
  };
  for (const auto& c : cases) {
    const auto s = opened(CharacterBuilder("Di").race(c.race).charClass(c.charClass).build());
    // The cast makes the message print the byte as a number; streamed as uint8_t it would come out
    // as a character.
    EXPECT_EQ(sheetRow(s, 2), line(c.raceLine)) << int(c.race);
    EXPECT_EQ(sheetRow(s, 3), line(c.classLine)) << int(c.charClass);
  }
}

TEST_F(Sheet, ExtremeValuesFitTheirLines) {
  auto s = opened(CharacterBuilder("Ed")
                      .experience(2147483647)
                      .baseAC(-32768)
                      .gold(-2147483647)
                      .hitPoints(-32768, -32768)
                      .spellPoints(0, 32767)
                      .level(255)
                      .attacks(255)
                      .build());
  EXPECT_EQ(sheetRow(s, 5), line("Experience: 2147483647")); // ends at column 22
  EXPECT_EQ(sheetRow(s, 9), line("Base AC: -32768"));        // ends at column 15
  EXPECT_EQ(sheetRow(s, 11), line("Gold: -2147483647"));
  EXPECT_EQ(sheetRow(s, 6), line("Max HP: -32768"));
  EXPECT_EQ(sheetRow(s, 7), line("Max SP: 32767"));
  EXPECT_EQ(sheetRow(s, 4), line("Level: 255"));
  EXPECT_EQ(sheetRow(s, 8), line("Attacks: 255"));
  // The most negative experience fills the line to the window's edge and disturbs nothing.
  s = opened(CharacterBuilder("Ed").experience(-2147483647 - 1).build());
  // The label's 12 characters and the value's 11 make exactly 23, so no padding is needed. One
  // more would leave the window's row, which is why the text and colours of the next row are
  // checked too.
  EXPECT_EQ(sheetRow(s, 5), "Experience: -2147483648");
  EXPECT_EQ(sheetRow(s, 6), line("Max HP: 10"));
  EXPECT_EQ(sheetAttr(s, 1, 6), 0x70);
  EXPECT_EQ(sheetAttr(s, 5, 6), 0x74);
}

TEST_F(Sheet, NamesFromTheFile) {
  auto full = CharacterBuilder("x").build();
  // The name is the record's first 16 bytes. Filling them all leaves no blank or zero at the end,
  // so the sheet has to stop by length.
  for (int k = 0; k < 16; ++k) full.bytes[k] = uint8_t('A' + k);
  EXPECT_EQ(sheetRow(opened(full), 1), line("Name: ABCDEFGHIJKLMNOP"));
  // Control bytes in a name show as glyphs; the lines below keep their labels.
  auto odd = CharacterBuilder("x").build();
  // 10, 13, 7 and 8 are line feed, carriage return, bell and backspace. Output that obeyed them
  // would move the cursor and spoil the rows below.
  const uint8_t name[] = {'A', 10, 'B', 13, 'C', 7, 'D', 8, 'E', 10, 10, 10, 10, 10, 10, 10};
  for (int k = 0; k < 16; ++k) odd.bytes[k] = name[k];
  const auto s = opened(odd);
  EXPECT_EQ(sheetRow(s, 1), line(std::string("Name: ") + std::string(name, name + 16)));
  EXPECT_EQ(sheetRow(s, 2), line("Race: Human"));
  EXPECT_EQ(sheetRow(s, 13), line("Objects"));
}

TEST_F(Sheet, PagingSkipsEmptySlotsAndWraps) {
  // Slots 2, 4 and 6 of seven are occupied, with empty ones before, between and after them, so
  // both wraps have to cross empty slots.
  write({samples::emptyRecord(), CharacterBuilder("Bea").build(), samples::emptyRecord(),
         CharacterBuilder("Cid").build(), samples::emptyRecord(), CharacterBuilder("Dot").build(),
         samples::emptyRecord()});
  using screen::scanKey;
  const auto s =
      shots({scanKey(scan::pgDn), scanKey(scan::pgDn), scanKey(scan::pgDn), scanKey(scan::pgUp),
             scanKey(scan::pgUp), scanKey(scan::pgUp), scanKey(scan::pgUp)});
  // The first name is the sheet as opened, on slot 2 because slot 1 is empty. Three PgDn give Cid,
  // Dot and, wrapping, Bea; four PgUp give Dot, Cid, Bea and Dot again.
  const char* names[] = {"Bea", "Cid", "Dot", "Bea", "Dot", "Cid", "Bea", "Dot"};
  // Stops the test here on a wrong count, since the loop indexes `names` by screen.
  ASSERT_EQ(s.size(), 8u);
  for (std::size_t k = 0; k < s.size(); ++k)
    EXPECT_EQ(sheetRow(s[k], 1), line(std::string("Name: ") + names[k])) << k;
  // Slots count from 1, and Dot, the last one shown, is in slot 6.
  EXPECT_EQ(roster::roster().currentIndex, 6);
}

TEST_F(Sheet, PagingWithOneCharacterStaysOnIt) {
  write({samples::emptyRecord(), CharacterBuilder("Solo").build(), samples::emptyRecord()});
  const auto s = shots({screen::scanKey(scan::pgDn), screen::scanKey(scan::pgUp)});
  for (const auto& shot : s) EXPECT_EQ(sheetRow(shot, 1), line("Name: Solo"));
  EXPECT_EQ(roster::roster().currentIndex, 2);
}

TEST_F(Sheet, EscClosesAndTheNextViewOpensOnTheSameCharacter) {
  write({CharacterBuilder("Ann").build(), CharacterBuilder("Bo").condition(3).build()});
  screen::TextScreen mainBefore{}, mainAfter{}, reopened{};
  ScriptedBackend backend;
  backend.esc().call([&] { mainBefore = liveScreen(); });
  backend.ch('v').scan(scan::pgDn).esc().call([&] { mainAfter = liveScreen(); });
  backend.ch('V').call([&] { reopened = liveScreen(); }).esc().scan(scan::altX);
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 0); // paging changed nothing, so Quit asks nothing
  // Compares the whole screen cell by cell, so everything the sheet and its shadow covered must be
  // restored.
  EXPECT_EQ(mainAfter, mainBefore);
  EXPECT_EQ(attrAt(mainAfter, 5, 1), 0x74);
  EXPECT_EQ(rowText(mainAfter, 25, 1, 8), " F2-Save");
  EXPECT_EQ(sheetRow(reopened, 1), line("Name: Bo"));
  // Bo has a condition set, so a red name confirms that his record is on show and not Ann's.
  EXPECT_EQ(sheetAttr(reopened, 7, 1), 0x74);
  EXPECT_EQ(screen::windowDepth(), 0u);
}

TEST_F(Sheet, OtherKeysChangeNothing) {
  write({CharacterBuilder("Ann").build(), CharacterBuilder("Bo").build()});
  using screen::charKey;
  using screen::scanKey;
  // Characters and scan codes are separate kinds of key: a character 27 would close the sheet,
  // while the scan code 27 here must be ignored.
  const auto s = shots({charKey('z'), charKey('1'), charKey(13), charKey(' '), charKey(3),
                        scanKey(scan::f10), scanKey(scan::ctrlPgDn), scanKey(scan::ctrlPgUp),
                        scanKey(scan::home), scanKey(27), charKey('v'), charKey('q')});
  // Ann is on show throughout; with a second character in the file, a key wrongly taken for paging
  // would show up as Bo.
  for (std::size_t k = 1; k < s.size(); ++k) EXPECT_EQ(s[k], s[0]) << k;
  EXPECT_TRUE(last.exhausted); // a scan code of 27 is no Esc: the sheet stayed open
  EXPECT_EQ(screen::windowDepth(), 2u);
  EXPECT_FALSE(roster::roster().modified);
}

TEST_F(Sheet, CommandLettersInEitherCaseOpenTheirDialogs) {
  for (char key : {'h', 'H'}) {
    write({CharacterBuilder("Ann").hitPoints(5, 20).build()});
    screen::TextScreen dialog{};
    ScriptedBackend backend;
    // The dialog is captured before the new value is typed.
    backend.esc().ch('v').ch(key).call([&] { dialog = liveScreen(); }).text("25").enter();
    testsupport::runProgram(backend);
    EXPECT_EQ(rowText(dialog, 9, 29, 49), "CHANGE MAX HIT POINTS") << key;
    // The script ends with the sheet still open and nothing saved, so the new maximum is read from
    // the record in memory.
    EXPECT_EQ(roster::currentRecord().maxHP(), 25) << key;
  }
}

} // namespace
