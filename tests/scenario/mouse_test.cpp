// Clicks through the whole program: a table of screens and the cells clicked on them, each
// with the key the click became, seen in what changed on screen or in the roster saved
// after it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "editor/main_screen.h"
#include "roster/record.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using screen::MouseReport;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using Button = MouseReport::Button;
namespace scan = screen::scan;

namespace {

// Where the screens draw what is clicked (absolute cells).
constexpr int menuRow = 1, viewEditX = 9, restoreX = 20, quitX = 30, betweenWordsX = 15;
constexpr int statusRow = 25;
// Column 8 lies inside the text of these sheet lines; a click there stands for the letter that
// edits the line.
constexpr int sheetX = 8, nameRow = 3, raceRow = 4, classRow = 5, levelRow = 6;
constexpr int pageRow = 16, pgUpX = 19, slashX = 22, pgDnX = 25;
constexpr int raceListX = 35, firstRaceRow = 7; // the race box's inside is (31,7)-(40,13)
// The opening bracket is the 30th character of the question, which puts it in column 37, Y in 38
// and N in 40. The columns hold for a file name of ten characters.
constexpr int questionRow = 6, yesX = 38,
              noX = 40;             // " ROSTER.CHR not saved. Save? (Y/N)" from (8,6)
constexpr int farX = 70, farY = 20; // outside every dialog
// Ann is on this line and Bo on the next, which is why the tests click characterListRow + 1 to
// reach Bo.
constexpr int characterListRow = 6; // F3's first line, under its heading
// The column depends on the two-letter name in the question: the bracket is in 44, so Y is in 45.
constexpr int deleteRow = 12, deleteYesX = 45; // " Delete Bo? (Y/N)" from (32,12)

// Writes a roster of two characters for the click tests. Their race and class numbers matter: a
// list opens with its bar on the character's present value, so Ann's race 1 and class 2 are where
// the click rows and the counts of Down keys start from.
class Mouse : public ::testing::Test {
protected:
  void SetUp() override {
    records = {CharacterBuilder("Ann").race(1).charClass(2).hitPoints(3, 30).level(5).build(),
               CharacterBuilder("Bo").race(4).build()};
    dir.write("ROSTER.CHR", samples::rosterFile(records));
  }
  testsupport::TempDir dir;
  std::vector<roster::CharacterRecord> records;
};

// One journey after the title screen: the script, with the screens it captured, and what
// must follow.
using Shots = std::vector<screen::TextScreen>;
// The script only queues steps and runs before the program does. The check runs after the program
// has ended and sees the copied screens in the order of the capture calls.
struct Journey {
  const char* what;
  std::function<void(ScriptedBackend&, Shots&)> script;
  std::function<void(const Shots&)> check;
};

// Queues a copy of the screen for the moment the script gets there. The step keeps a reference to
// shots, so the vector has to outlive the program run.
void capture(ScriptedBackend& b, Shots& shots) {
  b.call([&shots] { shots.push_back(liveScreen()); });
}

// Recognises the sheet by its name label, whichever character is on it.
bool sheetOpen(const screen::TextScreen& s) { return rowText(s, nameRow, 4, 8) == "Name:"; }

// Runs the program once per journey. Many clicks that should do nothing are aimed at a cell where
// acting on them would show, such as View/Edit under a closing box.
TEST_F(Mouse, ClicksOnTheScreensAreTheirKeys) {
  const std::vector<Journey> journeys = {
      {"a click closes the title screen and is not handed on",
       [](ScriptedBackend& b, Shots& s) {
         // There is no Esc before this click, so it meets the title screen. Passed on to the menu,
         // it would open the sheet.
         b.click(viewEditX, menuRow);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_EQ(rowText(s[0], 10, 25, 56).find("Vantor"), std::string::npos); // title gone
         EXPECT_FALSE(sheetOpen(s[0]));
       }},
      {"View/Edit opens the sheet",
       [](ScriptedBackend& b, Shots& s) {
         b.esc().click(viewEditX, menuRow);
         capture(b, s);
         // Closes the sheet, so that the ending shared by the journeys starts from the main
         // screen.
         b.esc();
       },
       [](const Shots& s) {
         EXPECT_EQ(rowText(s[0], nameRow, 4, 12), "Name: Ann");
         EXPECT_EQ(rowText(s[0], statusRow, 1, 32), " Press highlighted letter or Esc");
       }},
      {"the hint line's keys are theirs: F1 opens help, F3 the character list; between them nothing",
       [](ScriptedBackend& b, Shots& s) {
         // The first cell of one key, the last cell of another and the cell just after that one
         // test both ends of the clickable ranges.
         b.esc().click(editor::hintKeys()[0].first, editor::hintRow);
         capture(b, s);
         b.esc().click(editor::hintKeys()[1].last, editor::hintRow);
         capture(b, s);
         b.esc().click(editor::hintKeys()[1].last + 1, editor::hintRow);
         capture(b, s);
       },
       [](const Shots& s) {
         // Joins the 25 rows into one text, so the search does not depend on where the help box or
         // the list is drawn.
         const auto shown = [](const screen::TextScreen& screen) {
           std::string text;
           for (int y = 1; y <= 25; ++y) text += rowText(screen, y) + "\n";
           return text;
         };
         EXPECT_NE(shown(s[0]).find("Main screen"), std::string::npos); // the help box
         EXPECT_NE(shown(s[1]).find("CHARACTERS"), std::string::npos);
         EXPECT_EQ(shown(s[2]).find("CHARACTERS"), std::string::npos);
         EXPECT_EQ(rowText(s[2], statusRow, 1, 9), " F2-Save ");
       }},
      {"between the menu words, on the work area and past the status line nothing",
       [](ScriptedBackend& b, Shots& s) {
         // Column 15 falls in the gap between View/Edit, which ends in 13, and Restore, which
         // starts in 18. Cells count from 1, so (0,0) is off the screen and must be ignored as
         // well.
         b.esc().click(betweenWordsX, menuRow).click(5, 2).click(80, statusRow).click(0, 0);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_FALSE(sheetOpen(s[0]));
         EXPECT_EQ(rowText(s[0], statusRow, 1, 9), " F2-Save ");
       }},
      {"Shift-F10-Title on the status line shows the title; a click closes it",
       [](ScriptedBackend& b, Shots& s) {
         // Column 27 is inside the key name Shift-F10, whose entry covers columns 23 to 37.
         b.esc().click(27, statusRow);
         capture(b, s);
         b.click(viewEditX, menuRow);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 10, 25, 56).find("Vantor Character Editor"), std::string::npos);
         EXPECT_EQ(rowText(s[1], 10, 25, 56).find("Vantor"), std::string::npos);
         EXPECT_FALSE(sheetOpen(s[1]));
       }},
      {"the wheel and the rest of a double click leave the title screen open",
       [](ScriptedBackend& b, Shots& s) {
         // The first press opens the title screen and the second arrives while it is showing. If
         // that second press counted as a new click, the title would be gone before the copy.
         b.esc().doubleClick(27, statusRow).mouse(Button::wheelDown, 40, 12);
         capture(b, s);
         // The middle button does close the title screen, unlike the wheel before it.
         b.mouse(Button::middle, 40, 12);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 10, 25, 56).find("Vantor Character Editor"), std::string::npos);
         EXPECT_EQ(rowText(s[1], 10, 25, 56).find("Vantor"), std::string::npos);
       }},
      {"the error box stays for the rest of a double click and the wheel, and closes on a click",
       [](ScriptedBackend& b, Shots& s) {
         // The first press on this sheet line raises the error box, and the rest of the double
         // click must not dismiss it unread.
         b.esc().ch('v').doubleClick(sheetX, 15).mouse(Button::wheelUp, 40, 12); // no .ITM files
         capture(b, s);
         b.click(farX, farY);
         capture(b, s);
         b.esc();
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 12, 1, 80).find("No .ITM files found."), std::string::npos);
         EXPECT_EQ(rowText(s[1], 12, 1, 80).find("No .ITM files found."), std::string::npos);
         // The click took away only the error box; the sheet beneath it is still there.
         EXPECT_TRUE(sheetOpen(s[1]));
       }},
      {"the sheet's PgDn, the slash between the keys, PgUp",
       [](ScriptedBackend& b, Shots& s) {
         b.esc().ch('v').click(pgDnX, pageRow);
         capture(b, s);
         // The slash lies between two clickable keys and must leave Bo on the sheet.
         b.click(slashX, pageRow);
         capture(b, s);
         b.click(pgUpX, pageRow);
         capture(b, s);
         b.esc();
       },
       [](const Shots& s) {
         // The blank after Bo shows that the third letter of Ann has been cleared.
         EXPECT_EQ(rowText(s[0], nameRow, 4, 12), "Name: Bo ");
         EXPECT_EQ(rowText(s[1], nameRow, 4, 12), "Name: Bo ");
         EXPECT_EQ(rowText(s[2], nameRow, 4, 12), "Name: Ann");
       }},
      {"the right button is Esc: the sheet closes",
       [](ScriptedBackend& b, Shots& s) {
         // The pointer is on the level line on purpose: a left click there would open the number
         // entry, but the right button closes the sheet wherever it is.
         b.esc().ch('v').mouse(Button::right, sheetX, levelRow);
         capture(b, s);
       },
       [](const Shots& s) { EXPECT_FALSE(sheetOpen(s[0])); }},
      {"the status line's Esc closes the sheet; a click on no line nothing",
       [](ScriptedBackend& b, Shots& s) {
         // The second click is on the name's row but one column before its label, which starts in
         // column 4. Unlike a list or a question, the sheet does not take a click outside it as
         // Esc.
         b.esc().ch('v').click(farX, farY).click(3, nameRow);
         capture(b, s);
         // Esc is the last word of the status text and takes columns 30 to 32.
         b.click(30, statusRow);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_TRUE(sheetOpen(s[0]));
         EXPECT_EQ(rowText(s[0], statusRow, 1, 32), " Press highlighted letter or Esc");
         EXPECT_FALSE(sheetOpen(s[1]));
       }},
      {"F1 help stays for the wheel and closes on the right button, not handed on as Esc",
       [](ScriptedBackend& b, Shots& s) {
         b.esc().ch('v').scan(scan::f1).mouse(Button::wheelDown, 40, 12);
         capture(b, s);
         // If the button were passed on after closing the help, it would act as Esc and close the
         // sheet too.
         b.mouse(Button::right, 40, 12);
         capture(b, s);
         b.esc();
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 1, 1, 80).find("HELP"), std::string::npos);
         EXPECT_TRUE(sheetOpen(s[1]));
       }},
      {"F1 help closes on a click, which is not handed on",
       [](ScriptedBackend& b, Shots& s) {
         b.esc().scan(scan::f1);
         capture(b, s);
         b.click(viewEditX, menuRow);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 1, 1, 80).find("HELP"), std::string::npos);
         EXPECT_NE(rowText(s[0], 22, 3, 77).find("right button Esc; off: --no-mouse"),
                   std::string::npos);
         // The help box covered row 1, so the menu line coming back shows that the box was
         // removed.
         EXPECT_EQ(rowText(s[1], 1, 1, 13), "    View/Edit");
         EXPECT_FALSE(sheetOpen(s[1]));
       }},
      {"Alt-A-Author Info on the status line, closed by a click not handed on",
       [](ScriptedBackend& b, Shots& s) {
         // Column 46 is in the words after the key name, which are as clickable as the name
         // itself.
         b.esc().click(46, statusRow);
         capture(b, s);
         b.click(viewEditX, menuRow);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_NE(rowText(s[0], 2, 11, 68).find("AUTHOR INFO"), std::string::npos);
         EXPECT_EQ(rowText(s[1], 2, 11, 68).find("AUTHOR INFO"), std::string::npos);
         EXPECT_FALSE(sheetOpen(s[1]));
       }},
      {"the quit question: inside the box off Y and N nothing, outside it Esc",
       [](ScriptedBackend& b, Shots& s) {
         // Restore comes first because quitting with nothing changed asks no question. The two
         // clicks then fall on the question's text and on the row below Y, and neither may answer
         // it.
         b.esc().ch('r').click(quitX, menuRow).click(12, questionRow).click(yesX, questionRow + 1);
         capture(b, s);
         b.click(farX, farY);
         capture(b, s);
       },
       [](const Shots& s) {
         EXPECT_EQ(rowText(s[0], questionRow, 37, 41), "(Y/N)");
         EXPECT_EQ(rowText(s[1], questionRow, 37, 41).find("(Y/N)"), std::string::npos);
         // The main screen's status text is back, so the outside click cancelled the question and
         // did not answer it with N.
         EXPECT_EQ(rowText(s[1], statusRow, 1, 9), " F2-Save ");
       }},
  };
  for (const Journey& j : journeys) {
    SCOPED_TRACE(j.what);
    ScriptedBackend backend;
    Shots shots;
    j.script(backend, shots);
    // The n is needed only where the journey changed the roster and Alt-X asks about it. Elsewhere
    // the program ends first and the n stays unread, so unused keys are not checked here. No
    // journey saves, which lets them share one file.
    backend.scan(scan::altX).ch('n');
    const auto result = testsupport::runProgram(backend);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.exhausted);
    j.check(shots);
  }
}

