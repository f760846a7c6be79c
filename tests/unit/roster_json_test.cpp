// The roster as a JSON document: what the export writes for a record, which bytes each
// change of an imported document makes or which problem it reports, names in code page
// 437 both ways, and where characters without a slot go.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/roster_json.h"
#include "roster/roster.h"
#include "sample_data.h"

using Json = nlohmann::ordered_json;
using roster::CharacterRecord;
using samples::CharacterBuilder;

namespace {

// Loads the records into the one roster that all tests share. records[i] lands in slots[i], which
// the document and the slot functions call slot i + 1. The count covers empty records too, so a
// list with gaps keeps them. The list must not be longer than the 100 slots a roster holds.
void setRoster(const std::vector<CharacterRecord>& records) {
  roster::resetRoster();
  for (std::size_t i = 0; i < records.size(); ++i) roster::roster().slots[i] = records[i];
  roster::roster().recordCount = uint8_t(records.size());
}

// Lowercase with two digits a byte, the same spelling the export gives "raw", so the two strings
// can be compared directly. A record of 94 bytes becomes 188 digits.
std::string hexOf(const CharacterRecord& r) {
  std::string hex;
  // Two digits and the terminating zero that snprintf writes.
  char two[3];
  for (uint8_t b : r.bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// Pads with leading zeros to 16 digits, because the import refuses a fingerprint of any other
// length. The cast is there because uint64_t need not be unsigned long long, which is what %llx
// expects.
std::string fingerprintText(uint64_t f) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(f));
  return text;
}

// A character whose fields are all unlike each other and unlike what a dialog would write.
CharacterRecord oddCharacter() {
  // Several values lie outside what the import accepts as a change: level 200 against 1 to 99,
  // attacks 0 against 1 to 255, a spell level of 9 against 0 to 8. That lets the import tests show
  // that a held value survives when nobody changed it. Words are chosen so their bytes differ:
  // condition 513 is 0x0201, stored as 01 02, so swapped bytes would show. Gold 70000 is 0x11170
  // and needs a third byte.
  return CharacterBuilder("Aldric")
      .race(4).charClass(10).condition(513).level(200).curLevel(7).experience(-5)
      .gold(70000).hitPoints(-3, 0).spellPoints(12, -40).attacks(0).baseAC(-300)
      .ability(1, 3, 18).ability(2, 4, 19).ability(3, 5, 20).ability(4, 6, 21).ability(5, 7, 22)
      .spellLevel(1, 1).spellLevel(2, 2).spellLevel(3, 3).spellLevel(4, 4).spellLevel(5, 9)
      .slot(1, 2, 0, 0).slot(2, 11, 0x80, 255).slot(8, 250, 0x20, 7)
      .build();
}

TEST(RosterExport, EveryFieldAsTheRecordHoldsItInTheDocumentsOrder) {
  // Race 9 and class 13 lie just outside the name tables, which end at 6 and 12, so the export has
  // no name to write for them.
  CharacterRecord noZero = CharacterBuilder("x").race(9).charClass(13).build();
  // Fills the whole name field, bytes 0 to 15, and so overwrites the zero that ended "x". A reader
  // that searched for a zero without a limit would run on into the condition bytes.
  for (int k = 0; k < 16; ++k) noZero.bytes[std::size_t(k)] = uint8_t('A' + k);
  setRoster({samples::emptyRecord(), oddCharacter(), noZero, CharacterBuilder("Past").build()});
  // setRoster counted four records. Lowering the count leaves "Past" in its slot but outside the
  // roster, so the export must go by the count and not by what the slots hold.
  roster::roster().recordCount = 3;
  const std::string text = cli::exportDocument();
  const std::string start = "{\n  \"format\": \"vantor-roster\",\n  \"version\": 1,\n"
                            "  \"characters\": [\n    {\n      \"slot\": 2,\n";
  // The text itself is compared here because parsing would hide the indentation and the line
  // breaks. The first character written is slot 2, as slot 1 is empty but still keeps its number.
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_EQ(text.back(), '\n');
  const Json doc = Json::parse(text);
  ASSERT_EQ(doc["characters"].size(), 2u); // slot 1 is empty, slot 4 past the count
  const Json& c = doc["characters"][0];
  std::vector<std::string> keys;
  for (const auto& item : c.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "slot", "name", "race", "class", "condition", "level", "currentLevel",
                      "experience", "gold", "maxHP", "currentHP", "maxSP", "currentSP",
                      "attacks", "baseAC", "abilities", "spellLevels", "objects", "raw",
                      "exported"}));
  // ordered_json compares objects in key order, so the nested objects are pinned in their order as
  // well, such as "max" before "current". The five object slots that oddCharacter() leaves alone
  // carry the builder's flags of 64.
  const Json expected = {
      {"slot", 2}, {"name", "Aldric"}, {"race", "Half-elf"}, {"class", "Archmage"},
      {"condition", 513}, {"level", 200}, {"currentLevel", 7}, {"experience", -5},
      {"gold", 70000}, {"maxHP", 0}, {"currentHP", -3}, {"maxSP", -40}, {"currentSP", 12},
      {"attacks", 0}, {"baseAC", -300},
      {"abilities", {{"strength", {{"max", 18}, {"current", 3}}},
                     {"iq", {{"max", 19}, {"current", 4}}},
                     {"dexterity", {{"max", 20}, {"current", 5}}},
                     {"constitution", {{"max", 21}, {"current", 6}}},
                     {"luck", {{"max", 22}, {"current", 7}}}}},
      {"spellLevels", {{"sorcerer", 1}, {"conjurer", 2}, {"magician", 3}, {"wizard", 4},
                       {"archmage", 9}}},
      {"objects", {{{"item", 2}, {"flags", 0}, {"extra", 0}},
                   {{"item", 11}, {"flags", 128}, {"extra", 255}},
                   {{"item", 0}, {"flags", 64}, {"extra", 0}},
                   {{"item", 0}, {"flags", 64}, {"extra", 0}},
                   {{"item", 0}, {"flags", 64}, {"extra", 0}},
                   {{"item", 0}, {"flags", 64}, {"extra", 0}},
                   {{"item", 0}, {"flags", 64}, {"extra", 0}},
                   {{"item", 250}, {"flags", 32}, {"extra", 7}}}},
      {"raw", hexOf(oddCharacter())},
      {"exported", {{"slot", 2}, {"name", "Aldric"},
                    {"fingerprint", fingerprintText(cli::fingerprintOf(oddCharacter()))}}}};
  EXPECT_EQ(c, expected) << c.dump(2);
  // No zero byte: all 16 bytes are the name; tables without the byte give its number.
  EXPECT_EQ(doc["characters"][1]["name"], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(doc["characters"][1]["race"], 9);
  EXPECT_EQ(doc["characters"][1]["class"], 13);
}

