// The O command of the sheet: the character's eight object slots, filled from the
// object list of the catalogue.
#pragma once

namespace objects {

void editInventory();

} // namespace objects
