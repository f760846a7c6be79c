// Start-up, the main screen and the main loop. The sheet and the information screens
// are reached through their own headers; this file only hosts them.
#include "editor/main_screen.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "editor/recovery.h"
#include "info/help_screen.h"
#include "info/info_screens.h"
#include "roster/history.h"
#include "roster/notices.h"
#include "roster/restore.h"
#include "roster/roster.h"
#include "roster/titles.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/character_list.h"
#include "sheet/sheet.h"

namespace editor {
namespace {

// What the main loop's commands tell the loop; one per run of the loop.
struct MainLoop {
  bool quitRequested = false;
};

constexpr char keyY = 'Y', keyX = 'X';
// The menu letters are red while the main loop takes keys, black while a screen over it does.
constexpr screen::Colour lettersActive = screen::red, lettersIdle = screen::black;
constexpr uint8_t ctrlY = 25, ctrlZ = 26;
constexpr char bell = 7;

// The menu line, drawn once on row 1: a click on one of its words is the word's letter.
constexpr std::string_view menuLine = "    View/Edit    Restore    Quit";

// Reads keys until Esc or one of `keys` (upper case; none given: any key); an extended key
// counts by its scan code. `question` is the box's line that holds its "(Y/N)", `line`
// that line's place in the box (0: the first), for a click on them; where any key answers,
// any click does.
uint8_t readAnswer(std::string_view question, int line = 0, std::string_view keys = "YN") {
  for (;;) {
    uint8_t key = screen::getKey();
    if (key == 0) {
      key = screen::getKey();
      if (key == screen::scan::mouse) {
        if (keys.empty()) {
          if (screen::isLeftClick(screen::lastMouse())) return screen::keyEsc;
          continue;
        }
        key = screen::clickedAnswer(question, line);
      }
    }
    key = screen::upperKey(key);
    if (keys.empty() || key == screen::keyEsc ||
        (key != 0 && keys.find(char(key)) != std::string_view::npos))
      return key;
  }
}

// The question's text: the roster's name gives up its first characters to "..." when the
// box would pass column 79 with its shadow.
std::string diskQuestion(const std::string& before, const std::string& after) {
  return fittedName(before, roster::roster().rosterFileName, after);
}

// Asked before a save when the roster on disk is not the file the load or the last save
// left: true to write anyway.
bool mayOverwrite() {
  const roster::DiskState disk = roster::diskState();
  if (disk == roster::DiskState::unchanged) return true;
  const std::string text =
      disk == roster::DiskState::removed
          ? diskQuestion(" ", " is no longer on disk. Write it again? (Y/N)")
          : diskQuestion(" ", " changed on disk since it was read. Overwrite? (Y/N)");
  return askVerify(std::array<std::string, 1>{text},
                   " Press ~Y~ to overwrite, ~N~ or ~Esc~ to keep the file on disk") == keyY;
}

// A file that is no whole roster (some other file, or one with bytes beyond its records)
// loses what is not a record when it is saved: asked first, so nothing goes unnoticed.
bool mayCutShort() {
  const roster::PartialFile file = roster::partialFile();
  if (!file.partial) return true;
  const std::string size = " (" + std::to_string(file.size) + " bytes):";
  const std::array<std::string, 2> lines = {
      diskQuestion(" ", " is not a whole roster" + size),
      " saving keeps " + std::to_string(roster::rosterBytes().size()) +
          " of them. Save anyway? (Y/N)"};
  return askVerify(lines, " Press ~Y~ to save anyway, ~N~ or ~Esc~ to keep the file on disk") ==
         keyY;
}

// A file of whole records that does not look like a roster (an object file opened by a
// slip of the tab key) would have the game's other data written over: asked first. A file
// that is no whole roster either has had its question already.
bool mayWriteOverNonRoster() {
  const roster::RosterDoubt doubt = roster::rosterDoubt();
  if (!doubt.doubtful || roster::partialFile().partial) return true;
  const std::array<std::string, 3> lines = {diskQuestion(" ", " does not look like a roster:"),
                                            " " + doubt.reason + ".", " Save anyway? (Y/N)"};
  return askVerify(lines, " Press ~Y~ to save anyway, ~N~ or ~Esc~ to keep the file on disk") ==
         keyY;
}

// F2 and the save of the quit question. False when nothing was written.
bool save() {
  return mayOverwrite() && mayCutShort() && mayWriteOverNonRoster() && roster::saveRoster();
}

// F2 on the character sheet: the same save, the menu letters staying black under it.
void saveFromSheet() {
  save();
  drawMenuLetters(lettersIdle);
}

// Ctrl-Z and Ctrl-Y: the records change, and so may the marker; nothing else is drawn.
void undoOrBeep(bool (*step)()) {
  if (!step()) screen::writeText(bell);
}

// F3: the character list; Enter in it opens the sheet on the character chosen.
void characterList() {
  drawMenuLetters(lettersIdle);
  if (sheet::chooseCharacter(info::showHelp))
    sheet::editCharacterSheet(info::showHelp, saveFromSheet);
  drawMenuLetters(lettersActive);
  screen::showStatus(roster::mainStatusText);
}

void runCommand(MainLoop& loop, uint8_t key) {
  switch (screen::upperKey(key)) {
  case 'V':
    drawMenuLetters(lettersIdle);
    sheet::editCharacterSheet(info::showHelp, saveFromSheet);
    drawMenuLetters(lettersActive);
    screen::showStatus(roster::mainStatusText);
    break;
  case 'R':
    roster::beginChange();
    roster::restoreAll();
    roster::endChange();
    break;
  case ctrlZ: undoOrBeep(roster::undo); break;
  case ctrlY: undoOrBeep(roster::redo); break;
  case 'Q': {
    const uint8_t answer = verifyQuit();
    // A save that failed or was declined keeps the program in the loop: ending now would
    // lose the changes the user just asked to keep. The marker still shows.
    if (answer == keyY && !save()) break;
    if (answer != screen::keyEsc) loop.quitRequested = true;
    break;
  }
  default:
    break;
  }
}

// A click on a menu word is its letter, on a key the status line or the hint line names
// that key.
void answerMouse() {
  const screen::MouseReport& m = screen::lastMouse();
  if (!screen::isLeftClick(m)) return;
  screen::KeyPress key;
  if (m.y == 1 && m.x <= int(menuLine.size()) && menuLine[std::size_t(m.x - 1)] != ' ') {
    const std::size_t wordStart = menuLine.find_last_of(' ', std::size_t(m.x - 1)) + 1;
    screen::pushKey(screen::charKey(uint8_t(menuLine[wordStart])));
  } else if (m.y == screen::screenHeight && screen::statusKeyAt(m.x, key)) {
    screen::pushKey(key);
  } else if (m.y == hintRow) {
    for (const HintKey& hint : hintKeys())
      if (m.x >= hint.first && m.x <= hint.last)
        screen::pushKey(hint.key ? screen::charKey(hint.key) : screen::scanKey(hint.scanCode));
  }
}

// Extended keys of the main loop: the Alt letters stand for their commands, the rest
// act on their own.
void runExtended(MainLoop& loop, uint8_t scanCode) {
  switch (scanCode) {
  case screen::scan::mouse: answerMouse(); break;
  case screen::scan::altV: runCommand(loop, 'V'); break;
  case screen::scan::altR: runCommand(loop, 'R'); break;
  case screen::scan::altQ:
  case screen::scan::altX: runCommand(loop, 'Q'); break;
  case screen::scan::f2: save(); break;
  case screen::scan::shiftF10: info::showTitleScreen(); break;
  case screen::scan::altA: info::showAuthorInfo(); break;
  case screen::scan::altG: info::showGameVersion(); break;
  case screen::scan::f1: info::showHelp(); break;
  case screen::scan::f3: characterList(); break;
  default: break;
  }
}

} // namespace

std::string fittedName(const std::string& before, std::string name, const std::string& after) {
  constexpr std::size_t widest = 79 - 9; // the box from column 7, its shadow in column 80
  const std::size_t room = widest - std::min(widest, before.size() + after.size());
  if (name.size() > room) name = room > 3 ? "..." + name.substr(name.size() - (room - 3)) : "";
  return before + name + after;
}

uint8_t askVerify(std::span<const std::string> lines, std::string_view status,
                  std::string_view keys) {
  std::size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  drawMenuLetters(lettersIdle);
  screen::showStatus(status);
  constexpr uint8_t verifyFrame = screen::attr(screen::white, screen::lightGrey);
  screen::openDialog(7, 5, int(widest) + 9, 6 + int(lines.size()), "Verify", 1,
                     {&screen::singleFrame, verifyFrame, verifyFrame, screen::dialogAttr});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    screen::moveCursor(1, int(i) + 1);
    screen::writeText(lines[i]);
  }
  const uint8_t answer = lines.empty() ? readAnswer("", 0, keys)
                                       : readAnswer(lines.back(), int(lines.size()) - 1, keys);
  screen::popWindow();
  drawMenuLetters(lettersActive);
  screen::showStatus(roster::mainStatusText);
  return answer;
}

