// The character sheet. Not built yet: View/Edit does nothing until it is.
#include "sheet/sheet.h"

namespace sheet {

void editCharacterSheet() {}

} // namespace sheet
