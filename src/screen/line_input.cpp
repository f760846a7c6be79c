// Line input. Not built yet: every entry is cancelled.
#include "screen/line_input.h"

namespace screen {

void readLine(std::string& result, std::string_view, uint8_t) { result = escapeResult; }

} // namespace screen