// The fingerprint tells a record from itself after any change of any byte, even one that
// puts back the sum of the bytes.
TEST(RosterExport, TheFingerprintChangesWithEveryByte) {
  // Flips the lowest bit of one byte at a time, always starting from the base record. The set
  // already holds the base fingerprint, so insert() reports false if a changed record matches the
  // base or any earlier change.
  const CharacterRecord base = oddCharacter();
  std::set<uint64_t> seen = {cli::fingerprintOf(base)};
  for (std::size_t at = 0; at < roster::recordSize; ++at) {
    CharacterRecord changed = base;
    changed.bytes[at] ^= 1;
    EXPECT_TRUE(seen.insert(cli::fingerprintOf(changed)).second) << "byte " << at;
  }
  // Swapping the 'A' and the 'l' of "Aldric" keeps every byte value and the sum, so only a
  // fingerprint that depends on position can tell the two records apart.
  CharacterRecord swapped = base;
  std::swap(swapped.bytes[0], swapped.bytes[1]);
  EXPECT_NE(cli::fingerprintOf(swapped), cli::fingerprintOf(base));
  // A small fingerprint must still come out with all its leading zeros.
  CharacterRecord zeros;
  zeros.bytes.fill(0);
  EXPECT_EQ(fingerprintText(cli::fingerprintOf(zeros)).size(), 16u);
}

TEST(RosterExport, AnEmptyRosterIsAnEmptyList) {
  // The roster has a count of 1 here, yet the one record is empty, so the list must be empty too.
  setRoster({samples::emptyRecord()});
  EXPECT_EQ(cli::exportDocument(),
            "{\n  \"format\": \"vantor-roster\",\n  \"version\": 1,\n  \"characters\": []\n}\n");
}

// The document of oddCharacter() in slot 1, changed by `edit`, read back.
struct Imported {
  bool ok = false;
  Json document;
  std::vector<cli::ImportedCharacter> characters;
  std::vector<std::string> problems;
};

