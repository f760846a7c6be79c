// F3's list of the roster's characters, over the main screen or the sheet, with the keys
// that make, copy and delete a character.
#pragma once

namespace sheet {

// Runs the list until Enter or Esc and gives the screen under it back. True after Enter:
// currentIndex names the chosen character. After Esc currentIndex is where it was, unless
// its character was deleted; then it names the next one. F1 calls showHelp when given.
bool chooseCharacter(void (*showHelp)() = nullptr);

} // namespace sheet
