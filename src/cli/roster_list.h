// The --list output: the occupied characters of the loaded roster as a plain-text table
// in UTF-8. Reads the roster; writes nothing itself.
#pragma once

#include <cstdint>
#include <string>

#include "roster/record.h"

namespace cli {

// A race's or class's name, or "#N" for a byte the table has no word for, so that nothing
// is hidden: what --list and --list --long show.
std::string tableName(const roster::NameTable& table, uint8_t index);

// One header line and one line per occupied slot among 1..recordCount, in slot order:
// slot, name, race, class, level, experience, max HP, max SP and gold, in columns two
// blanks apart. Words are aligned left, numbers right; no line ends in a blank.
std::string rosterTable();

} // namespace cli