std::span<const HintKey> hintKeys() {
  static const std::array<HintKey, 3> keys = [] {
    std::array<HintKey, 3> laid = {{{"F1 Help", 0, 0, 0, screen::scan::f1},
                                    {"F3 Characters", 0, 0, 0, screen::scan::f3},
                                    {"Ctrl-Z Undo", 0, 0, ctrlZ, 0}}};
    int column = hintColumn;
    for (HintKey& key : laid) {
      key.first = column;
      key.last = column + int(key.label.size()) - 1;
      column = key.last + 1 + hintGap;
    }
    return laid;
  }();
  return keys;
}

void drawHintLine() {
  for (const HintKey& key : hintKeys())
    screen::putText(key.first, hintRow, key.label, screen::lightGrey, screen::blue);
}

void drawMenuLetters(screen::Colour colour) {
  screen::putText(5, 1, "V", colour, screen::lightGrey);
  screen::putText(18, 1, "R", colour, screen::lightGrey);
  screen::putText(29, 1, "Q", colour, screen::lightGrey);
}

void showFileName() {
  const std::string name = roster::shownFileName();
  screen::setForeground(screen::lightGrey);
  screen::moveCursor(1, 1);
  screen::eraseToLineEnd();
  screen::moveCursor(78 - int(name.size()), 1);
  screen::writeText(name);
}

