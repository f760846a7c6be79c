// The name dialog: a new name typed for the character on show, stored as zero-ended text
// in the record's first bytes. The bytes behind the new terminator are left alone. The
// same box asks for a new character's name.
#include "sheet/name_dialog.h"

#include <string>

#include "roster/roster.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/sheet.h"

namespace sheet {
namespace {

// The box, its status line and the prompt, with `before`, the record's text and `after`
// on the line above the prompt. The typed name, or "" after Esc or an empty Enter.
std::string readName(std::string_view title, std::string_view before, std::string_view shown,
                     std::string_view after) {
  screen::showStatus(" Type in new name or press ~Esc");
  screen::openDialog(20, 9, 55, 15, title, 2);
  screen::writeLine();
  screen::writeText(before);
  writeRecordText(shown);
  screen::writeLine(after);
  screen::writeLine();
  screen::writeText("Enter new name: ");
  std::string typed;
  screen::readLine(typed, "", roster::longestName);
  screen::popWindow();
  return typed == screen::escapeResult ? std::string() : typed;
}

} // namespace

void changeName() {
  if (!roster::hasCurrentRecord()) return;
  const int slot = roster::roster().currentIndex;
  const std::string typed = readName("CHANGE NAME", "Current name is ", roster::nameText(slot), ".");
  if (typed.empty()) return;
  roster::record(slot).setName(typed);
  roster::markModified(true);
}

bool askNewName(int slot, std::string& name) {
  name = readName("NEW CHARACTER", "A new character for slot ", std::to_string(slot), ".");
  return !name.empty();
}

} // namespace sheet
