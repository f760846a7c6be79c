// Single-line text entry at the cursor, inside the current window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The text a cancelled entry gives: the one character Esc.
inline const std::string escapeResult(1, char(27));

// Reads a line: Enter gives the text, Esc gives escapeResult. The initial text is shown
// upper-cased; maxLength bounds what typing can bring the text to.
void readLine(std::string& result, std::string_view initial, uint8_t maxLength);

} // namespace screen
