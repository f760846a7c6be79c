// The 94-byte character record as raw bytes with typed little-endian accessors, and the
// name tables that turn its race, class, ability and spell-class positions into words.
// Bytes the editor does not interpret are never touched here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace roster {

constexpr std::size_t recordSize = 94;
constexpr int rosterCapacity = 100;
constexpr uint8_t longestName = 13; // characters a name may be given

namespace offset {
constexpr std::size_t name = 0, condition = 16, race = 18, charClass = 19, curAbility = 20,
                      maxAbility = 25, baseAC = 30, maxHP = 32, curHP = 34, curSP = 36,
                      maxSP = 38, slots = 40, slotExtra = 56, experience = 64, gold = 68,
                      curLevel = 72, level = 73, spellLevel = 74, attacks = 83;
} // namespace offset

struct CharacterRecord {
  std::array<uint8_t, recordSize> bytes{};

  uint8_t u8(std::size_t at) const { return bytes[at]; }
  void setU8(std::size_t at, uint8_t v) { bytes[at] = v; }
  uint16_t u16(std::size_t at) const { return uint16_t(bytes[at] | (bytes[at + 1] << 8)); }
  int16_t s16(std::size_t at) const { return int16_t(u16(at)); }
  void setU16(std::size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
  int32_t s32(std::size_t at) const {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                   uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
  }
  void setS32(std::size_t at, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int k = 0; k < 4; ++k) bytes[at + k] = uint8_t(u >> (8 * k));
  }

  // Typed fields: each setter writes exactly the bytes its getter reads.
  bool occupied() const { return bytes[0] != 0; }
  uint16_t condition() const { return u16(offset::condition); }
  void setCondition(uint16_t v) { setU16(offset::condition, v); }
  uint8_t race() const { return bytes[offset::race]; }
  void setRace(uint8_t v) { bytes[offset::race] = v; }
  uint8_t charClass() const { return bytes[offset::charClass]; }
  void setCharClass(uint8_t v) { bytes[offset::charClass] = v; }
  // k from 1 to 5
  uint8_t curAbility(int k) const { return bytes[offset::curAbility + k - 1]; }
  void setCurAbility(int k, uint8_t v) { bytes[offset::curAbility + k - 1] = v; }
  uint8_t maxAbility(int k) const { return bytes[offset::maxAbility + k - 1]; }
  void setMaxAbility(int k, uint8_t v) { bytes[offset::maxAbility + k - 1] = v; }
  int16_t baseAC() const { return s16(offset::baseAC); }
  void setBaseAC(int16_t v) { setU16(offset::baseAC, uint16_t(v)); }
  int16_t maxHP() const { return s16(offset::maxHP); }
  void setMaxHP(int16_t v) { setU16(offset::maxHP, uint16_t(v)); }
  int16_t curHP() const { return s16(offset::curHP); }
  void setCurHP(int16_t v) { setU16(offset::curHP, uint16_t(v)); }
  int16_t curSP() const { return s16(offset::curSP); }
  void setCurSP(int16_t v) { setU16(offset::curSP, uint16_t(v)); }
  int16_t maxSP() const { return s16(offset::maxSP); }
  void setMaxSP(int16_t v) { setU16(offset::maxSP, uint16_t(v)); }
  // slot k from 1 to 8
  uint8_t slotItem(int k) const { return bytes[offset::slots + 2 * (k - 1)]; }
  void setSlotItem(int k, uint8_t v) { bytes[offset::slots + 2 * (k - 1)] = v; }
  uint8_t slotFlags(int k) const { return bytes[offset::slots + 2 * (k - 1) + 1]; }
  void setSlotFlags(int k, uint8_t v) { bytes[offset::slots + 2 * (k - 1) + 1] = v; }
  uint8_t slotExtra(int k) const { return bytes[offset::slotExtra + k - 1]; }
  void setSlotExtra(int k, uint8_t v) { bytes[offset::slotExtra + k - 1] = v; }
  int32_t experience() const { return s32(offset::experience); }
  void setExperience(int32_t v) { setS32(offset::experience, v); }
  int32_t gold() const { return s32(offset::gold); }
  void setGold(int32_t v) { setS32(offset::gold, v); }
  uint8_t curLevel() const { return bytes[offset::curLevel]; }
  void setCurLevel(uint8_t v) { bytes[offset::curLevel] = v; }
  uint8_t level() const { return bytes[offset::level]; }
  void setLevel(uint8_t v) { bytes[offset::level] = v; }
  // k from 1 to 5
  uint8_t spellLevel(int k) const { return bytes[offset::spellLevel + k - 1]; }
  void setSpellLevel(int k, uint8_t v) { bytes[offset::spellLevel + k - 1] = v; }
  uint8_t attacks() const { return bytes[offset::attacks]; }
  void setAttacks(uint8_t v) { bytes[offset::attacks] = v; }

  // The name up to the first zero byte; all 16 bytes when there is none.
  std::string name() const;
  // Stores 1 to 13 characters and a zero behind them; the bytes after it keep their values.
  void setName(std::string_view text);
};

// A fixed-capacity table of names, laid out so that a pick list can show it directly.
struct NameTable {
  std::span<const std::string> items;
  uint8_t capacity;
  std::size_t count() const { return items.size(); }
  const std::string& operator[](std::size_t i) const { return items[i]; }
};

extern const NameTable raceNames;       // 7 entries, capacity 8
extern const NameTable classNames;      // 13 entries, capacity 12
extern const NameTable abilityNames;    // 5 entries, capacity 12
extern const NameTable spellClassNames; // 5 entries, capacity 8

// True when the race and the class are entries of their tables, as in every character the
// game writes: the bytes of some other file seldom are.
bool hasGameRaceAndClass(const CharacterRecord& r);

} // namespace roster