// Makes the full round trip: export, parse, edit, write as text again, import. readDocument()
// therefore always sees text, as it would from a file. The edited document is kept so the caller
// can tell which optional keys the edit left in. The edit may replace the whole document, even by
// an array.
Imported importEdited(const std::function<void(Json&)>& edit) {
  setRoster({oddCharacter()});
  Json doc = Json::parse(cli::exportDocument());
  edit(doc);
  Imported got;
  got.document = doc;
  got.ok = cli::readDocument(doc.dump(1), got.characters, got.problems);
  return got;
}

// Returns a reference into the document, so an assignment changes it in place. On a key that is
// not there yet, operator[] adds it, which is how the cases with unknown keys put theirs in.
Json& first(Json& doc) { return doc["characters"][0]; }

using Changes = std::map<std::size_t, uint8_t>; // offset -> the byte it now holds

// A case is either accepted, with `changes` giving the bytes that differ from oddCharacter(), or
// refused, with `problems` giving the full list of reports. With problems present, `changes` is
// not looked at.
struct ImportCase {
  const char* what;
  std::function<void(Json&)> edit;
  Changes changes;
  std::vector<std::string> problems; // when not empty, the document is refused
};

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Runs each case from a fresh roster, so no case depends on the one before. SCOPED_TRACE puts the
// name of the case into each failure message, which would otherwise point only at these shared
// lines.
void runImportCases(const std::vector<ImportCase>& cases) {
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported got = importEdited(c.edit);
    EXPECT_EQ(joined(got.problems), joined(c.problems));
    EXPECT_EQ(got.ok, c.problems.empty());
    // A refused document must hand over no characters at all, even when just one field of one
    // character was wrong.
    if (!c.problems.empty()) {
      EXPECT_TRUE(got.characters.empty());
      continue;
    }
    // ASSERT leaves this helper at once, which protects the characters[0] below but also skips the
    // remaining cases.
    ASSERT_EQ(got.characters.size(), 1u);
    CharacterRecord expected = oddCharacter();
    // Compares the complete record and not just the listed offsets, so a stray write to any other
    // byte fails the case too.
    for (const auto& [at, byte] : c.changes) expected.bytes[at] = byte;
    EXPECT_EQ(hexOf(got.characters[0].record), hexOf(expected));
    // importEdited() exports from slot 1. A document without "slot" gives 0, which
    // placeCharacters() later takes as "any free slot".
    EXPECT_EQ(got.characters[0].slot, got.document["characters"][0].contains("slot") ? 1 : 0);
    // Which character the export took it from, when the document still says so.
    const cli::ImportedCharacter& read = got.characters[0];
    EXPECT_EQ(read.fromExport, got.document["characters"][0].contains("exported"));
    if (!read.fromExport) continue;
    EXPECT_EQ(read.exportedSlot, 1);
    EXPECT_EQ(read.exportedName, "Aldric");
    // The fingerprint is that of the record at export time, read from "exported". It stays the
    // same after the edit, although the imported record's own bytes may have changed.
    EXPECT_EQ(read.exportedFingerprint, cli::fingerprintOf(oddCharacter()));
  }
}

