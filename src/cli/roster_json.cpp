// Records to a document and back. Each named field is one table row that says where its
// bytes lie and which values may change them, so the export and the import cannot
// disagree about a field. A value the record already holds is left alone unchecked, which
// is what lets every exported document come back byte for byte.
#include "cli/roster_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/json_syntax.h"
#include "vt/cp437.h"
#include "roster/character_slots.h"
#include "roster/roster.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;
using Problems = std::vector<std::string>;
using roster::CharacterRecord;
namespace offset = roster::offset;

// readHeader accepts a document only when its "format" is exactly this text, so a changed name
// would refuse the documents exported before.
constexpr const char* formatName = "vantor-roster";
// The messages in readHeader spell the number 1 out, so a new version has to be put there too.
constexpr int64_t formatVersion = 1;
constexpr int64_t largestS32 = std::numeric_limits<int32_t>::max();
// The ability and spell class tables are walked with 0 to 4 and their accessors called with 1 to
// 5, so both name tables need at least five entries.
constexpr std::size_t objectSlots = 8, tableEntries = 5;

// The width also settles the sign on reading: the bytes FF FF are 65535 as u16 and -1 as s16.
enum class Width { u8, u16, s16, s32 };

// A number at an offset and the values that may change it; for the fields no dialog edits
// that is all that the bytes can hold.
struct NumberField {
  const char* key;
  std::size_t at;
  Width width;
  // Both ends are allowed values. They bind only a value that differs from the one in the record,
  // see writeNumber.
  int64_t least, most;
};

// In the order a character's keys are written, after slot, name, race and class.
const NumberField numberFields[] = {
    {"condition", offset::condition, Width::u16, 0, 65535},
    {"level", offset::level, Width::u8, 1, 99},
    {"currentLevel", offset::curLevel, Width::u8, 0, 255},
    {"experience", offset::experience, Width::s32, 0, largestS32},
    {"gold", offset::gold, Width::s32, 0, largestS32},
    {"maxHP", offset::maxHP, Width::s16, 1, 32767},
    {"currentHP", offset::curHP, Width::s16, -32768, 32767},
    {"maxSP", offset::maxSP, Width::s16, 0, 32767},
    {"currentSP", offset::curSP, Width::s16, -32768, 32767},
    {"attacks", offset::attacks, Width::u8, 1, 255},
    {"baseAC", offset::baseAC, Width::s16, -32768, 32767},
};

const std::set<std::string> documentKeys = {"format", "version", "characters"};
// A key missing here is refused as unknown, so a new row in numberFields or a new key in
// characterJson must be added here as well, or the program's own exports no longer import.
const std::set<std::string> characterKeys = {
    "slot",       "name",      "race",        "class",     "condition", "level",     "currentLevel",
    "experience", "gold",      "maxHP",       "currentHP", "maxSP",     "currentSP", "attacks",
    "baseAC",     "abilities", "spellLevels", "objects",   "raw",       "exported"};
// readExported wants all three of these, unlike the parts of abilities and objects, which may each
// be left out.
const std::set<std::string> exportedParts = {"slot", "name", "fingerprint"};
const std::set<std::string> abilityParts = {"max", "current"};
const std::set<std::string> objectParts = {"item", "flags", "extra"};

// Everything is widened to int64_t, so a number from the document can be compared with the bytes
// before it is narrowed to fit them.
int64_t held(const CharacterRecord& r, std::size_t at, Width width) {
  switch (width) {
  case Width::u8: return r.u8(at);
  case Width::u16: return r.u16(at);
  case Width::s16: return r.s16(at);
  case Width::s32: return r.s32(at);
  }
  return 0;
}

// The casts drop high bits without a word, so the value must be in range by now; writeNumber sees
// to that. Both 16-bit widths share setU16: -1 becomes 65535, the same two bytes that held reads
// back as -1 for s16.
void store(CharacterRecord& r, std::size_t at, Width width, int64_t value) {
  if (width == Width::u8)
    r.setU8(at, uint8_t(value));
  else if (width == Width::s32)
    r.setS32(at, int32_t(value));
  else
    r.setU16(at, uint16_t(value));
}

// "Constitution" -> "constitution", "Some Name" -> "somename".
std::string keyOf(const std::string& name) {
  // Only ASCII capitals are lowered, by hand, so the keys of a document do not depend on the
  // locale.
  std::string key;
  for (char c : name)
    if (c != ' ') key.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
  return key;
}

// The keys stand in table order, so position k is also the offset of the value from its field's
// first byte. Export and import both take their keys from here; renaming a table entry therefore
// changes the document's format.
std::vector<std::string> keysOf(const roster::NameTable& table) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < table.count(); ++i) keys.push_back(keyOf(table[i]));
  return keys;
}

// --- export ---

Json tableValue(const roster::NameTable& table, uint8_t index) {
  // A race or class byte beyond the table has no name and goes out as its number. readTableEntry
  // takes it back unchecked, because the raw bytes already hold the same value.
  if (index < table.count()) return table[index];
  return index;
}

