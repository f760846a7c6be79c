// The S and P commands of the sheet: the five ability scores and the five spell levels,
// each changed through the value-change dialog.
#pragma once

#include <string>

namespace sheet {

void changeAbilityScores();
void changeSpellLevels();

// Entry k (1 to 5) of each list for the character on show: the name, ": " and the value,
// cut to the list's width (19 and 11 characters).
std::string abilityScoreEntry(int k);
std::string spellLevelEntry(int k);

} // namespace sheet