// "raw" is the base record and a field is written over it only where its value differs, so level
// 200 passes untouched although 200 could not be set. Numbers are stored low byte first: gold 5000
// is 0x1388, giving 0x88 at 68 and 0x13 at 69. Byte 70 falls from 1 to 0, and byte 71 was 0
// already, so it is not listed.
TEST(RosterImport, ChangedFieldsWriteTheirBytesAndNothingElse) {
  runImportCases({
      {"as exported: every odd value stays", [](Json&) {}, {}, {}},
      {"only raw", [](Json& d) { first(d) = {{"raw", first(d)["raw"]}}; }, {}, {}},
      {"gold", [](Json& d) { first(d)["gold"] = 5000; }, {{68, 0x88}, {69, 0x13}, {70, 0}}, {}},
      {"largest experience", [](Json& d) { first(d)["experience"] = 2147483647; },
       {{64, 0xFF}, {65, 0xFF}, {66, 0xFF}, {67, 0x7F}}, {}},
      {"level, not the current level", [](Json& d) { first(d)["level"] = 99; }, {{73, 99}}, {}},
      {"max HP, not the current", [](Json& d) { first(d)["maxHP"] = 32767; },
       {{32, 0xFF}, {33, 0x7F}}, {}},
      {"max SP may be 0", [](Json& d) { first(d)["maxSP"] = 0; }, {{38, 0}, {39, 0}}, {}},
      {"attacks", [](Json& d) { first(d)["attacks"] = 255; }, {{83, 255}}, {}},
      {"base AC", [](Json& d) { first(d)["baseAC"] = -32768; }, {{30, 0}, {31, 0x80}}, {}},
      {"condition takes any word", [](Json& d) { first(d)["condition"] = 65535; },
       {{16, 0xFF}, {17, 0xFF}}, {}},
      {"current values take any", [](Json& d) {
         // Unlike the maximums, these accept negative numbers and zero. -32768 is 0x8000, stored
         // as 00 80 at 34, and 32767 is 0x7FFF, stored as FF 7F at 36.
         first(d)["currentHP"] = -32768;
         first(d)["currentSP"] = 32767;
         first(d)["currentLevel"] = 0;
       }, {{34, 0}, {35, 0x80}, {36, 0xFF}, {37, 0x7F}, {72, 0}}, {}},
      {"race by name in any case", [](Json& d) { first(d)["race"] = "gNOME"; }, {{18, 6}}, {}},
      {"race by number", [](Json& d) { first(d)["race"] = 0; }, {{18, 0}}, {}},
      {"class by name", [](Json& d) { first(d)["class"] = "Illusion"; }, {{19, 12}}, {}},
      {"abilities", [](Json& d) {
         // The current abilities occupy bytes 20 to 24 and the maximums 25 to 29, so the maximum
         // of iq is byte 26 and the current luck byte 24. Luck is replaced by an object without
         // "max", which must leave its held maximum of 22 alone.
         first(d)["abilities"]["iq"]["max"] = 255;
         first(d)["abilities"]["luck"] = {{"current", 0}};
       }, {{26, 255}, {24, 0}}, {}},
      {"spell levels", [](Json& d) { first(d)["spellLevels"]["wizard"] = 8; }, {{77, 8}}, {}},
      {"objects", [](Json& d) {
         // Item and flags lie in pairs from byte 40, and the eight extra bytes follow from 56.
         // Index 7 therefore has its extra at 56 + 7 = 63, and index 2 has its item at 40 + 2 * 2
         // = 44 and its flags at 45. The new entry leaves out "extra", so that byte stays as it
         // was.
         first(d)["objects"][7]["extra"] = 0;
         first(d)["objects"][2] = {{"item", 9}, {"flags", 0}};
       }, {{63, 0}, {44, 9}, {45, 0}}, {}},
      {"a shorter name keeps the bytes after its zero", [](Json& d) { first(d)["name"] = "Bo"; },
       {{0, 'B'}, {1, 'o'}, {2, 0}}, {}},
      {"a name of 13", [](Json& d) { first(d)["name"] = "Thirteen char"; },
       {{0, 'T'}, {1, 'h'}, {2, 'i'}, {3, 'r'}, {4, 't'}, {5, 'e'}, {6, 'e'}, {7, 'n'},
        {8, ' '}, {9, 'c'}, {10, 'h'}, {11, 'a'}, {12, 'r'}, {13, 0}}, {}},
      {"raw in capitals, then a field over it", [](Json& d) {
         // The digits are copied out first because the assignment below replaces the object that
         // holds them. The new object has no "slot" and no "exported", so this case also covers
         // the import without either.
         std::string raw = first(d)["raw"];
         for (char& ch : raw) ch = char(std::toupper(ch));
         first(d) = {{"raw", raw}, {"gold", 1}};
       }, {{68, 1}, {69, 0}, {70, 0}}, {}},
  });
}