// The high half of a byte comes first: 0x1F gives "1f". The 94 bytes make the 188 digits that
// readRaw asks for.
std::string hexOf(const CharacterRecord& r) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : r.bytes) {
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

// Starting at bit 60 and going down by 4 gives 16 digits, leading zeros included; readExported
// refuses any other length.
std::string fingerprintText(const CharacterRecord& r) {
  static constexpr char digits[] = "0123456789abcdef";
  const uint64_t f = fingerprintOf(r);
  std::string text;
  for (int shift = 60; shift >= 0; shift -= 4) text.push_back(digits[(f >> shift) & 15]);
  return text;
}

// The ordered JSON type writes keys in the order they are first assigned, so moving a line here
// moves the key in every exported document. The slot should be an occupied one: an import refuses
// a record without a name.
Json characterJson(int slot) {
  const CharacterRecord& r = roster::record(slot);
  Json c;
  c["slot"] = slot;
  c["name"] = vt::utf8FromCp437(r.name());
  c["race"] = tableValue(roster::raceNames, r.race());
  c["class"] = tableValue(roster::classNames, r.charClass());
  for (const NumberField& f : numberFields) c[f.key] = held(r, f.at, f.width);
  // The keys count from 0 and the record's accessors from 1, hence k + 1 throughout.
  const auto abilityKeys = keysOf(roster::abilityNames);
  for (std::size_t k = 0; k < tableEntries; ++k) {
    Json& ability = c["abilities"][abilityKeys[k]];
    ability["max"] = r.maxAbility(int(k + 1));
    ability["current"] = r.curAbility(int(k + 1));
  }
  const auto spellKeys = keysOf(roster::spellClassNames);
  for (std::size_t k = 0; k < tableEntries; ++k)
    c["spellLevels"][spellKeys[k]] = r.spellLevel(int(k + 1));
  c["objects"] = Json::array();
  for (int k = 1; k <= int(objectSlots); ++k)
    c["objects"].push_back(
        {{"item", r.slotItem(k)}, {"flags", r.slotFlags(k)}, {"extra", r.slotExtra(k)}});
  // Raw carries the bytes that no named key covers. It is written near the end, yet readCharacter
  // applies it first, so an edited named value wins over the digits here.
  c["raw"] = hexOf(r);
  // Which character this was, so that an import of an older document can tell when the
  // slot holds another one by then.
  c["exported"] = {{"slot", slot}, {"name", c["name"]}, {"fingerprint", fingerprintText(r)}};
  return c;
}

// --- import: where a problem is and what it says ---

std::string at(const std::string& path, const std::string& key) { return jsonPath(path, key); }
std::string at(const std::string& path, std::size_t index) { return jsonPath(path, index); }

// Problems are collected and nothing is thrown, so one run can tell the user about many mistakes.
// Whether to go on is up to the caller.
void fail(Problems& problems, const std::string& path, const std::string& rule) {
  problems.push_back(path + ": " + rule);
}

// The value as the document wrote it, cut short when long.
std::string shown(const Json& value) {
  // With the replace handler, text that is not valid UTF-8 gets a substitute character; the
  // default handler would throw in the middle of making an error message.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  // 37 bytes and three dots keep the result at 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Appended piece by piece: GCC 12 warns (-Wrestrict) about its own inlined copy in
// "literal" + std::string&& at -O2 and above, where nothing can overlap.
std::string rangeText(int64_t least, int64_t most) {
  std::string text = "(";
  text += std::to_string(least);
  text += " to ";
  text += std::to_string(most);
  text += ')';
  return text;
}

// --- import: reading values ---

bool readInteger(const Json& value, const std::string& path, Problems& problems, int64_t& out) {
  // The parser keeps whole numbers without a minus sign as unsigned. One above the int64_t
  // maximum, such as 9223372036854775808, would turn negative in the cast below, so it is refused
  // first.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) {
      fail(problems, path, shown(value) + " is out of range");
      return false;
    }
    out = int64_t(u);
    return true;
  }
  // This test is true for unsigned numbers too, but those have returned above; what arrives from a
  // parsed document is negative.
  if (value.is_number_integer()) {
    out = value.get<int64_t>();
    return true;
  }
  // A whole number the reader kept only as a float ("1e1", or one of thirty digits) would
  // be shown in digits the document never wrote ("10.0", "1.2345678901234568e+29"): it is
  // described instead.
  if (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>()) {
    const double d = value.get<double>();
    // The bound lies just under 2^63, about 9.22e18, where whole numbers stop fitting int64_t. So
    // "1e1" is told to drop its exponent, while a number of thirty digits is called too large.
    if (d >= 9.2e18 || d <= -9.2e18)
      fail(problems, path, "is a number too large for any field");
    else
      fail(problems, path, "must be a whole number, written without a fraction or an exponent");
    return false;
  }
  // Fractions such as 1.5 end here, as do strings, null, arrays and objects, and are quoted back.
  fail(problems, path, "must be a whole number, not " + shown(value));
  return false;
}

