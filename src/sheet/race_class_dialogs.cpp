// The race and class lists. Not built yet.
#include "sheet/race_class_dialogs.h"

namespace sheet {

void chooseRace() {}
void chooseClass() {}

} // namespace sheet