// The ranges apply to a value that differs from the one in "raw". Sorcerer 9 is refused here,
// while the archmage level of 9 in the same document passes because the record already holds it.
// Most cases sit one step outside a limit, so a limit that moves by one shows up.
TEST(RosterImport, ValuesThatWouldChangeTheRecordOutOfRangeAreRefused) {
  // The returned function runs only later, in runImportCases(), so it holds its own copy of the
  // value. The key is kept as a pointer, which is fine for the string literals passed here.
  const auto set = [](const char* key, Json value) {
    return [key, value](Json& d) { first(d)[key] = value; };
  };
  const std::string c = "characters[0].";
  runImportCases({
      {"level 0", set("level", 0), {}, {c + "level: 0 is out of range (1 to 99)"}},
      {"level 100", set("level", 100), {}, {c + "level: 100 is out of range (1 to 99)"}},
      {"negative gold", set("gold", -1), {}, {c + "gold: -1 is out of range (0 to 2147483647)"}},
      {"experience past 32 bits", set("experience", 2147483648LL), {},
       {c + "experience: 2147483648 is out of range (0 to 2147483647)"}},
      {"max HP past 16 bits", set("maxHP", 32768), {},
       {c + "maxHP: 32768 is out of range (1 to 32767)"}},
      {"max SP below 0", set("maxSP", -1), {}, {c + "maxSP: -1 is out of range (0 to 32767)"}},
      {"attacks 256", set("attacks", 256), {}, {c + "attacks: 256 is out of range (1 to 255)"}},
      {"base AC past 16 bits", set("baseAC", 32768), {},
       {c + "baseAC: 32768 is out of range (-32768 to 32767)"}},
      {"condition past a word", set("condition", 65536), {},
       {c + "condition: 65536 is out of range (0 to 65535)"}},
      {"race past the table", set("race", 7), {}, {c + "race: 7 is out of range (0 to 6)"}},
      {"class past the table", set("class", 13), {}, {c + "class: 13 is out of range (0 to 12)"}},
      {"a race with no such name", set("race", "Orc"), {},
       {c + "race: \"Orc\" is not a race (Human, Elf, Dwarf, Hobbit, Half-elf, Half-orc, Gnome)"}},
      {"an ability past a byte", [](Json& d) { first(d)["abilities"]["iq"]["current"] = 256; }, {},
       {c + "abilities.iq.current: 256 is out of range (0 to 255)"}},
      {"a spell level of 9 that was not held",
       [](Json& d) { first(d)["spellLevels"]["sorcerer"] = 9; }, {},
       {c + "spellLevels.sorcerer: 9 is out of range (0 to 8)"}},
      {"an object byte", [](Json& d) { first(d)["objects"][0]["flags"] = -1; }, {},
       {c + "objects[0].flags: -1 is out of range (0 to 255)"}},
      {"an empty name", set("name", ""), {}, {c + "name: 0 characters is out of range (1 to 13)"}},
      {"a name of 14", set("name", "Fourteen chars"), {},
       {c + "name: 14 characters is out of range (1 to 13)"}},
      {"a name code page 437 cannot hold", set("name", "Zo\u00EB\u20AC"), {},
       {c + "name: \"Zo\u00EB\u20AC\" holds U+20AC, which code page 437 has no character for"}},
      {"a name with a zero", set("name", std::string("A\0B", 3)), {},
       {c + "name: \"A\\u0000B\" holds U+0000, which code page 437 has no character for"}},
      {"a slot past the roster", set("slot", 101), {}, {c + "slot: 101 is out of range (1 to 100)"}},
      {"several at once, each reported", [](Json& d) {
         // Reading goes on after the first bad field, so one import reports all the fields that
         // need changing.
         first(d)["level"] = 0;
         first(d)["gold"] = -2;
       }, {}, {c + "level: 0 is out of range (1 to 99)", c + "gold: -2 is out of range (0 to 2147483647)"}},
  });
}

