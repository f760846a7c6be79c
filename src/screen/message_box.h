// The red error box: shows one message over whatever is on screen, waits for a key and
// gives every cell, the status line included, back as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace screen {

// The longest message the box shows whole: the box and its shadow still fit the screen.
constexpr std::size_t longestError = 76;

void showError(std::string_view message);

// The answer the last click gives a question box whose `question` was written from the
// left of the current window, `line` rows below its top: 'Y' or 'N' on the Y or N of its
// "(Y/N)", the key the status line names under it, Esc outside the box; 0 for any other
// click.
uint8_t clickedAnswer(std::string_view question, int line = 0);

} // namespace screen