// An object whose keys are all among `allowed`; each stranger is a problem of its own.
bool readObject(const Json& value, const std::string& path, const std::set<std::string>& allowed,
                Problems& problems) {
  if (!value.is_object()) {
    fail(problems, path, "must be an object, not " + shown(value));
    return false;
  }
  for (const auto& item : value.items())
    if (!allowed.count(item.key())) fail(problems, at(path, item.key()), "unknown key");
  // Unknown keys do not make this false: the caller still reads the known ones, so that their
  // problems are reported in the same run. The entries in `problems` are what stops the import
  // later.
  return true;
}

// The common rule: a value the record holds stays unchecked; any other must be in range.
void writeNumber(CharacterRecord& r, int64_t value, const std::string& path, std::size_t where,
                 Width width, int64_t least, int64_t most, Problems& problems) {
  // This must come before the range check. If the raw bytes hold level 0, then "level": 0 passes
  // although the least is 1; over a record at level 5 the same 0 is refused. Without it, a roster
  // with odd values could be exported but not imported again.
  if (value == held(r, where, width)) return;
  if (value < least || value > most) {
    fail(problems, path, std::to_string(value) + " is out of range " + rangeText(least, most));
    return;
  }
  store(r, where, width, value);
}

void readNumber(CharacterRecord& r, const Json& value, const std::string& path, std::size_t where,
                Width width, int64_t least, int64_t most, Problems& problems) {
  // When readInteger fails it has already reported why, and the record keeps its old value.
  int64_t v = 0;
  if (readInteger(value, path, problems, v))
    writeNumber(r, v, path, where, width, least, most, problems);
}

// The form of std::equal with both ends given also compares lengths, so a name that is merely the
// beginning of another does not match it. Letters outside ASCII must be identical.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

// A race or class: a name of the table, in any letter case, or its number.
void readTableEntry(CharacterRecord& r, const Json& value, const std::string& path,
                    std::size_t where, const roster::NameTable& table, const char* what,
                    Problems& problems) {
  // A name and a number both end up as an index into the table and share the one check at the
  // bottom.
  int64_t index = 0;
  if (value.is_string()) {
    const auto name = value.get<std::string>();
    std::size_t i = 0;
    while (i < table.count() && !sameIgnoringCase(table[i], name)) ++i;
    if (i == table.count()) {
      // The message lists the whole table, so the user can pick a valid name without looking
      // elsewhere.
      std::string names;
      for (std::size_t k = 0; k < table.count(); ++k) names += (k ? ", " : "") + table[k];
      fail(problems, path, shown(value) + " is not a " + what + " (" + names + ")");
      return;
    }
    index = int64_t(i);
  } else if (!value.is_number()) {
    fail(problems, path, "must be a name or a number, not " + shown(value));
    return;
  } else if (!readInteger(value, path, problems, index)) {
    return;
  }
  // With n names a new index must be 0 to n - 1. A larger one gets through only if it is the byte
  // the record already holds, as when an export wrote it as a number.
  writeNumber(r, index, path, where, Width::u8, 0, int64_t(table.count()) - 1, problems);
}

std::string codePointText(char32_t c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  // Four digits up to FFFF and six above: 0x20AC gives "U+20AC", 0x1F600 starts at bit 20 and
  // gives "U+01F600".
  std::string hex;
  for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
    hex.push_back(digits[(c >> shift) & 15]);
  return "U+" + hex;
}

// The name is converted before it is measured, so the limit counts code page 437 characters, one
// byte each: an accented letter of two bytes in UTF-8 counts once.
void readName(CharacterRecord& r, const Json& value, const std::string& path, Problems& problems) {
  if (!value.is_string()) {
    fail(problems, path, "must be a string, not " + shown(value));
    return;
  }
  std::string text;
  char32_t refused = 0;
  if (!vt::cp437FromUtf8(value.get<std::string>(), text, refused)) {
    fail(problems, path,
         shown(value) + " holds " + codePointText(refused) +
             ", which code page 437 has no character for");
    return;
  }
  // An unchanged name returns before the length check and before setName, so the name's bytes stay
  // exactly as raw gave them.
  if (text == r.name()) return;
  if (text.empty() || text.size() > roster::longestName) {
    fail(problems, path,
         std::to_string(text.size()) + " characters is out of range " +
             rangeText(1, roster::longestName));
    return;
  }
  r.setName(text);
}

