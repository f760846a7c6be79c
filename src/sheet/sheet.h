// The character sheet: one character of the roster on thirteen labelled lines, paging
// among occupied slots, and the command letters that open the sheet's dialogs.
#pragma once

#include <string_view>

namespace sheet {

// Runs the sheet over the main screen until Esc; the screen under it comes back. F1
// calls showHelp and F2 save, which the editor passes in because the help screen and the
// main screen's save (with its questions) live in layers above the sheet; without one the
// key does nothing, as any other unused key.
void editCharacterSheet(void (*showHelp)() = nullptr, void (*save)() = nullptr);

// Writes text taken from a record at the cursor, one cell per byte: a control byte in a
// name shows as its glyph instead of moving the cursor, so a name never disturbs the
// lines around it.
void writeRecordText(std::string_view text);

} // namespace sheet
