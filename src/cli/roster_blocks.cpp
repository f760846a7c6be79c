// One line per value and the character named on each: a diff hunk holds single lines, so
// a line that did not name its character could not say whose it is.
#include "cli/roster_blocks.h"

#include <string_view>
#include <vector>

#include "cli/roster_list.h"
#include "objects/catalogue.h"
#include "objects/inventory.h"
#include "roster/record.h"
#include "roster/roster.h"
#include "vt/cp437.h"

namespace cli {
namespace {

constexpr int objectSlots = 8;
constexpr uint8_t slotMarks = 0x80 | 0x20; // either one: the inventory list's "*"

// Appended rather than "literal" + string: GCC 12 warns (-Wrestrict) about the latter's
// inlined copy in optimised builds, where nothing overlaps.
std::string labelled(std::string_view label, const std::string& what) {
  std::string text(label);
  text += what;
  return text;
}

// What the object list shows of a slot: the object's name from the object file read, or
// its number without one (or for a number beyond the file's objects).
std::string objectText(const roster::CharacterRecord& r, int k) {
  if (r.slotFlags(k) & objects::slotEmpty) return "empty";
  const objects::ObjectCatalogue& objectFile = objects::catalogue();
  const std::size_t entry = std::size_t(r.slotItem(k)) + 1; // entry 0 is "no object"
  std::string text = objectFile.loaded && entry <= objectFile.objectCount
                         ? vt::utf8FromCp437(objectFile.objectNames[entry])
                         : std::to_string(r.slotItem(k));
  if (r.slotFlags(k) & slotMarks) text += '*';
  return text;
}

std::vector<std::pair<std::string, std::string>> values(const roster::CharacterRecord& r) {
  std::vector<std::pair<std::string, std::string>> out = {
      {"Name", vt::utf8FromCp437(r.name())},
      {"Race", tableName(roster::raceNames, r.race())},
      {"Class", tableName(roster::classNames, r.charClass())},
      {"Condition", std::to_string(r.condition())},
      {"Level", std::to_string(r.level())},
      {"Experience", std::to_string(r.experience())},
      {"Max HP", std::to_string(r.maxHP())},
      {"Current HP", std::to_string(r.curHP())},
      {"Max SP", std::to_string(r.maxSP())},
      {"Attacks", std::to_string(r.attacks())},
      {"Base AC", std::to_string(r.baseAC())},
  };
  for (int k = 1; k <= 5; ++k)
    out.emplace_back(roster::abilityNames[std::size_t(k - 1)], std::to_string(r.maxAbility(k)));
  out.emplace_back("Gold", std::to_string(r.gold()));
  for (int k = 1; k <= 5; ++k)
    out.emplace_back(labelled("Spell level ", roster::spellClassNames[std::size_t(k - 1)]),
                     std::to_string(r.spellLevel(k)));
  for (int k = 1; k <= objectSlots; ++k)
    out.emplace_back(labelled("Object ", std::to_string(k)), objectText(r, k));
  return out;
}

} // namespace

std::string rosterBlocks() {
  std::string out;
  for (int slot = 1; slot <= roster::roster().recordCount; ++slot) {
    if (!roster::isOccupied(slot)) continue;
    const roster::CharacterRecord& r = roster::record(slot);
    if (!out.empty()) out += '\n';
    // The slot is a line of its own, not part of the name: a save closes up empty slots,
    // and then only those lines change.
    std::string who = "["; // appended: GCC 12 warns (-Wrestrict) on "[" + std::string&&
    who += vt::utf8FromCp437(r.name());
    who += "] ";
    out += who + "Slot: " + std::to_string(slot) + '\n';
    for (const auto& [label, value] : values(r)) out += who + label + ": " + value + '\n';
  }
  return out;
}

} // namespace cli
