// The N command of the sheet: a new name for the character on show; and the same box
// asking for the name of a character about to be made.
#pragma once

#include <string>

namespace sheet {

void changeName();

// True with the typed name; false after Esc or an empty Enter.
bool askNewName(int slot, std::string& name);

} // namespace sheet