// A click journey that changes the roster, and the keys it stands for: F2 then writes the
// same bytes after either, and not the bytes the roster had.
struct Change {
  const char* what;
  // Either script starts on the main screen, with the title already closed, and may leave a sheet
  // or a list open at its end.
  std::function<void(ScriptedBackend&)> clicks, keys;
};

// Compares the saved bytes of two runs from the same starting roster, one by mouse and one by
// keyboard.
TEST_F(Mouse, ClicksThatChangeTheRosterWriteWhatTheirKeysWould) {
  // Moves a list's bar down n lines from wherever it stands.
  const auto down = [](ScriptedBackend& b, int n) {
    for (int i = 0; i < n; ++i) b.scan(scan::down);
  };
  const std::vector<Change> changes = {
      {"a race clicked, then clicked again",
       [](ScriptedBackend& b) {
         // The first click on another race moves the bar to it and the second chooses it. Rows
         // count from race 0, so firstRaceRow + 3 is race 3, two Downs from Ann's race 1.
         b.ch('v')
             .click(sheetX, raceRow)
             .click(raceListX, firstRaceRow + 3)
             .click(raceListX, firstRaceRow + 3);
       },
       [&](ScriptedBackend& b) {
         b.ch('v').ch('r');
         down(b, 2);
         b.enter();
       }},
      {"a double click on another race",
       [](ScriptedBackend& b) {
         b.ch('v')
             .click(sheetX, raceRow)
             .click(raceListX, firstRaceRow + 5)
             .click(raceListX, firstRaceRow + 5);
       },
       [&](ScriptedBackend& b) {
         // The clicked row is race 5, four Downs from race 1.
         b.ch('v').ch('r');
         down(b, 4);
         b.enter();
       }},
      {"the wheel: a line a notch, then the bar's own race clicked",
       [](ScriptedBackend& b) {
         // Three notches down and one up move the bar from race 1 to race 3. Three of the notches
         // come with the pointer outside the list, so the wheel works wherever it points.
         b.ch('v').click(sheetX, raceRow);
         for (int i = 0; i < 3; ++i) b.mouse(Button::wheelDown, farX, farY);
         b.mouse(Button::wheelUp, raceListX, firstRaceRow)
             .click(raceListX, firstRaceRow + 3)
             .click(raceListX, firstRaceRow + 3);
       },
       [&](ScriptedBackend& b) {
         b.ch('v').ch('r');
         down(b, 2);
         b.enter();
       }},
      {"a double click on another race; on the bar's own one after a key",
       [](ScriptedBackend& b) {
         // The double click chooses race 4. In the class list, Down moves the bar from class 2 to
         // 3, and the double click then falls on that line: class 0 is on row 5, so class 3 is on
         // row 8.
         b.ch('v')
             .click(sheetX, raceRow)
             .doubleClick(raceListX, firstRaceRow + 4)
             .click(sheetX, classRow)
             .scan(scan::down)
             .doubleClick(raceListX, 5 + 3);
       },
       [&](ScriptedBackend& b) {
         b.ch('v').ch('r');
         down(b, 3);
         b.enter().ch('c').scan(scan::down).enter();
       }},
      {"one click on the bar's race only arms it; a double click opening a list chooses nothing",
       [](ScriptedBackend& b) {
         // The click on race 1, where the bar already is, chooses nothing. Down moves to race 2
         // and makes the next click there a first one again, so Enter has to choose it. The second
         // press of the double click on the class line must not choose from the list that the
         // first press opened.
         b.ch('v')
             .click(sheetX, raceRow)
             .click(raceListX, firstRaceRow + 1)
             .scan(scan::down)
             .click(raceListX, firstRaceRow + 2)
             .enter()
             .doubleClick(sheetX, classRow)
             .scan(scan::down)
             .enter();
       },
       [&](ScriptedBackend& b) {
         b.ch('v').ch('r');
         down(b, 1);
         b.enter().ch('c').scan(scan::down).enter();
       }},
      {"a click on the list's frame does nothing, outside it is Esc",
       [](ScriptedBackend& b) {
         // Column 30 and row 6 are the frame around the inside that starts at (31,7). The last
         // click is outside and cancels, so race 2 under the bar is not taken. Setting the level
         // afterwards gives the save a difference and proves that the sheet was reached again.
         b.ch('v')
             .click(sheetX, raceRow)
             .scan(scan::down)
             .click(30, firstRaceRow)
             .click(raceListX, firstRaceRow - 1)
             .click(farX, farY)
             .ch('l')
             .text("9")
             .enter();
       },
       [](ScriptedBackend& b) {
         b.ch('v').ch('r').scan(scan::down).esc().ch('l').text("9").enter();
       }},
      {"the right button in a list is Esc",
       [](ScriptedBackend& b) {
         // The pointer is on race 0 when the right button is pressed; cancelling must win over
         // choosing that line.
         b.ch('v')
             .click(sheetX, raceRow)
             .scan(scan::down)
             .mouse(Button::right, raceListX, firstRaceRow)
             .ch('l')
             .text("9")
             .enter();
       },
       [](ScriptedBackend& b) {
         b.ch('v').ch('r').scan(scan::down).esc().ch('l').text("9").enter();
       }},
      {"the class line opens the class list",
       [](ScriptedBackend& b) {
         // Row 12 is class 7, since this list starts on row 5; from Ann's class 2 that is five
         // Downs.
         b.ch('v').click(sheetX, classRow).click(raceListX, 12).click(raceListX, 12);
       },
       [&](ScriptedBackend& b) {
         b.ch('v').ch('c');
         down(b, 5);
         b.enter();
       }},
      {"the name line opens the name entry; a click inside it does nothing",
       [](ScriptedBackend& b) {
         // The click comes in the middle of the typing, so the saved name ZED shows that the entry
         // stayed open and kept its first two letters.
         b.ch('v').click(sheetX, nameRow).text("ZE").click(30, 12).text("D").enter();
       },
       [](ScriptedBackend& b) { b.ch('v').ch('n').text("ZED").enter(); }},
      {"a click outside the name entry is Esc",
       [](ScriptedBackend& b) {
         // The typed name is thrown away; the level set afterwards is the one change that reaches
         // the file.
         b.ch('v').click(sheetX, nameRow).text("ZED").click(farX, farY).ch('l').text("9").enter();
       },
       [](ScriptedBackend& b) { b.ch('v').ch('n').text("ZED").esc().ch('l').text("9").enter(); }},
      {"the level line opens the number entry",
       [](ScriptedBackend& b) { b.ch('v').click(sheetX, levelRow).text("12").enter(); },
       [](ScriptedBackend& b) { b.ch('v').ch('l').text("12").enter(); }},
      {"the character list: a double click on a line opens the sheet on it",
       [](ScriptedBackend& b) {
         // The list's second line is Bo, so the level is set on the second record. A sheet opened
         // on Ann would save different bytes.
         b.scan(scan::f3)
             .doubleClick(20, characterListRow + 1)
             .click(sheetX, levelRow)
             .text("7")
             .enter();
       },
       [](ScriptedBackend& b) {
         b.scan(scan::f3).scan(scan::down).enter().ch('l').text("7").enter();
       }},
      {"the character list: Del on its status line, then Y in the question",
       [](ScriptedBackend& b) {
         // One click moves the bar to Bo without opening the sheet, which Del then relies on.
         // Column 35 lies on the Del entry of the list's status line.
         b.scan(scan::f3)
             .click(20, characterListRow + 1)
             .click(35, statusRow)
             .click(deleteYesX, deleteRow);
       },
       [](ScriptedBackend& b) { b.scan(scan::f3).scan(scan::down).scan(scan::del).ch('y'); }},
      {"Restore on the menu line", [](ScriptedBackend& b) { b.click(restoreX, menuRow); },
       [](ScriptedBackend& b) { b.ch('r'); }},
  };
  const std::vector<uint8_t> original = samples::rosterFile(records);
  // Runs one script on a fresh copy of the roster and returns the file it saved, so the click run
  // and the key run cannot affect each other.
  const auto savedAfter = [&](const std::function<void(ScriptedBackend&)>& script) {
    dir.write("ROSTER.CHR", original);
    ScriptedBackend backend;
    backend.esc();
    script(backend);
    // Two Escs are enough to leave a sheet or a list that the script left open, and on the main
    // screen they do nothing. After the save Alt-X ends at once, so the n is a spare in case the
    // program still asks.
    backend.esc().esc().scan(scan::f2).scan(scan::altX).ch('n');
    const auto result = testsupport::runProgram(backend);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.exhausted);
    return dir.read("ROSTER.CHR");
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> byKeys = savedAfter(c.keys);
    // Without this, a pair of scripts that both did nothing would pass as equal.
    EXPECT_NE(byKeys, original);
    EXPECT_EQ(savedAfter(c.clicks), byKeys);
  }
}

