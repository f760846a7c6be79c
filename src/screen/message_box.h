// The red error box: shows one message over whatever is on screen, waits for a key and
// gives every cell, the status line included, back as it was.
#pragma once

#include <string_view>

namespace screen {

void showError(std::string_view message);

} // namespace screen
