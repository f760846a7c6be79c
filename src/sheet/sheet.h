// The character sheet: one character of the roster on thirteen labelled lines, paging
// among occupied slots, and the command letters that open the sheet's dialogs.
#pragma once

namespace sheet {

void editCharacterSheet();

} // namespace sheet
