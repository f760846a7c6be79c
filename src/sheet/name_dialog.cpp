// The name dialog. Not built yet.
#include "sheet/name_dialog.h"

namespace sheet {

void changeName() {}

} // namespace sheet