// -1 marks a character that is no hex digit. Callers test the whole string for it before they
// combine digits, since -1 would spoil the shifted value.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void readRaw(CharacterRecord& r, const Json& value, const std::string& path, Problems& problems) {
  const std::string rule = "must be the record's 94 bytes as 188 hex digits";
  if (!value.is_string()) {
    fail(problems, path, rule + ", not " + shown(value));
    return;
  }
  const auto hex = value.get<std::string>();
  // Length and digits are both checked before the first byte is written, so the record is either
  // replaced whole or left as it was.
  const bool digits = std::all_of(hex.begin(), hex.end(), [](char c) { return hexDigit(c) >= 0; });
  if (hex.size() != 2 * roster::recordSize || !digits) {
    fail(problems, path,
         rule + " (has " + std::to_string(hex.size()) + " characters" +
             (digits ? "" : ", not all hex digits") + ")");
    return;
  }
  // The shift binds tighter than the bitwise or, so the first digit is the high half: "1f" gives 1
  // * 16 + 15 = 31.
  for (std::size_t b = 0; b < roster::recordSize; ++b)
    r.bytes[b] = uint8_t(hexDigit(hex[2 * b]) << 4 | hexDigit(hex[2 * b + 1]));
}

// Fills `out` only once all three parts have proved good, so fromExport being true means that the
// slot, name and fingerprint beside it can be relied on by checkStillCurrent.
void readExported(ImportedCharacter& out, const Json& value, const std::string& path,
                  Problems& problems) {
  if (!readObject(value, path, exportedParts, problems)) return;
  // `problems` may already hold entries from other keys or earlier characters, so success here
  // means that the count has not grown.
  const std::size_t before = problems.size();
  for (const char* key : {"slot", "name", "fingerprint"})
    if (!value.contains(key)) fail(problems, at(path, key), "missing");
  // The lookups below use [] on a const value, which for a missing key is undefined in the JSON
  // library. A missing part must therefore return here.
  if (problems.size() != before) return;
  int64_t slot = 0;
  if (readInteger(value["slot"], at(path, "slot"), problems, slot) &&
      (slot < 1 || slot > roster::rosterCapacity))
    fail(problems, at(path, "slot"),
         std::to_string(slot) + " is out of range " + rangeText(1, roster::rosterCapacity));
  if (!value["name"].is_string())
    fail(problems, at(path, "name"), "must be a string, not " + shown(value["name"]));
  const Json& print = value["fingerprint"];
  // Anything but a string becomes an empty text, which then fails the length check, so one message
  // serves both mistakes.
  const std::string hex = print.is_string() ? print.get<std::string>() : std::string();
  if (hex.size() != 16 ||
      !std::all_of(hex.begin(), hex.end(), [](char c) { return hexDigit(c) >= 0; }))
    fail(problems, at(path, "fingerprint"), "must be 16 hex digits, not " + shown(print));
  if (problems.size() != before) return;
  out.fromExport = true;
  out.exportedSlot = int(slot);
  // Only ever shown in messages, which stay one line of a length one can read.
  out.exportedName = value["name"].get<std::string>();
  // A line break or other control character in the name would split a message over several lines.
  for (char& ch : out.exportedName)
    if (uint8_t(ch) < 0x20) ch = '?';
  if (out.exportedName.size() > 40) {
    // In UTF-8 the bytes 10xxxxxx continue a character. If byte 37 is one of them, the cut moves
    // back to the byte that starts the character, and the whole character is dropped instead of
    // half of it kept.
    std::size_t cut = 37;
    while (cut > 0 && (uint8_t(out.exportedName[cut]) & 0xC0) == 0x80) --cut; // whole characters
    out.exportedName = out.exportedName.substr(0, cut) + "...";
  }
  // Sixteen digits of four bits fill all 64, the first digit ending up highest, the reverse of
  // fingerprintText.
  for (char c : hex) out.exportedFingerprint = out.exportedFingerprint << 4 | uint64_t(hexDigit(c));
}

void readAbilities(CharacterRecord& r, const Json& value, const std::string& path,
                   Problems& problems) {
  const auto keys = keysOf(roster::abilityNames);
  if (!readObject(value, path, {keys.begin(), keys.end()}, problems)) return;
  for (std::size_t k = 0; k < tableEntries; ++k) {
    // An ability the document leaves out keeps the value from the raw bytes or from the new
    // character.
    if (!value.contains(keys[k])) continue;
    const Json& ability = value[keys[k]];
    const std::string where = at(path, keys[k]);
    // A malformed ability is skipped, not the whole group, so mistakes in the others are still
    // found.
    if (!readObject(ability, where, abilityParts, problems)) continue;
    if (ability.contains("max"))
      readNumber(r, ability["max"], at(where, "max"), offset::maxAbility + k, Width::u8, 0, 255,
                 problems);
    if (ability.contains("current"))
      readNumber(r, ability["current"], at(where, "current"), offset::curAbility + k, Width::u8, 0,
                 255, problems);
  }
}

void readSpellLevels(CharacterRecord& r, const Json& value, const std::string& path,
                     Problems& problems) {
  // As with the abilities, a missing key changes nothing; a new value must be 0 to 8.
  const auto keys = keysOf(roster::spellClassNames);
  if (!readObject(value, path, {keys.begin(), keys.end()}, problems)) return;
  for (std::size_t k = 0; k < tableEntries; ++k)
    if (value.contains(keys[k]))
      readNumber(r, value[keys[k]], at(path, keys[k]), offset::spellLevel + k, Width::u8, 0, 8,
                 problems);
}

