// Sample characters and objects invented for this project.
#include "sample_data.h"

#include <fstream>

namespace samples {
namespace {

// Builds character and object records as raw bytes and joins them into file images that writeFile
// puts on disk. Records are first filled with a nonzero pattern, then the known fields are written
// over it, so the fill has to come first. CharacterBuilder sets defaults in its constructor, and
// chained calls replace them until build copies the record out. The sample functions feed fixed
// data through rosterFile and objectFile. Here the pattern runs from 0xA0 to 0xC4 and starts again
// at byte 37.
void fillPattern(roster::CharacterRecord& r) {
  for (std::size_t k = 0; k < roster::recordSize; ++k) r.bytes[k] = uint8_t(0xA0 + k % 37);
}

} // namespace

CharacterBuilder::CharacterBuilder(std::string_view name) {
  fillPattern(record);
  // The pattern has no zero byte, so this range is cleared before setName runs; otherwise pattern
  // bytes could remain behind a short name.
  for (std::size_t k = 0; k < 16; ++k) record.bytes[k] = 0;
  record.bytes[14] = 0x5A; // never written by the editor
  record.bytes[15] = 0xA5;
  record.setName(name);
  condition(0).race(0).charClass(0).level(1).curLevel(1).experience(0).gold(0);
  hitPoints(10, 10).spellPoints(0, 0).attacks(1).baseAC(10);
  // Abilities, spell levels and slots are numbered from 1, not 0. Slots a caller never sets stay
  // empty.
  for (int k = 1; k <= 5; ++k) ability(k, 10, 10).spellLevel(k, 0);
  for (int k = 1; k <= 8; ++k) emptySlot(k);
}

CharacterBuilder& CharacterBuilder::race(uint8_t v) { record.setRace(v); return *this; }
CharacterBuilder& CharacterBuilder::charClass(uint8_t v) { record.setCharClass(v); return *this; }
CharacterBuilder& CharacterBuilder::level(uint8_t v) { record.setLevel(v); return *this; }
CharacterBuilder& CharacterBuilder::curLevel(uint8_t v) { record.setCurLevel(v); return *this; }
CharacterBuilder& CharacterBuilder::experience(int32_t v) { record.setExperience(v); return *this; }
CharacterBuilder& CharacterBuilder::gold(int32_t v) { record.setGold(v); return *this; }
CharacterBuilder& CharacterBuilder::attacks(uint8_t v) { record.setAttacks(v); return *this; }
CharacterBuilder& CharacterBuilder::baseAC(int16_t v) { record.setBaseAC(v); return *this; }
CharacterBuilder& CharacterBuilder::condition(uint16_t v) { record.setCondition(v); return *this; }

CharacterBuilder& CharacterBuilder::hitPoints(int16_t cur, int16_t max) {
  record.setCurHP(cur);
  record.setMaxHP(max);
  return *this;
}

CharacterBuilder& CharacterBuilder::spellPoints(int16_t cur, int16_t max) {
  record.setCurSP(cur);
  record.setMaxSP(max);
  return *this;
}

CharacterBuilder& CharacterBuilder::ability(int k, uint8_t cur, uint8_t max) {
  record.setCurAbility(k, cur);
  record.setMaxAbility(k, max);
  return *this;
}

CharacterBuilder& CharacterBuilder::spellLevel(int k, uint8_t v) {
  record.setSpellLevel(k, v);
  return *this;
}

CharacterBuilder& CharacterBuilder::slot(int k, uint8_t item, uint8_t flags, uint8_t extra) {
  record.setSlotItem(k, item);
  record.setSlotFlags(k, flags);
  record.setSlotExtra(k, extra);
  return *this;
}

// Emptiness is written as item 0 with flags 0x40, not as all zeros.
CharacterBuilder& CharacterBuilder::emptySlot(int k) { return slot(k, 0, 0x40, 0); }

roster::CharacterRecord emptyRecord() {
  roster::CharacterRecord r;
  fillPattern(r);
  // The pattern would leave 0xA0 here, and the record would not count as empty.
  r.bytes[0] = 0;
  return r;
}

Bytes rosterFile(const std::vector<roster::CharacterRecord>& records) {
  Bytes out;
  // Records follow each other with no header or separator, so an empty record still takes its full
  // space and keeps later characters in position.
  for (const auto& r : records) out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  return out;
}

Bytes objectFile(const std::vector<ObjectSpec>& objects) {
  Bytes out;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The fill varies with the index, from 0x30 for the first object to 0x61 for the fiftieth,
    // then repeats, so neighbouring records differ even beyond their names.
    Bytes rec(94, uint8_t(0x30 + i % 50));
    const std::string& name = objects[i].name;
    for (std::size_t k = 0; k < name.size() && k < 93; ++k) rec[k] = uint8_t(name[k]);
    if (name.size() < 94) rec[name.size()] = 0;
    // Written after the name, so the flag wins at offset 26. A name of up to 25 bytes keeps both
    // its text and its zero byte clear of it.
    rec[26] = objects[i].flag;
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

Bytes sampleRoster() {
  using B = CharacterBuilder;
  // The entries cover varied cases: wounded Miriel with 22 of 41 hit points, Thorgrim with a
  // negative armour class, Sable with current level 4 below level 6, and an empty record between
  // used ones.
  return rosterFile({
      B("Aldric").race(0).charClass(0).level(12).curLevel(12).experience(184000).gold(5230)
          .hitPoints(96, 96).attacks(3).baseAC(2).ability(1, 18, 18).ability(4, 17, 17)
          .slot(1, 2, 0, 0).slot(2, 11, 0x80, 255).slot(3, 20, 0, 0).build(),
      B("Miriel").race(1).charClass(8).level(9).curLevel(9).experience(91500).gold(880)
          .hitPoints(22, 41).spellPoints(60, 60).ability(2, 18, 18).spellLevel(1, 5)
          .spellLevel(2, 4).slot(1, 5, 0, 0).build(),
      B("Thorgrim").race(2).charClass(1).level(7).curLevel(7).experience(45020).gold(312)
          .hitPoints(70, 70).attacks(2).baseAC(-1).condition(1).slot(1, 33, 0x20, 0).build(),
      emptyRecord(),
      B("Pip").race(3).charClass(2).level(5).curLevel(5).experience(12800).gold(64)
          .hitPoints(31, 31).ability(3, 19, 19).build(),
      B("Sable").race(5).charClass(4).level(6).curLevel(4).experience(30111).gold(1999)
          .hitPoints(48, 48).attacks(2).build(),
      B("Quill").race(6).charClass(3).level(3).curLevel(3).experience(4000).gold(12)
          .hitPoints(19, 19).spellPoints(8, 8).build(),
  });
}

Bytes sampleWeapons() {
  static const char* names[] = {
      "Torch",        "Dagger",        "Short Sword",  "Broadsword",   "Battle Axe",
      "War Hammer",   "Mace",          "Spear",        "Halberd",      "Quarterstaff",
      "Sling",        "Short Bow",     "Long Bow",     "Crossbow",     "Throwing Star",
      "Flail",        "Morning Star",  "Trident",      "Scimitar",     "Rapier",
      "Silver Dagger","Frost Blade",   "Flame Sword",  "Thunder Maul", "Rune Spear",
      "Shadow Knife", "Oaken Club",    "Bone Wand",    "Crystal Rod",  "Storm Staff",
      "Ember Sling",  "Glass Arrow",   "Iron Fist",    "Moon Sickle"};
  std::vector<ObjectSpec> entries;
  int i = 0;
  // Every fifth object gets flag 1: index 4, Battle Axe, is the first and index 9, Quarterstaff,
  // the next. The 34 names make 34 * 94 = 3196 bytes.
  for (const char* n : names) entries.push_back({n, uint8_t(i++ % 5 == 4 ? 1 : 0)});
  return objectFile(entries);
}

Bytes sampleArmour() {
  return objectFile({{"Leather Armor", 0}, {"Chain Mail", 0}, {"Plate Armor", 0},
                     {"Buckler", 0},       {"Tower Shield", 0}, {"Helm", 0},
                     {"Gauntlets", 0},     {"Cloak", 1},        {"Ring of Warding", 1},
                     {"Amulet", 1},        {"Boots", 0},        {"Robe", 0}});
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  // If the open fails, the stream is already in a failed state, the write does nothing and the
  // function returns false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

} // namespace samples