// Each report starts with the path to the value, in the form characters[0].objects[1].name, and
// quotes the offending value as JSON. A long value is cut: the seven objects are shown as 37
// characters and three dots, 40 in all. Without "raw" there is no base record, so a character then
// needs a name to count as one.
TEST(RosterImport, WrongShapesAndUnknownKeysAreRefused) {
  // No dot at the end, unlike the prefix in the range cases, because here a bracketed key or a
  // colon may follow directly.
  const std::string c = "characters[0]";
  runImportCases({
      {"a number as text", [](Json& d) { first(d)["gold"] = "5000"; }, {},
       {c + ".gold: must be a whole number, not \"5000\""}},
      {"a fraction", [](Json& d) { first(d)["gold"] = 1.5; }, {},
       {c + ".gold: must be a whole number, not 1.5"}},
      {"null", [](Json& d) { first(d)["level"] = nullptr; }, {},
       {c + ".level: must be a whole number, not null"}},
      {"a race as true", [](Json& d) { first(d)["race"] = true; }, {},
       {c + ".race: must be a name or a number, not true"}},
      {"an unknown key", [](Json& d) { first(d)["glod"] = 1; }, {}, {c + ".glod: unknown key"}},
      {"a key that is no plain word is shown as JSON",
       [](Json& d) { first(d)["gold\n: 1"] = 1; }, {}, {c + "[\"gold\\n: 1\"]: unknown key"}},
      {"so at the top", [](Json& d) { d["x y"] = 1; }, {}, {"[\"x y\"]: unknown key"}},
      {"an unknown ability", [](Json& d) { first(d)["abilities"]["charm"] = {{"max", 1}}; }, {},
       {c + ".abilities.charm: unknown key"}},
      {"an unknown part of an object", [](Json& d) { first(d)["objects"][1]["name"] = "x"; }, {},
       {c + ".objects[1].name: unknown key"}},
      {"seven objects", [](Json& d) { first(d)["objects"].erase(7); }, {},
       {c + ".objects: must be an array of the 8 object slots, not [{\"item\":2,\"flags\":0,\"extra\":0},{\"ite..."}},
      {"raw too short", [](Json& d) { first(d)["raw"] = "00ff"; }, {},
       {c + ".raw: must be the record's 94 bytes as 188 hex digits (has 4 characters)"}},
      {"raw not hex", [](Json& d) { first(d)["raw"] = std::string(188, 'g'); }, {},
       {c + ".raw: must be the record's 94 bytes as 188 hex digits (has 188 characters, not all "
            "hex digits)"}},
      {"a character that is no object", [](Json& d) { first(d) = 3; }, {},
       {c + ": must be an object, not 3"}},
      {"no raw and no name: an empty slot", [](Json& d) { first(d) = {{"level", 5}}; }, {},
       {c + ": has no name (a record whose first byte is 0 is an empty slot)"}},
      {"exported that is no object", [](Json& d) { first(d)["exported"] = "Aldric"; }, {},
       {c + ".exported: must be an object, not \"Aldric\""}},
      {"exported without its fingerprint", [](Json& d) { first(d)["exported"].erase("fingerprint"); },
       {}, {c + ".exported.fingerprint: missing"}},
      {"a fingerprint that is no 16 hex digits",
       [](Json& d) { first(d)["exported"]["fingerprint"] = "12345678"; }, {},
       {c + ".exported.fingerprint: must be 16 hex digits, not \"12345678\""}},
      {"an exported slot outside the roster", [](Json& d) { first(d)["exported"]["slot"] = 0; },
       {}, {c + ".exported.slot: 0 is out of range (1 to 100)"}},
      {"an exported name that is no string", [](Json& d) { first(d)["exported"]["name"] = 1; },
       {}, {c + ".exported.name: must be a string, not 1"}},
      {"an unknown part of exported", [](Json& d) { first(d)["exported"]["when"] = 1; }, {},
       {c + ".exported.when: unknown key"}},
      {"the same slot twice", [](Json& d) { d["characters"].push_back(first(d)); }, {},
       {"characters[1].slot: slot 1 is given by characters[0] already"}},
      {"format", [](Json& d) { d["format"] = "other"; }, {},
       {"format: must be \"vantor-roster\", not \"other\""}},
      {"version", [](Json& d) { d["version"] = 2; }, {},
       {"version: 2 is not a version this vantor reads (1)"}},
      {"header missing", [](Json& d) { d = {{"extra", 1}}; }, {},
       {"extra: unknown key", "format: missing (must be \"vantor-roster\")",
        "version: missing (must be 1)", "characters: missing"}},
      {"characters not a list", [](Json& d) { d["characters"] = {{"slot", 1}}; }, {},
       {"characters: must be an array, not {\"slot\":1}"}},
      {"not an object", [](Json& d) { d = Json::array(); }, {},
       {"the document must be an object with \"format\", \"version\" and \"characters\", not []"}},
  });
}