void readObjects(CharacterRecord& r, const Json& value, const std::string& path,
                 Problems& problems) {
  // An entry's place in the array is its object slot, so all eight must be there even to change
  // one. The keys inside an entry are optional: {} leaves that slot alone.
  if (!value.is_array() || value.size() != objectSlots) {
    fail(problems, path, "must be an array of the 8 object slots, not " + shown(value));
    return;
  }
  for (std::size_t k = 0; k < objectSlots; ++k) {
    const Json& slot = value[k];
    const std::string where = at(path, k);
    if (!readObject(slot, where, objectParts, problems)) continue;
    // Item and flags lie in pairs, while the extras form a run of their own. For k = 2 the item is
    // at slots + 4, its flags at slots + 5 and its extra at slotExtra + 2.
    const std::size_t item = offset::slots + 2 * k;
    const std::pair<const char*, std::size_t> parts[] = {
        {"item", item}, {"flags", item + 1}, {"extra", offset::slotExtra + k}};
    for (const auto& [key, byte] : parts)
      if (slot.contains(key))
        readNumber(r, slot[key], at(where, key), byte, Width::u8, 0, 255, problems);
  }
}

// A new character's current values equal its maximums, as the sheet's dialogs leave them:
// a maximum the document gives carries its current value along unless that is given too.
void currentsFollowMaximums(CharacterRecord& r, const Json& c) {
  // This runs after the named fields have been read, so r.level() is already the document's level.
  // A document with "level": 7 and no "currentLevel" gets 7 for both.
  if (c.contains("level") && !c.contains("currentLevel")) r.setCurLevel(r.level());
  if (c.contains("maxHP") && !c.contains("currentHP")) r.setCurHP(r.maxHP());
  if (c.contains("maxSP") && !c.contains("currentSP")) r.setCurSP(r.maxSP());
  // Abilities of the wrong kind have been reported by readAbilities already; here they only must
  // not be searched as an object.
  if (!c.contains("abilities") || !c["abilities"].is_object()) return;
  const auto keys = keysOf(roster::abilityNames);
  for (std::size_t k = 0; k < tableEntries; ++k) {
    const auto given = c["abilities"].find(keys[k]);
    if (given == c["abilities"].end() || !given->is_object()) continue;
    if (given->contains("max") && !given->contains("current"))
      r.setCurAbility(int(k + 1), r.maxAbility(int(k + 1)));
  }
}

// The raw bytes first, then every named field over them.
void readCharacter(const Json& c, const std::string& path, ImportedCharacter& out,
                   Problems& problems) {
  if (!readObject(c, path, characterKeys, problems)) return;
  const std::size_t before = problems.size();
  CharacterRecord& r = out.record;
  // Without raw bytes the character starts as a new one, and keys the document leaves out keep
  // that character's values.
  r = roster::newCharacter();
  if (c.contains("raw")) readRaw(r, c["raw"], at(path, "raw"), problems);
  // Without its raw bytes nothing tells which values the record held.
  if (problems.size() != before) return;
  // Without a usable slot, out.slot is not set here; placeCharacters takes 0 to mean that it
  // should find a free one.
  if (c.contains("slot")) {
    int64_t slot = 0;
    if (readInteger(c["slot"], at(path, "slot"), problems, slot)) {
      if (slot < 1 || slot > roster::rosterCapacity)
        fail(problems, at(path, "slot"),
             std::to_string(slot) + " is out of range " + rangeText(1, roster::rosterCapacity));
      else
        out.slot = int(slot);
    }
  }
  if (c.contains("name")) readName(r, c["name"], at(path, "name"), problems);
  if (c.contains("race"))
    readTableEntry(r, c["race"], at(path, "race"), offset::race, roster::raceNames, "race",
                   problems);
  if (c.contains("class"))
    readTableEntry(r, c["class"], at(path, "class"), offset::charClass, roster::classNames, "class",
                   problems);
  for (const NumberField& f : numberFields)
    if (c.contains(f.key))
      readNumber(r, c[f.key], at(path, f.key), f.at, f.width, f.least, f.most, problems);
  if (c.contains("abilities")) readAbilities(r, c["abilities"], at(path, "abilities"), problems);
  if (c.contains("spellLevels"))
    readSpellLevels(r, c["spellLevels"], at(path, "spellLevels"), problems);
  if (c.contains("objects")) readObjects(r, c["objects"], at(path, "objects"), problems);
  if (c.contains("exported")) readExported(out, c["exported"], at(path, "exported"), problems);
  // Raw bytes bring the character's own current values, for instance wounded hit points, and
  // raising a maximum must not overwrite those.
  if (!c.contains("raw")) currentsFollowMaximums(r, c);
  // Checked last, since either raw or name can supply the name, and only when nothing else went
  // wrong with this character, so that a refused name is not reported a second time as missing.
  if (problems.size() == before && !r.occupied())
    fail(problems, path, "has no name (a record whose first byte is 0 is an empty slot)");
}

