// The ability-score and spell-level lists. Not built yet.
#include "sheet/list_dialogs.h"

namespace sheet {

void changeAbilityScores() {}
void changeSpellLevels() {}

} // namespace sheet
