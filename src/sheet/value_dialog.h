// The value-change dialog for every numeric field, the sheet's numeric commands, and
// the decimal text of numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sheet {

// Shows the box at (column, row), reads a number in minimum..maximum and returns it, or
// `current` when the user keeps the value. Marks the roster only on a real change.
int32_t changeValue(std::string_view label, uint8_t column, uint8_t row, uint8_t shadow,
                    int32_t current, int32_t minimum, int32_t maximum);

// Decimal text: "-" before negatives, no leading zeros or blanks.
std::string numberText(int32_t value);

// Reads typed text as a number: leading blanks, an optional sign, decimal digits or "$"
// and hexadecimal digits, nothing after. False when it is not a number.
bool parseNumber(std::string_view text, int32_t& value);

// The sheet's numeric commands, by their letter (L X H M A B G); false for other letters.
bool runNumericCommand(char letter);

} // namespace sheet