// The three keys are checked independently, so a document wrong in several of them hears about all
// at once.
void readHeader(const Json& doc, Problems& problems) {
  if (!doc.contains("format"))
    fail(problems, "format", std::string("missing (must be \"") + formatName + "\")");
  else if (doc["format"] != formatName)
    fail(problems, "format",
         std::string("must be \"") + formatName + "\", not " + shown(doc["format"]));
  int64_t version = 0;
  if (!doc.contains("version"))
    fail(problems, "version", "missing (must be 1)");
  else if (readInteger(doc["version"], "version", problems, version) && version != formatVersion)
    fail(problems, "version", std::to_string(version) + " is not a version this vantor reads (1)");
  if (!doc.contains("characters"))
    fail(problems, "characters", "missing");
  else if (!doc["characters"].is_array())
    fail(problems, "characters", "must be an array, not " + shown(doc["characters"]));
}

} // namespace

std::string exportDocument() {
  Json doc;
  doc["format"] = formatName;
  doc["version"] = formatVersion;
  // Set as an array explicitly: a roster without occupied slots would otherwise give null, which
  // readHeader refuses.
  doc["characters"] = Json::array();
  // Empty slots are left out and the numbers are not closed up: characters in slots 1 and 3 are
  // exported as 1 and 3, so an import puts them back where they were.
  for (int slot = 1; slot <= roster::roster().recordCount; ++slot)
    if (roster::isOccupied(slot)) doc["characters"].push_back(characterJson(slot));
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool readDocument(std::string_view text, std::vector<ImportedCharacter>& characters,
                  Problems& problems) {
  characters.clear();
  problems.clear();
  // checkSyntax reports mistakes in the text itself. The parser after it runs with exceptions off,
  // and a text it could not read would give a value that is no object and be refused just below.
  if (!checkSyntax(text, problems)) return false;
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_object()) {
    problems.push_back("the document must be an object with \"format\", \"version\" and "
                       "\"characters\", not " +
                       shown(doc));
    return false;
  }
  readObject(doc, "", documentKeys, problems);
  readHeader(doc, problems);
  // The list is fetched with [] on a const document, so going on needs "characters" to be present
  // and an array, which an empty problem list guarantees.
  if (!problems.empty()) return false;
  // From a slot to the index of the character that claimed it first. emplace leaves an existing
  // entry alone, so if characters 0 and 3 both give slot 5, the problem is put at characters[3]
  // and names characters[0].
  std::map<int, std::size_t> slotsGiven;
  const Json& list = doc["characters"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    ImportedCharacter c;
    readCharacter(list[i], at("characters", i), c, problems);
    if (c.slot != 0 && !slotsGiven.emplace(c.slot, i).second)
      fail(problems, at(at("characters", i), "slot"),
           "slot " + std::to_string(c.slot) + " is given by characters[" +
               std::to_string(slotsGiven[c.slot]) + "] already");
    characters.push_back(c);
  }
  if (problems.empty()) return true;
  // The caller gets all the characters or none, never the part that happened to be valid.
  characters.clear();
  return false;
}

// The result is stored in exported documents, so changing the constants, or which bytes go in,
// makes unchanged characters look changed. The product is meant to wrap at 64 bits.
uint64_t fingerprintOf(const CharacterRecord& record) {
  // 64-bit FNV-1a: not a guard against forgery, only a sure sign of any change.
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t b : record.bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

// Expects `problems` to be empty on entry: a problem already in it makes the call fail as well.
bool placeCharacters(const std::vector<ImportedCharacter>& characters, Problems& problems,
                     bool replace, std::vector<int>* placedSlots) {
  if (replace && characters.empty()) {
    fail(problems, "characters",
         "--replace needs one character at least (a roster without any cannot be edited)");
    return false;
  }
  // All placing is done on a copy, which replaces the roster only after each character has found
  // room. A failure leaves the roster as it was.
  roster::Roster placed = roster::roster();
  if (replace) {
    placed.slots = {};
    placed.recordCount = 0;
  }
  // Slots past recordCount may hold leftover bytes that would come to life as the count grows, so
  // those skipped are cleared. From 3 records, slot 6 clears 4 and 5 and makes the count 6; a slot
  // within the count changes nothing here.
  const auto extendTo = [&placed](int slot) {
    for (int s = placed.recordCount + 1; s < slot; ++s) placed.slots[std::size_t(s - 1)] = {};
    placed.recordCount = uint8_t(std::max<int>(placed.recordCount, slot));
  };
  std::vector<int> slots(characters.size());
  // Characters with a slot go first, replacing whoever is there. Otherwise one without a slot
  // might take a place that a later character asks for by number.
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const ImportedCharacter& c = characters[i];
    if (c.slot == 0) continue;
    extendTo(c.slot);
    placed.slots[std::size_t(c.slot - 1)] = c.record;
    slots[i] = c.slot;
  }
  // The search never goes back, since a slot once passed is occupied and stays so. With 1, 2 and 4
  // held, two characters without slots go to 3 and then, past the end, to 5.
  int nextFree = 1;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i].slot != 0) continue;
    while (nextFree <= placed.recordCount && placed.slots[std::size_t(nextFree - 1)].occupied())
      ++nextFree;
    if (nextFree > roster::rosterCapacity) {
      fail(problems, at("characters", i), "no room: a roster holds 100 characters at most");
      // Goes on to the next, so each character without room is named.
      continue;
    }
    extendTo(nextFree);
    placed.slots[std::size_t(nextFree - 1)] = characters[i].record;
    slots[i] = nextFree;
  }
  if (!problems.empty()) return false;
  roster::roster() = placed;
  // One slot for each character, in the document's order and not in slot order.
  if (placedSlots) *placedSlots = std::move(slots);
  return true;
}

