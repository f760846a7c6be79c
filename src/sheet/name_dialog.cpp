// The name dialog: a new name typed for the character on show, stored as zero-ended text
// in the record's first bytes. The bytes behind the new terminator are left alone.
#include "sheet/name_dialog.h"

#include <string>

#include "roster/roster.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/sheet.h"

namespace sheet {

void changeName() {
  if (!roster::hasCurrentRecord()) return;
  const int slot = roster::roster().currentIndex;
  screen::showStatus(" Type in new name or press ~Esc");
  screen::openDialog(20, 9, 55, 15, "CHANGE NAME", 2);
  screen::writeLine();
  screen::writeText("Current name is ");
  writeRecordText(roster::nameText(slot));
  screen::writeLine(".");
  screen::writeLine();
  screen::writeText("Enter new name: ");
  std::string typed;
  screen::readLine(typed, "", roster::longestName);
  if (!typed.empty() && typed != screen::escapeResult) {
    roster::record(slot).setName(typed);
    roster::markModified(true);
  }
  screen::popWindow();
}

} // namespace sheet
