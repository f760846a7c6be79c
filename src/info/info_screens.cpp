// The title, author-information and game-version boxes. Each draws over whatever is on
// the screen, waits for a key without reading it, and pops its one window; none of
// them touches the roster, the status line or the menu.
#include "info/info_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "roster/titles.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/line_chars.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace info {
namespace {

// The title box: a white double frame round the grey inside.
constexpr screen::BoxLook titleLook{&screen::doubleFrame, 0,
                                    screen::attr(screen::white, screen::lightGrey),
                                    screen::dialogAttr};

// The version of the game this editor was written for, and its publisher.
constexpr std::string_view gameVersion = "(C)1991";
constexpr std::string_view publisher = "Interplay";

// The title box's inner window, where the game title is centred on row 11.
constexpr int titleLeft = 25, titleRight = 56, titleRow = 11;

// ---- author information ----------------------------------------------------------

// The inner window is 56 wide; a 56th character would wrap and push every row below.
constexpr std::size_t maxLine = 55;
constexpr std::size_t leftWidth = 25;
constexpr std::size_t rightWidth = maxLine - 1 - leftWidth - 1 - 2;
constexpr std::string_view contactIndent = "                  "; // 18 blanks

constexpr std::string_view heading = " Keys of the character sheet (View/Edit, then a key)";

struct KeyRow {
  std::string_view left;
  std::string_view right;
};

// What each command letter of the sheet changes, in the sheet's own order.
constexpr std::array<KeyRow, 13> keyRows = {{
    {"N  Name", "up to 13 characters"},
    {"R  Race", "pick from the race list"},
    {"C  Class", "pick from the class list"},
    {"L  Level", "1..99, current level too"},
    {"X  Experience", "0..2147483647"},
    {"H  Max hit points", "1..32767, refills HP"},
    {"M  Max spell points", "0..32767, refills SP"},
    {"A  Attacks per round", "1..255"},
    {"B  Base armour class", "-32768..32767"},
    {"S  Stats", "the five ability scores"},
    {"G  Gold", "0..2147483647"},
    {"P  Spell levels", "five spell classes, 0..8"},
    {"O  Objects", "the eight inventory slots"},
}};

constexpr std::array<std::string_view, 4> contactLines = {
    "by the vantor developers",
    "Keys and usage: F1, and the README",
    "Licence (MIT): the LICENSE file",
    "Both come with every copy",
};

constexpr bool rowsFit() {
  for (const KeyRow& row : keyRows)
    if (row.left.size() > leftWidth || row.right.size() > rightWidth) return false;
  for (std::string_view line : contactLines)
    if (contactIndent.size() + line.size() > maxLine) return false;
  return heading.size() <= maxLine;
}
static_assert(rowsFit(), "an author-info line would wrap and shift the rows below it");

// A rule across the box from edge to edge, meeting the list's bar in `junction`.
std::string separator(uint8_t junction) {
  std::string rule(1, char(screen::line::leftTee));
  rule.append(26, char(screen::line::horizontal));
  rule.push_back(char(junction));
  rule.append(29, char(screen::line::horizontal));
  rule.push_back(char(screen::line::rightTee));
  return rule;
}

// A blank, the left entry padded to the bar's column, the bar, two blanks, the right.
std::string listRow(const KeyRow& row) {
  std::string text = " ";
  text += row.left;
  text.append(leftWidth - row.left.size(), ' ');
  text.push_back(char(screen::line::vertical));
  text += "  ";
  text += row.right;
  return text;
}

// True once what closes the screen waits: a key, left for the screen below to act on, or a
// click, used up, since it only closes the screen. The wheel and the rest of a double click
// are used up and change nothing.
bool closingInputWaits() {
  if (!screen::keyWaiting()) return false;
  screen::MouseReport report;
  return !screen::takeWaitingMouse(report) || screen::isClosingClick(report);
}

void waitForKey() {
  while (!closingInputWaits()) {}
}

// Recolours the title's cells where writeCentered put them, clipped to the box so a
// title wider than the box can never recolour its frame or shadow.
void paintGameTitle(int colour) {
  const int width = titleRight - titleLeft + 1;
  const int length = int(roster::titles().gameTitle.size());
  const int offset = (width - length) / 2;
  if (offset < 0) return; // two or more too long: writeCentered wrote nothing
  const int first = titleLeft + offset;
  int last = first + length - 1;
  if (last > titleRight) last = titleRight;
  screen::paintAttr(first, titleRow, last, titleRow, colour, screen::lightGrey);
}

} // namespace

void showTitleScreen() {
  const roster::TitleTexts& t = roster::titles();
  screen::openDialog(24, 8, 57, 17, "", 1, titleLook);
  screen::writeLine();
  screen::writeCentered(t.editorTitle);
  screen::writeLine();
  screen::writeCentered(t.gameTitle);
  screen::writeLine();
  screen::writeLine();
  screen::writeCentered(t.versionText);
  screen::writeLine();
  screen::writeCentered(t.creditText);
  screen::writeLine();
  screen::writeCentered(t.authorText);
  screen::writeLine();
  // Every pass recolours the title and asks once; keyWaiting's short wait paces it.
  int colour = 0;
  do {
    paintGameTitle(colour);
    colour = (colour + 1) % 16;
  } while (!closingInputWaits());
  screen::popWindow();
}

void showAuthorInfo() {
  screen::openDialog(11, 2, 68, 23, "AUTHOR INFO", 1);
  screen::writeText(heading);
  screen::writeLine();
  screen::putText(11, 4, separator(screen::line::topTee), screen::black, screen::lightGrey);
  screen::writeLine();
  for (const KeyRow& row : keyRows) {
    screen::writeText(listRow(row));
    screen::writeLine();
  }
  screen::writeLine();
  screen::putText(11, 18, separator(screen::line::bottomTee), screen::black, screen::lightGrey);
  for (std::size_t i = 0; i < contactLines.size(); ++i) {
    if (i > 0) screen::writeLine();
    screen::writeText(contactIndent);
    screen::writeText(contactLines[i]);
  }
  waitForKey();
  screen::popWindow();
}

void showGameVersion() {
  screen::openDialog(25, 9, 56, 16, "GAME VERSION", 1);
  screen::writeText(" This editor was written for");
  screen::writeLine();
  screen::writeLine();
  screen::writeCentered("Version " + std::string(gameVersion));
  screen::writeLine();
  screen::writeLine();
  screen::writeCentered("of " + std::string(publisher) + "'s");
  screen::writeLine();
  screen::writeCentered(roster::titles().gameTitle);
  waitForKey();
  screen::popWindow();
}

} // namespace info
