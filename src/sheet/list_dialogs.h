// The S and P commands of the sheet: the five ability scores and the five spell levels,
// each changed through the value-change dialog.
#pragma once

namespace sheet {

void changeAbilityScores();
void changeSpellLevels();

} // namespace sheet