namespace {

// In UTF-8, because the exported name it is compared with comes from the document.
std::string nameIn(const CharacterRecord& r) { return vt::utf8FromCp437(r.name()); }

// The pointer leads into `r` and is good only as long as that roster lives unchanged. Slots
// outside 1 to recordCount count as empty.
const CharacterRecord* heldIn(const roster::Roster& r, int slot) {
  if (slot < 1 || slot > r.recordCount || !r.slots[std::size_t(slot - 1)].occupied())
    return nullptr;
  return &r.slots[std::size_t(slot - 1)];
}

// The slot of `r`, other than `except`, that holds the character exported as `c`: its
// record, or else its name; 0 for none.
int foundElsewhere(const roster::Roster& r, const ImportedCharacter& c, int except) {
  // All slots are tried by record before any is tried by name, so the unchanged character is found
  // even if another of the same name stands in an earlier slot.
  for (const bool byName : {false, true})
    for (int slot = 1; slot <= r.recordCount; ++slot) {
      const CharacterRecord* other = heldIn(r, slot);
      if (slot == except || other == nullptr) continue;
      const CharacterRecord& held = *other;
      if (byName ? nameIn(held) == c.exportedName : fingerprintOf(held) == c.exportedFingerprint)
        return slot;
    }
  return 0;
}

} // namespace

// `r` must be the roster as it was before placeCharacters, which has by then overwritten the slots
// in question; importRoster passes the copy it took.
bool checkStillCurrent(const std::vector<ImportedCharacter>& characters, const roster::Roster& r,
                       Problems& problems) {
  const std::size_t before = problems.size();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const ImportedCharacter& c = characters[i];
    // A character without a slot goes to a free one and replaces nobody, and one without an
    // "exported" part gives nothing to compare with.
    if (c.slot == 0 || !c.fromExport) continue;
    const std::string where = at("characters", i);
    const std::string slot = "slot " + std::to_string(c.slot);
    const CharacterRecord* now = heldIn(r, c.slot);
    if (now == nullptr) {
      // Empty where the export found the character: a save has moved it up since.
      const int moved = c.slot == c.exportedSlot ? foundElsewhere(r, c, c.slot) : 0;
      // If the character is found nowhere else, writing it into the empty slot neither replaces
      // anyone nor makes a second copy, so that is no problem.
      if (moved != 0)
        fail(problems, where,
             slot + " is empty now and " + c.exportedName + " is in slot " + std::to_string(moved));
      continue;
    }
    const CharacterRecord& held = *now;
    // Either match will do. The fingerprint says the slot is as it was at the export; equal bytes
    // say it already holds what would be written, as when an edited document is imported twice.
    if (fingerprintOf(held) == c.exportedFingerprint || held.bytes == c.record.bytes) continue;
    const std::string heldName = nameIn(held);
    // Tested first, because a character whose slot was changed in the document never was in this
    // one, and the messages below about what has changed since would mislead.
    if (c.slot != c.exportedSlot)
      fail(problems, where,
           slot + " holds " + heldName + ", whom " + c.exportedName + " (exported from slot " +
               std::to_string(c.exportedSlot) + ") would replace");
    else if (heldName != c.exportedName)
      fail(problems, where,
           slot + " holds " + heldName + " now, not " + c.exportedName +
               " as when the document was exported");
    else
      fail(problems, where,
           slot + " holds a " + heldName + " that has changed since the document was exported");
  }
  return problems.size() == before;
}