// The click that ends the program is the last step in each script. No keys left and no running out
// together mean that this click, and nothing later, ended it.
TEST_F(Mouse, TheQuitQuestionsYAndNAndTheStatusLinesF2) {
  const std::vector<uint8_t> original = samples::rosterFile(records);
  std::vector<uint8_t> restored;
  {
    SCOPED_TRACE("Y saves and ends");
    ScriptedBackend backend;
    backend.esc().ch('r').click(quitX, menuRow).click(yesX, questionRow);
    const auto result = testsupport::runProgram(backend);
    EXPECT_FALSE(result.exhausted);
    EXPECT_EQ(backend.keysLeft(), 0u);
    // Kept for the last block, where saving through the status line has to give the same file as Y
    // does here.
    restored = dir.read("ROSTER.CHR");
    EXPECT_NE(restored, original);
  }
  {
    SCOPED_TRACE("N ends without saving");
    // The block before this one saved its changes, so the original has to be put back first.
    dir.write("ROSTER.CHR", original);
    ScriptedBackend backend;
    backend.esc().ch('r').click(quitX, menuRow).click(noX, questionRow);
    const auto result = testsupport::runProgram(backend);
    EXPECT_FALSE(result.exhausted);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(dir.read("ROSTER.CHR"), original);
  }
  {
    SCOPED_TRACE("F2-Save on the status line, then Alt-X-Quit there");
    dir.write("ROSTER.CHR", original);
    ScriptedBackend backend;
    // Column 5 is in the F2 entry and column 14 in the Alt-X one. With the changes saved, Alt-X
    // asks nothing; a question here would use up the script.
    backend.esc().ch('r').click(5, statusRow).click(14, statusRow);
    const auto result = testsupport::runProgram(backend);
    EXPECT_FALSE(result.exhausted);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(dir.read("ROSTER.CHR"), restored);
  }
}

