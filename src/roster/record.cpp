// Name handling of the character record and the constant name tables.
#include "roster/record.h"

namespace roster {
namespace {

// A race byte is a position in this table, counted from 0, so 2 reads as "Dwarf"; reordering the
// entries would rename the races of existing records.
const std::string raceTexts[] = {"Human",    "Elf",      "Dwarf", "Hobbit",
                                 "Half-elf", "Half-orc", "Gnome"};
const std::string classTexts[] = {"Warrior",  "Paladin",  "Rogue",    "Bard",     "Hunter",
                                  "Monk",     "Conjurer", "Magician", "Sorcerer", "Wizard",
                                  "Archmage", "Monster",  "Illusion"};
const std::string abilityTexts[] = {"Strength", "IQ", "Dexterity", "Constitution", "Luck"};
const std::string spellClassTexts[] = {"Sorcerer", "Conjurer", "Magician", "Wizard", "Archmage"};

} // namespace

// The table only views the array above and takes its count from it, here 7.
const NameTable raceNames{raceTexts, 8};
const NameTable classNames{classTexts, 12};
const NameTable abilityNames{abilityTexts, 12};
const NameTable spellClassNames{spellClassTexts, 8};

bool hasGameRaceAndClass(const CharacterRecord& r) {
  return r.race() < raceNames.count() && r.charClass() < classNames.count();
}

std::string CharacterRecord::name() const {
  std::string out;
  // The limit of 16 stops an unterminated name before the condition field at byte 16.
  for (std::size_t k = 0; k < 16 && bytes[k] != 0; ++k) out.push_back(char(bytes[k]));
  return out;
}

void CharacterRecord::setName(std::string_view text) {
  // An empty name would zero byte 0, which marks the slot as unoccupied, so the old name stays.
  if (text.empty()) return;
  if (text.size() > longestName) text = text.substr(0, longestName);
  for (std::size_t k = 0; k < text.size(); ++k) bytes[k] = uint8_t(text[k]);
  // At the longest, 13 characters, the zero lands on byte 13, still inside the name's 16 bytes.
  bytes[text.size()] = 0;
}

} // namespace roster