// The place is the line and the column (in bytes, from 1) of the last character read, as
// the JSON library counts them; the words after it are the library's own, so only their
// start is pinned here.
TEST(RosterImport, TextThatIsNotJsonIsPlacedByLineAndColumn) {
  const struct {
    std::string text;
    std::string start; // of the whole report
  } cases[] = {
      {"", "JSON:1:1: syntax error while parsing value - unexpected end of input"},
      {"{\"format\": \"vantor-roster\",\n  \"version\": 1 2}",
       "JSON:2:16: syntax error while parsing object - unexpected number literal"},
      {"{\"a\": 1}\nx", "JSON:2:1: syntax error while parsing value - invalid literal"},
      {"{\"a\": [1,\n\n   ]}", "JSON:3:4: syntax error while parsing value - unexpected ']'"},
      {"{\"name\": \"\xC3\"}", "JSON:1:12: syntax error while parsing value - invalid string: "
                                "ill-formed UTF-8 byte"},
      {"{\"a\": 1, \"b\": [{\"c\": 1, \"c\": 2}], \"a\": 3}",
       "b[0].c: given twice\na: given twice"},
  };
  for (const auto& c : cases) {
    std::vector<cli::ImportedCharacter> characters;
    std::vector<std::string> problems;
    EXPECT_FALSE(cli::readDocument(c.text, characters, problems)) << c.text;
    EXPECT_TRUE(characters.empty()) << c.text;
    std::string got;
    // Joined without a newline at the end, so that a newline past the expected start can only mean
    // a further report. The case with keys given twice expects two reports and therefore has a
    // newline inside its `start`.
    for (const auto& p : problems) got += (got.empty() ? "" : "\n") + p;
    EXPECT_EQ(got.substr(0, c.start.size()), c.start) << c.text;
    EXPECT_EQ(got.find('\n', c.start.size()), std::string::npos) << "one report only: " << got;
  }
}

// Hostile documents: each is refused with one short line that names its place, and a
// deep one in memory that grows with its length (a path kept per level made 100,000
// levels need some 40 GB).
TEST(RosterImport, HostileDocumentsAreRefusedInOneShortLine) {
  // These are 39 bytes, which explains the columns below: 100,000 digits after them end at 39 +
  // 100,000 = 100039, and the NUL byte follows 20 more characters, at 60.
  const std::string head = "{\"format\": \"vantor-roster\", \"version\": ";
  // The document is at level 1, "characters" at 2, its element at 3 and "abilities" at 4, so the
  // thirteenth "a" is level 17 and the first one too deep. The text never closes its braces: the
  // depth must be reported before the reader reaches the end and finds the text incomplete.
  std::string deepObject = head + "1, \"characters\": [{\"abilities\": ";
  for (int i = 0; i < 20; ++i) deepObject += "{\"a\": ";
  const struct {
    const char* what;
    std::string text;
    std::string problem;
  } cases[] = {
      {"arrays 100,000 deep", std::string(100000, '[') + std::string(100000, ']'),
       "[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels"},
      {"objects deeper than the format goes", deepObject,
       "characters[0].abilities.a.a.a.a.a.a.a.a.a.a.a.a.a: nested deeper than 16 levels"},
      {"a NUL byte after the document", head + "1, \"characters\": []}" + std::string(1, '\0') + "x",
       "JSON:1:60: a NUL byte, which JSON text cannot hold"},
      {"a number of 100,000 digits", head + std::string(100000, '9') + "}",
       "JSON:1:100039: number overflow parsing '9999999999999999999999999999999999999...'"},
      {"a whole number beyond every field", head + "123456789012345678901234567890, "
                                                   "\"characters\": []}",
       "version: is a number too large for any field"},
      {"a whole number with an exponent", head + "1e1, \"characters\": []}",
       "version: must be a whole number, written without a fraction or an exponent"},
      {"a key of 100,000 characters", head + "1, \"characters\": [], \"" +
                                          std::string(100000, 'k') + "\": 1}",
       "[\"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\"...]: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<cli::ImportedCharacter> characters;
    std::vector<std::string> problems;
    EXPECT_FALSE(cli::readDocument(c.text, characters, problems));
    // Must be an ASSERT, since problems[0] does not exist in an empty list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], c.problem);
  }
}

// Names beyond ASCII: the export shows each code as its glyph, and the import takes the
// glyph back to the same code, the control-code glyphs and code 127 included.
TEST(RosterNames, Cp437BeyondAsciiBothWays) {
  // `bytes` is the name as the record holds it, one code for each character, and `utf8` is the
  // same name as the document shows it. Code 0x8E, for example, is U+00C4, which takes two bytes
  // in UTF-8, so the two strings differ in length.
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"\x8E\x94\x81", "\u00C4\u00F6\u00FC"},
      {"\x01\x02\x1B\x7F", "\u263A\u263B\u2190\u2302"},
      {"\xE1\xEB\xFB\xFF", "\u00DF\u03B4\u221A\u00A0"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
  };
  for (const auto& c : cases) {
    setRoster({CharacterBuilder(c.bytes).build()});
    Json doc = Json::parse(cli::exportDocument());
    EXPECT_EQ(doc["characters"][0]["name"], c.utf8);
    // The same text into a record that held another name writes these codes.
    setRoster({CharacterBuilder("Other").build()});
    // The document comes from a record named "Other", so its "raw" does not contain the codes
    // already. Importing the name into its own record would pass even if the conversion back from
    // UTF-8 never ran.
    Json other = Json::parse(cli::exportDocument());
    other["characters"][0]["name"] = c.utf8;
    std::vector<cli::ImportedCharacter> characters;
    std::vector<std::string> problems;
    ASSERT_TRUE(cli::readDocument(other.dump(), characters, problems)) << joined(problems);
    EXPECT_EQ(characters[0].record.name(), c.bytes);
    // "Other" is longer than each of these names, so this position held a letter before. The zero
    // shows that the import ended the new name and did not leave the rest of the old one attached.
    EXPECT_EQ(characters[0].record.bytes[c.bytes.size()], 0);
  }
}

