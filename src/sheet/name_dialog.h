// The N command of the sheet: a new name for the character on show.
#pragma once

namespace sheet {

void changeName();

} // namespace sheet
