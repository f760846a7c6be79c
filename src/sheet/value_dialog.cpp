// The value-change dialog. Not built yet.
#include "sheet/value_dialog.h"

namespace sheet {

int32_t changeValue(std::string_view, uint8_t, uint8_t, uint8_t, int32_t current, int32_t,
                    int32_t) {
  return current;
}

std::string numberText(int32_t value) { return std::to_string(value); }

bool parseNumber(std::string_view, int32_t&) { return false; }

bool runNumericCommand(char) { return false; }

} // namespace sheet
