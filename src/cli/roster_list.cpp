// Builds the --list table from the in-memory roster. Column widths follow the widest
// cell, counted in characters rather than bytes, since names may hold any CP437 glyph.
#include "cli/roster_list.h"

#include <algorithm>
#include <array>
#include <vector>

#include "vt/cp437.h"
#include "roster/record.h"
#include "roster/roster.h"

namespace cli {
namespace {

constexpr std::size_t columns = 9;
using Row = std::array<std::string, columns>;

const Row header = {"Slot", "Name", "Race", "Class", "Level", "Experience", "Max HP", "Max SP",
                    "Gold"};
constexpr std::array<bool, columns> alignRight = {true,  false, false, false, true,
                                                  true,  true,  true,  true};

// Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
std::size_t width(const std::string& text) {
  return std::size_t(std::count_if(text.begin(), text.end(),
                                   [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

Row characterRow(int slot) {
  const roster::CharacterRecord& r = roster::record(slot);
  return {std::to_string(slot),
          vt::utf8FromCp437(r.name()),
          tableName(roster::raceNames, r.race()),
          tableName(roster::classNames, r.charClass()),
          std::to_string(r.level()),
          std::to_string(r.experience()),
          std::to_string(r.maxHP()),
          std::to_string(r.maxSP()),
          std::to_string(r.gold())};
}

void appendRow(std::string& out, const Row& row, const std::array<std::size_t, columns>& widths) {
  std::string line;
  for (std::size_t c = 0; c < columns; ++c) {
    const std::string pad(widths[c] - width(row[c]), ' ');
    if (c > 0) line += "  ";
    line += alignRight[c] ? pad + row[c] : row[c] + pad;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  out += line;
  out += '\n';
}

} // namespace

// Built by appending: GCC 12 warns (-Wrestrict) about "#" + std::string&& at -O2 and above.
std::string tableName(const roster::NameTable& table, uint8_t index) {
  if (index < table.count()) return table[index];
  std::string text = "#";
  text += std::to_string(index);
  return text;
}

std::string rosterTable() {
  std::vector<Row> rows = {header};
  for (int slot = 1; slot <= roster::roster().recordCount; ++slot)
    if (roster::isOccupied(slot)) rows.push_back(characterRow(slot));
  std::array<std::size_t, columns> widths{};
  for (const Row& row : rows)
    for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], width(row[c]));
  std::string out;
  for (const Row& row : rows) appendRow(out, row, widths);
  return out;
}

} // namespace cli