// Checks the lookup directly, without running the program. The console is reset first so that no
// earlier status line is left to be found.
TEST(StatusKeys, AnEntryRunsFromItsKeyNameToADoubleBlank) {
  screen::resetConsole();
  // The tildes mark the key names and take no column on screen, so the cells below count along the
  // text without them.
  screen::showStatus(
      " ~F2~-Save  ~Alt-X~-Quit  ~Shift-F10~-Title  ~Alt-A~-Author Info  ~Ctrl-Z~ undo");
  // A column of the status line and the name of the key a click there should give.
  struct Place {
    int x;
    const char* name; // null: no key
  };
  // " F2-Save  Alt-X-Quit  Shift-F10-Title  Alt-A-Author Info  Ctrl-Z undo"
  const Place places[] = {
      {1, nullptr},  {2, "F2"},     {8, "F2"},         {9, nullptr},      {10, nullptr},
      {11, "Alt-X"}, {20, "Alt-X"}, {23, "Shift-F10"}, {37, "Shift-F10"}, {46, "Alt-A"},
      {50, "Alt-A"}, {56, "Alt-A"}, {59, "Ctrl-Z"},    {66, "Ctrl-Z"},    {69, "Ctrl-Z"},
      {70, nullptr}, {80, nullptr}, {0, nullptr},      {81, nullptr},
  };
  // The columns test the first and last cells of entries and the gaps between them. A single blank
  // does not end an entry: 66 is past the blank in the Ctrl-Z entry and still belongs to it, while
  // 9 and 10 are the double blank after F2-Save. Columns 0 and 81 are off the screen.
  for (const Place& p : places) {
    screen::KeyPress got, named;
    const bool found = screen::statusKeyAt(p.x, got);
    EXPECT_EQ(found, p.name != nullptr) << p.x;
    // Tests the name as well, so that a key found where none belongs is reported above and no null
    // name is looked up.
    if (found && p.name) {
      // The expected key comes from the name lookup itself; the next test is what ties those names
      // to fixed key values.
      ASSERT_TRUE(screen::keyNamed(p.name, named)) << p.name;
      EXPECT_EQ(got, named) << p.x;
    }
  }
}

