// The red error box: shows one message over whatever is on screen, waits for a key and
// gives every cell, the status line included, back as it was.
#pragma once

#include <cstddef>
#include <string_view>

namespace screen {

// The longest message the box shows whole: the box and its shadow still fit the screen.
constexpr std::size_t longestError = 76;

void showError(std::string_view message);

} // namespace screen