namespace {

// "slot 4", "slots 1-3, 5, 7-9".
std::string slotList(const std::vector<int>& slots) {
  // Needs the slots in ascending order and at least one of them; its callers check for none
  // beforehand.
  std::string text = slots.size() == 1 ? "slot " : "slots ";
  for (std::size_t i = 0; i < slots.size();) {
    // i to j is one run of neighbours. For 1, 2, 3, 5 the first round takes i = 0 to j = 2 and
    // writes "1-3", the next starts at 3 and writes "5".
    std::size_t j = i;
    while (j + 1 < slots.size() && slots[j + 1] == slots[j] + 1) ++j;
    if (i > 0) text += ", ";
    text += std::to_string(slots[i]);
    if (j > i) {
      text += '-'; // apart: g++ 12 at -O2 takes "-" + a temporary string for an overlap
      text += std::to_string(slots[j]);
    }
    i = j + 1;
  }
  return text;
}

// "2 new (slots 4-5)"; nothing for no slots.
void addGroup(std::vector<std::string>& parts, const char* what, std::vector<int> slots) {
  if (slots.empty()) return;
  // The slots arrive in the document's order, and slotList finds runs only among sorted ones. They
  // were passed by value, so the caller's list keeps its order.
  std::sort(slots.begin(), slots.end());
  parts.push_back(std::to_string(slots.size()) + " " + what + " (" + slotList(slots) + ")");
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text;
}

} // namespace

// Compares `before`, copied ahead of the placing, with the global roster, which must still hold
// the characters at placedSlots with its gaps open.
std::string importSummary(const std::string& name, bool created, const roster::Roster& before,
                          const std::vector<int>& placedSlots) {
  const roster::Roster& after = roster::roster();
  const auto heldBefore = [&before](int slot) -> const CharacterRecord* {
    if (slot > before.recordCount || !before.slots[std::size_t(slot - 1)].occupied())
      return nullptr;
    return &before.slots[std::size_t(slot - 1)];
  };
  std::vector<int> added, changed, same, removed;
  // One more than the capacity, so that slot numbers from 1 can index it directly; entry 0 stays
  // unused.
  std::vector<bool> written(std::size_t(roster::rosterCapacity) + 1);
  for (const int slot : placedSlots) {
    written[std::size_t(slot)] = true;
    const CharacterRecord* old = heldBefore(slot);
    (old == nullptr                             ? added
     : old->bytes == roster::record(slot).bytes ? same
                                                : changed)
        .push_back(slot);
  }
  // A slot counts as emptied if it was occupied, was not written and is not occupied now. Placing
  // without --replace never clears an occupied slot, so this comes from a replaced roster.
  for (int slot = 1; slot <= before.recordCount; ++slot)
    if (heldBefore(slot) && !written[std::size_t(slot)] && !roster::isOccupied(slot))
      removed.push_back(slot);
  std::string line = "vantor: " + name + (created ? " created" : "") + ": ";
  const std::size_t count = placedSlots.size();
  line += count == 0
              ? "no characters written"
              : std::to_string(count) + (count == 1 ? " character" : " characters") + " written";
  std::vector<std::string> parts;
  addGroup(parts, "new", added);
  addGroup(parts, "changed", changed);
  addGroup(parts, "unchanged", same);
  if (!parts.empty()) line += ": " + joined(parts);
  if (!removed.empty()) {
    line += "; " + std::to_string(removed.size()) + " emptied (" + slotList(removed) + ")";
  }
  // What the save does to the slots: each character after an empty slot moves up.
  int position = 0;
  std::vector<std::string> moves;
  // The run of slots moving up by the same amount; runFrom 0 means that none is open, as slots
  // start at 1.
  int runFrom = 0, runTo = 0, runShift = 0;
  const auto endRun = [&]() {
    if (runFrom == 0) return;
    moves.push_back(
        runFrom == runTo
            ? "slot " + std::to_string(runFrom) + " is now " + std::to_string(runFrom - runShift)
            : "slots " + std::to_string(runFrom) + "-" + std::to_string(runTo) + " are now " +
                  std::to_string(runFrom - runShift) + "-" + std::to_string(runTo - runShift));
    runFrom = 0;
  };
  for (int slot = 1; slot <= after.recordCount; ++slot) {
    if (!roster::isOccupied(slot)) continue;
    // position counts the occupied slots up to this one, so the difference is the number of empty
    // slots before it. With 1, 3, 4 and 7 held the shifts are 0, 1, 1 and 3, told as "slots 3-4
    // are now 2-3, slot 7 is now 4".
    const int shift = slot - ++position;
    if (shift != 0 && runFrom != 0 && shift == runShift && slot == runTo + 1) {
      runTo = slot;
      continue;
    }
    endRun();
    if (shift != 0) runFrom = runTo = slot, runShift = shift;
  }
  // The last run has no later slot to close it, so it is written out here.
  endRun();
  // Only the empty slots before the last character move anybody.
  int last = after.recordCount;
  while (last > 0 && !roster::isOccupied(last)) --last;
  // position is now the number of characters. With 1, 3, 4 and 7 held that is 7 - 4 = 3 gaps:
  // slots 2, 5 and 6.
  const int gaps = last - position;
  if (!moves.empty())
    line += "; " + std::to_string(gaps) + (gaps == 1 ? " empty slot" : " empty slots") +
            " closed up: " + joined(moves);
  return line + '\n';
}

} // namespace cli
