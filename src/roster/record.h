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

  bool occupied() const { return bytes[0] != 0; }
  uint16_t condition() const { return u16(offset::condition); }
  uint8_t race() const { return bytes[offset::race]; }
  uint8_t charClass() const { return bytes[offset::charClass]; }
  // k from 1 to 5
  uint8_t curAbility(int k) const { return bytes[offset::curAbility + k - 1]; }
  uint8_t maxAbility(int k) const { return bytes[offset::maxAbility + k - 1]; }
  int16_t baseAC() const { return s16(offset::baseAC); }
  int16_t maxHP() const { return s16(offset::maxHP); }
  int16_t curHP() const { return s16(offset::curHP); }
  int16_t curSP() const { return s16(offset::curSP); }
  int16_t maxSP() const { return s16(offset::maxSP); }
  // slot k from 1 to 8
  uint8_t slotItem(int k) const { return bytes[offset::slots + 2 * (k - 1)]; }
  uint8_t slotFlags(int k) const { return bytes[offset::slots + 2 * (k - 1) + 1]; }
  uint8_t slotExtra(int k) const { return bytes[offset::slotExtra + k - 1]; }
  void setSlotItem(int k, uint8_t v) { bytes[offset::slots + 2 * (k - 1)] = v; }
  void setSlotFlags(int k, uint8_t v) { bytes[offset::slots + 2 * (k - 1) + 1] = v; }
  void setSlotExtra(int k, uint8_t v) { bytes[offset::slotExtra + k - 1] = v; }
  int32_t experience() const { return s32(offset::experience); }
  int32_t gold() const { return s32(offset::gold); }
  uint8_t curLevel() const { return bytes[offset::curLevel]; }
  uint8_t level() const { return bytes[offset::level]; }
  uint8_t spellLevel(int k) const { return bytes[offset::spellLevel + k - 1]; }
  uint8_t attacks() const { return bytes[offset::attacks]; }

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

} // namespace roster
