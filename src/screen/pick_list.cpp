// The pick list. Not built yet: every call ends as if Esc was pressed.
#include "screen/pick_list.h"

namespace screen {

void pickFromList(std::span<const std::string>, uint8_t, uint16_t, int16_t&, int16_t&,
                  uint16_t& key, int) {
  key = 27;
}

} // namespace screen
