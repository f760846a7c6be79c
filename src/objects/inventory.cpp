// The inventory editor. Not built yet.
#include "objects/inventory.h"

namespace objects {

void editInventory() {}

} // namespace objects