TEST(StatusKeys, NamesAreTheKeysTheyName) {
  using screen::charKey;
  using screen::scanKey;
  // Letters, Enter, Esc and the Ctrl combinations are character keys, while function, Alt and
  // editing keys are scan codes. A Ctrl letter has its place in the alphabet as its code, so
  // Ctrl-Y is 25 and Ctrl-Z is 26.
  const std::vector<std::pair<std::string, screen::KeyPress>> names = {
      {"Esc", charKey(27)},
      {"Enter", charKey(13)},
      {"F1", scanKey(scan::f1)},
      {"F2", scanKey(scan::f2)},
      {"F10", scanKey(scan::f10)},
      {"Shift-F10", scanKey(scan::shiftF10)},
      {"Shift-F1", scanKey(84)},
      {"Alt-X", scanKey(scan::altX)},
      {"Alt-A", scanKey(scan::altA)},
      {"Alt-G", scanKey(scan::altG)},
      {"Alt-Q", scanKey(scan::altQ)},
      {"Alt-V", scanKey(scan::altV)},
      {"Ctrl-Z", charKey(26)},
      {"Ctrl-Y", charKey(25)},
      {"Y", charKey('Y')},
      {"N", charKey('N')},
      {"Ins", scanKey(scan::insert)},
      {"Del", scanKey(scan::del)},
      {"PgUp", scanKey(scan::pgUp)},
      {"PgDn", scanKey(scan::pgDn)},
  };
  for (const auto& [name, key] : names) {
    screen::KeyPress got;
    EXPECT_TRUE(screen::keyNamed(name, got)) << name;
    EXPECT_EQ(got, key) << name;
  }
  // These must be refused whole: function key numbers outside 1 to 10, a valid name with something
  // after it, a prefix with no key or an unsuitable one, and more than one letter.
  for (const char* none : {"", "F0", "F11", "F1x", "Alt-1", "Ctrl-", "Shift-X", "A-Z", "YN"}) {
    screen::KeyPress got;
    EXPECT_FALSE(screen::keyNamed(none, got)) << none;
  }
}

TEST_F(Mouse, NoMouseOnTheCommandLineTurnsTheBackendsMouseOff) {
  // The run without the option is the control: it shows that the mouse is refused because of
  // --no-mouse and not in every run.
  for (const bool refused : {false, true}) {
    // Two programs run within one test, so what the first left behind is cleared before the
    // second.
    testsupport::resetAll();
    ScriptedBackend backend;
    backend.esc().scan(scan::altX);
    std::vector<std::string> args = {"ROSTER.CHR"};
    if (refused) args.push_back("--no-mouse");
    std::istringstream in;
    std::ostringstream out, errors;
    // The arguments go through the real command line code, since reading the option is part of
    // what is tested. The error text is printed if the status is not 0.
    EXPECT_EQ(cli::runCommandLine(args, backend, in, out, errors), 0) << errors.str();
    EXPECT_EQ(backend.mouseRefused(), refused);
    EXPECT_TRUE(backend.closed());
  }
}

} // namespace