void drawMainScreen() {
  screen::openDialog(1, 1, 80, 25, "", 0,
                     {&screen::singleFrame, screen::attr(screen::black, screen::black),
                      screen::attr(screen::black, screen::black), screen::dialogAttr});
  screen::writeText(menuLine);
  drawMenuLetters(lettersActive);
  screen::showStatus(roster::mainStatusText);
  screen::setWindow(1, 2, 80, 24);
  screen::drawFrame(roster::titles().gameTitle, screen::doubleFrame,
                    screen::attr(screen::white, screen::blue),
                    screen::attr(screen::lightGrey, screen::blue));
  screen::setBackground(screen::blue);
  screen::eraseWindow();
  showFileName();
  drawHintLine();
}

uint8_t verifyQuit() {
  if (!roster::roster().modified) return keyX;
  const std::string name = roster::shownFileName();
  drawMenuLetters(lettersIdle);
  screen::showStatus(" Press ~Y~ to save and exit, ~N~ to just exit, or ~Esc~ to go back to editor");
  constexpr uint8_t verifyFrame = screen::attr(screen::white, screen::lightGrey);
  screen::openDialog(7, 5, int(name.size()) + 33, 7, "Verify", 1,
                     {&screen::singleFrame, verifyFrame, verifyFrame, screen::dialogAttr});
  const std::string question = " " + name + " not saved. Save? (Y/N)";
  screen::writeText(question);
  const uint8_t key = readAnswer(question);
  screen::popWindow();
  drawMenuLetters(lettersActive);
  screen::showStatus(roster::mainStatusText);
  return key;
}

namespace {
bool waitingOnMainScreen = false;
}

bool atMainScreen() { return waitingOnMainScreen; }

void runMainLoop() {
  MainLoop loop;
  while (!loop.quitRequested) {
    waitingOnMainScreen = true;
    const uint8_t key = screen::getKey();
    waitingOnMainScreen = false;
    if (key == 0)
      runExtended(loop, screen::getKey());
    else
      runCommand(loop, key);
  }
}

namespace {

// The start-up checks; the message for the user when the roster cannot be used, or none.
std::string rosterProblem(std::span<const std::string> args) {
  roster::Roster& r = roster::roster();
  r.rosterPath = args.empty() ? std::string(roster::defaultRosterName) : args[0];
  r.rosterFileName = screen::upperText(r.rosterPath);
  // The terminal shows the name as the game would; the shell's user wants it as typed,
  // with what the system said, to find the file again.
  const std::string typed = r.rosterPath;
  std::string reason;
  const roster::LoadResult loaded = roster::loadRoster(reason);
  return roster::loadProblem(loaded, {typed, !args.empty(), roster::Access::readWrite}, reason);
}

} // namespace

bool startRoster(std::span<const std::string> args, std::ostream& errors) {
  const std::string problem = rosterProblem(args);
  errors << problem;
  return problem.empty();
}

int runEditor(std::span<const std::string> args, screen::Backend& backend, std::string& problem) {
  screen::console().breakCheck = false;
  problem = rosterProblem(args);
  if (!problem.empty()) return 1;
  roster::setTitleTexts();
  std::string reason;
  if (!backend.open(reason)) {
    problem = "vantor: " + reason + '\n';
    return 2;
  }
  screen::attachBackend(&backend);
  // File names come in the locale's encoding; the screen shows code page 437.
  roster::roster().rosterFileName = screen::upperText(
      screen::screenText(args.empty() ? std::string(roster::defaultRosterName) : args[0]));
  screen::hideCursor();
  drawMainScreen();
  offerLeftovers();
  info::showTitleScreen();
  runMainLoop();
  screen::popWindow();
  screen::showCursor();
  screen::presentScreen();
  backend.close();
  screen::attachBackend(nullptr);
  return 0;
}

int runEditor(std::span<const std::string> args, screen::Backend& backend, std::ostream& errors) {
  std::string problem;
  const int status = runEditor(args, backend, problem);
  errors << problem;
  return status;
}

} // namespace editor