// Slots in the roster after placing; "" for an empty one.
std::vector<std::string> slotNames() {
  // Goes up to the record count, so the length of the result also shows how far the roster
  // reaches, with gaps included. Slot numbers here start at 1.
  std::vector<std::string> names;
  for (int s = 1; s <= roster::roster().recordCount; ++s)
    names.push_back(roster::isOccupied(s) ? roster::nameText(s) : "");
  return names;
}

// Slot 0 means that the character asks for no particular place, the same value the import gives
// when "slot" is missing.
cli::ImportedCharacter named(const char* name, int slot = 0) {
  cli::ImportedCharacter c;
  c.slot = slot;
  c.record = CharacterBuilder(name).build();
  return c;
}

// Characters with a slot are placed first wherever they stand in the list, and the others then
// take what is left. In the third case S1 replaces Old in slot 1, N1 and N2 fill slots 2 and 3,
// Keep stays in 4, and N3 is added as slot 5. In the last case N comes first in the list but still
// gets slot 3, because S has claimed the gap at 2.
TEST(RosterPlacing, SlotsReplaceTheRestFillGapsThenFollow) {
  const struct {
    const char* what;
    std::vector<CharacterRecord> before;
    std::vector<cli::ImportedCharacter> characters;
    std::vector<std::string> after;
  } cases[] = {
      {"into nothing", {}, {named("A"), named("B")}, {"A", "B"}},
      {"a slot past the end leaves empty slots", {}, {named("C", 3)}, {"", "", "C"}},
      {"slotted first, then the gaps in order",
       {CharacterBuilder("Old").build(), samples::emptyRecord(), samples::emptyRecord(),
        CharacterBuilder("Keep").build()},
       {named("N1"), named("S1", 1), named("N2"), named("N3")},
       {"S1", "N1", "N2", "Keep", "N3"}},
      {"a gap a slotted character takes is not free",
       {CharacterBuilder("Old").build(), samples::emptyRecord()},
       {named("N"), named("S", 2)}, {"Old", "S", "N"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setRoster(c.before);
    std::vector<std::string> problems;
    EXPECT_TRUE(cli::placeCharacters(c.characters, problems)) << joined(problems);
    EXPECT_EQ(slotNames(), c.after);
  }
}

TEST(RosterPlacing, MoreThanAHundredIsRefusedAndTheRosterKept) {
  std::vector<CharacterRecord> full(99, CharacterBuilder("Old").build());
  // Index 40 is slot 41. Together with slot 100, which lies just past the count of 99, it leaves
  // room for exactly two characters.
  full[40] = samples::emptyRecord();
  setRoster(full);
  const std::vector<std::string> before = slotNames();
  std::vector<std::string> problems;
  // B takes slot 100 and A the gap at 41, so C and D, at positions 2 and 3 of the list, are the
  // ones reported. A and B would fit, but they must not be placed either: the call stores all of
  // the characters or none.
  EXPECT_FALSE(cli::placeCharacters({named("A"), named("B", 100), named("C"), named("D")},
                                    problems));
  EXPECT_EQ(joined(problems), "characters[2]: no room: a roster holds 100 characters at most\n"
                              "characters[3]: no room: a roster holds 100 characters at most\n");
  EXPECT_EQ(slotNames(), before);
  // Two fit: slot 41 and slot 100.
  problems.clear();
  EXPECT_TRUE(cli::placeCharacters({named("A"), named("B")}, problems));
  // A fills the gap without changing the count, and B extends the roster from 99 to 100.
  EXPECT_EQ(roster::roster().recordCount, 100);
  EXPECT_EQ(roster::nameText(41), "A");
  EXPECT_EQ(roster::nameText(100), "B");
}

} // namespace
