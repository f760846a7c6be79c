// Start-up, the main screen and the main loop. The sheet and the information screens
// are reached through their own headers; this file only hosts them.
#include "editor/main_screen.h"

#include <iostream>

#include "info/info_screens.h"
#include "roster/restore.h"
#include "roster/roster.h"
#include "roster/titles.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/sheet.h"

namespace editor {
namespace {

bool quitRequested = false;

constexpr char keyY = 'Y', keyN = 'N', keyX = 'X';

void runCommand(uint8_t key) {
  switch (screen::upperKey(key)) {
  case 'V':
    drawMenuLetters(0);
    sheet::editCharacterSheet();
    drawMenuLetters(4);
    screen::showStatus(roster::mainStatusText);
    break;
  case 'R':
    roster::restoreAll();
    break;
  case 'Q': {
    const uint8_t answer = verifyQuit();
    // A save that failed keeps the program in the loop: ending now would lose the changes
    // the user just asked to keep. The error box has told why; the marker still shows.
    if (answer == keyY && !roster::saveRoster()) break;
    if (answer != screen::keyEsc) quitRequested = true;
    break;
  }
  default:
    break;
  }
}

// Extended keys of the main loop: the Alt letters stand for their commands, the rest
// act on their own.
void runExtended(uint8_t scanCode) {
  switch (scanCode) {
  case screen::scan::altV: runCommand('V'); break;
  case screen::scan::altR: runCommand('R'); break;
  case screen::scan::altQ:
  case screen::scan::altX: runCommand('Q'); break;
  case screen::scan::f2: roster::saveRoster(); break;
  case screen::scan::shiftF10: info::showTitleScreen(); break;
  case screen::scan::altA: info::showAuthorInfo(); break;
  case screen::scan::altG: info::showGameVersion(); break;
  default: break;
  }
}

} // namespace

void drawMenuLetters(int colour) {
  screen::putText(5, 1, "V", colour, 7);
  screen::putText(18, 1, "R", colour, 7);
  screen::putText(29, 1, "Q", colour, 7);
}

void showFileName() {
  const std::string name = roster::shownFileName();
  screen::setForeground(7);
  screen::moveCursor(1, 1);
  screen::eraseToLineEnd();
  screen::moveCursor(78 - int(name.size()), 1);
  screen::writeText(name);
}

void drawMainScreen() {
  screen::openBox(1, 1, 80, 25, "", screen::singleFrame, 0, 0, 0);
  screen::clearWindow(0x70);
  screen::writeText("    View/Edit    Restore    Quit");
  drawMenuLetters(4);
  screen::showStatus(roster::mainStatusText);
  screen::setWindow(1, 2, 80, 24);
  screen::drawFrame(roster::titles().gameTitle, screen::doubleFrame, 0x1F, 0x17);
  screen::setBackground(1);
  screen::eraseWindow();
  showFileName();
}

uint8_t verifyQuit() {
  if (!roster::roster().modified) return keyX;
  const std::string name = roster::shownFileName();
  drawMenuLetters(0);
  screen::showStatus(" Press ~Y~ to save and exit, ~N~ to just exit, or ~Esc~ to go back to editor");
  screen::openBox(7, 5, int(name.size()) + 33, 7, "Verify", screen::singleFrame, 0x7F, 0x7F, 1);
  screen::clearWindow(0x70);
  screen::writeText(" ");
  screen::writeText(name);
  screen::writeText(" not saved. Save? (Y/N)");
  uint8_t key = 0;
  for (;;) {
    key = screen::getKey();
    if (key == 0) key = screen::getKey();
    key = screen::upperKey(key);
    if (key == keyY || key == keyN || key == screen::keyEsc) break;
  }
  screen::popWindow();
  drawMenuLetters(4);
  screen::showStatus(roster::mainStatusText);
  return key;
}

void runMainLoop() {
  quitRequested = false;
  while (!quitRequested) {
    const uint8_t key = screen::getKey();
    if (key == 0)
      runExtended(screen::getKey());
    else
      runCommand(key);
  }
}

bool startRoster(std::span<const std::string> args, std::ostream& errors) {
  roster::Roster& r = roster::roster();
  r.rosterPath = args.empty() ? std::string(roster::defaultRosterName) : args[0];
  r.rosterFileName = screen::upperText(r.rosterPath);
  const roster::LoadResult loaded = roster::loadRoster();
  if (loaded == roster::LoadResult::ok) return true;
  errors << roster::loadMessage(loaded) << '\n';
  return false;
}

int runEditor(std::span<const std::string> args, screen::Backend& backend, std::ostream& errors) {
  screen::console().breakCheck = false;
  if (!startRoster(args, errors)) return 1;
  roster::setTitleTexts();
  std::string reason;
  if (!backend.open(reason)) {
    errors << "vantor: " << reason << '\n';
    return 2;
  }
  screen::attachBackend(&backend);
  screen::hideCursor();
  drawMainScreen();
  info::showTitleScreen();
  runMainLoop();
  screen::popWindow();
  screen::showCursor();
  screen::presentScreen();
  backend.close();
  screen::attachBackend(nullptr);
  return 0;
}

int runEditor(std::span<const std::string> args, screen::Backend& backend) {
  return runEditor(args, backend, std::cerr);
}

} // namespace editor
