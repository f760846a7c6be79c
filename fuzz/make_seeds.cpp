// Writes the seed corpus of every fuzz target: one directory per target under the
// directory given, each input a small journey or file made from the sample builders.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/roster_json.h"
#include "program_input.h"
#include "roster/roster.h"
#include "sample_data.h"
#include "screen/text_screen.h"

namespace {

using fuzzing::Bytes;
using fuzzing::Encoder;
using samples::CharacterBuilder;
namespace fs = std::filesystem;
namespace scan = screen::scan;

Bytes recordBytes(const roster::CharacterRecord& r) { return Bytes(r.bytes.begin(), r.bytes.end()); }

std::vector<Bytes> rosterSeeds() {
  const Bytes sample = samples::sampleRoster();
  Bytes gaps = samples::rosterFile({samples::emptyRecord(), CharacterBuilder("Ann").build(),
                                    samples::emptyRecord(), CharacterBuilder("Bo").build()});
  Bytes partial = samples::rosterFile({CharacterBuilder("Cy").build(), CharacterBuilder("Di").build()});
  partial.resize(200, 0x77);
  Bytes full;
  for (int i = 0; i < 102; ++i) {
    const Bytes r = recordBytes(i % 7 == 3 ? samples::emptyRecord()
                                           : CharacterBuilder("N" + std::to_string(i)).build());
    full.insert(full.end(), r.begin(), r.end());
  }
  Bytes noName(16, 'X'); // a name area without a zero byte
  noName.resize(roster::recordSize, 0);
  return {sample, gaps, partial, full, noName, Bytes(93, 'A'), samples::rosterFile({samples::emptyRecord()})};
}

// Object files: a few objects with flags, names of every length, none at all, a
// remainder, more than 256 objects; the first record's bytes 40..63 are the slots the
// inventory editor works on.
std::vector<Bytes> catalogueSeeds() {
  std::vector<Bytes> seeds;
  seeds.push_back(samples::sampleWeapons());
  seeds.push_back(samples::sampleArmour());
  seeds.push_back(samples::objectFile({{"Dagger", 0}, {"Magic Ring", 1}, {"", 128}}));
  Bytes slots = samples::objectFile({{"Sword", 1}, {std::string(30, 'L'), 0}});
  const uint8_t items[8] = {1, 0, 7, 255, 0, 2, 0, 1};
  const uint8_t flags[8] = {0, 64, 128, 32, 64, 160, 64, 1};
  for (int k = 0; k < 8; ++k) {
    slots[std::size_t(40 + 2 * k)] = items[k];
    slots[std::size_t(41 + 2 * k)] = flags[k];
    slots[std::size_t(56 + k)] = uint8_t(k * 40);
  }
  seeds.push_back(slots);
  Bytes noZero(94 * 2 + 12, 'Z'); // no zero byte anywhere and a remainder
  seeds.push_back(noZero);
  seeds.push_back(Bytes(50, 7));
  seeds.push_back({});
  std::vector<samples::ObjectSpec> many;
  for (int i = 0; i < 260; ++i) many.push_back({"Item " + std::to_string(i), uint8_t(i % 2)});
  seeds.push_back(samples::objectFile(many));
  return seeds;
}

// Number inputs: range choice, current, minimum, maximum, box, label, round-trip value,
// then the reader's text, a line break and the dialog's keys.
struct BoxPlace {
  uint8_t column = 21, row = 9, shadow = 2;
};

Bytes numberInput(uint8_t range, int32_t current, const std::string& text, const std::string& keys,
                  int32_t value = 0, BoxPlace box = {}) {
  Bytes b = {range};
  auto s32 = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  };
  s32(current);
  s32(-5);
  s32(500);
  b.insert(b.end(), {box.column, box.row, box.shadow, uint8_t(range)});
  s32(value);
  b.insert(b.end(), text.begin(), text.end());
  b.push_back('\n');
  b.insert(b.end(), keys.begin(), keys.end());
  return b;
}

std::vector<Bytes> numberSeeds() {
  return {numberInput(0, 5, "007", "0\r100\r99\r"),
          numberInput(1, 0, "2147483647", "2147483648\r-2147483648\r2147483647\r", 2147483647),
          numberInput(2, 25, "  42", "$1F\r", -1),
          numberInput(5, 0, "-$1", "-32769\r-32768\r", -32768),
          numberInput(3, 7, "+5", "\r"),
          numberInput(4, 1, "$", "123456789012\b\r"),
          numberInput(7, 3, "$FFFFFFFF", std::string("12") + '\0' + char(scan::home) + "4\r"),
          numberInput(9, 9, "-$80000000", "abc\x1b"),
          numberInput(6, 200, " 4 2", "  42\r", int32_t(0x80000000u)),
          numberInput(0, 0, "$100000000", "\n\a\t5\r"),
          // A changed value under the right edge of a wide shadow: the box takes the
          // marker away with it (no caller of the program places a box so).
          numberInput(0, 5, "1", "7\r", 0, {uint8_t(77 - std::string_view(roster::defaultRosterName).size() - 39), 2, 3})};
}

Bytes character(const std::string& name, int race = 0) {
  return recordBytes(CharacterBuilder(name).race(uint8_t(race)).level(3).curLevel(3)
                         .hitPoints(4, 20).spellPoints(1, 6).condition(2).build());
}

// A roster of three characters and an empty slot, and one object file of twelve objects.
Encoder plain(int files = 1, int extras = 0, int name = 0) {
  Encoder e(name, 20, files, extras, false, 4, 0);
  e.record(character("Ann")).record(recordBytes(samples::emptyRecord()))
      .record(character("Bo", 3)).record(character("Cy", 9));
  for (int f = 0; f < files; ++f) e.objectFile(12, {});
  return e;
}

std::vector<Bytes> programSeeds() {
  std::vector<Bytes> seeds;
  // Title screen, each information screen, quit.
  seeds.push_back(plain().delayed(3).ch(27).scan(scan::shiftF10).delayed(2).ch(' ').scan(scan::altA)
                      .ch(27).scan(scan::altG).ch('x').scan(scan::altX).bytes());
  // Every sheet command with ordinary answers, then save and quit.
  seeds.push_back(plain().ch(27).ch('v').text("NBob\r").text("R").scan(scan::down).ch(13)
                      .text("C").scan(scan::down).ch(13).text("L50\rX1000\rH$1F\rM5\rA3\rB-5\rG99\r")
                      .text("S").ch(13).text("18\r").ch(27).text("P").scan(scan::down).ch(13)
                      .text("7\r").ch(27).scan(scan::pgDn).scan(scan::pgUp).ch(27)
                      .scan(scan::f2).scan(scan::altX).bytes());
  // The inventory with one object file, the list scrolled.
  seeds.push_back(plain().ch(27).ch('V').ch('O').ch(13).repeat(15).scan(scan::down).ch(13)
                      .scan(scan::del).scan(scan::end).scan(scan::home).ch(27).ch(27).ch(27)
                      .ch('q').ch('y').bytes());
  // Several object files to choose from, a read-only one, a directory, 22 more.
  seeds.push_back(plain(3, 15).ch(27).text("VO").scan(scan::down).ch(13).ch(13).ch(27).ch(27)
                      .text("O").ch(27).ch(27).ch(27).ch('Q').ch('n').bytes());
  // No object file: the error box.
  seeds.push_back(plain(0, 2).ch(27).text("vo").ch(' ').ch(27).text("R").scan(scan::altQ).ch(27)
                      .scan(scan::altX).ch('N').bytes());
  // Restore, then the quit question answered by extended keys.
  seeds.push_back(plain().ch(27).ch('r').scan(scan::altX).scan(89).bytes());
  // A long file name and edits with bad input asked again.
  seeds.push_back(plain(1, 0, 2).ch(27).text("vh0\r99999\r\x1bn\r").text("nabcdefghijklmnopq\r")
                      .ch(27).scan(scan::altV).ch(27).scan(scan::altX).ch('Y').bytes());
  // A roster past a hundred records with a trailing piece, and 300 objects.
  Encoder big(3, 0, 1, 0, false, 103, 50);
  for (int i = 0; i < 103; ++i) big.record(character("P" + std::to_string(i)));
  big.raw(Bytes(50, 0x11)).objectFile(300, {});
  seeds.push_back(big.ch(27).ch('V').repeat(33).scan(scan::pgDn).ch('O').ch(13).repeat(33)
                      .scan(scan::pgDn).ch(13).ch(27).ch(27).scan(scan::f2).scan(scan::altX).bytes());
  // The character list: a new character with its race and class, a copy, a delete undone
  // and redone, a letter and Enter; then the list over the sheet, a delete declined, the
  // save.
  seeds.push_back(plain().ch(27).scan(scan::f3).scan(scan::insert).text("Newt\r")
                      .scan(scan::down).ch(13).scan(scan::down).ch(13).scan(scan::f5)
                      .scan(scan::up).scan(scan::del).ch('y').ch(26).ch(25).ch('f').ch(13)
                      .scan(scan::f3).scan(scan::end).scan(scan::del).ch('n').ch(13).ch(27)
                      .scan(scan::f2).scan(scan::altX).bytes());
  // A full roster: Ins and F5 say so; a delete makes room for a copy.
  Encoder full(0, 20, 0, 0, false, 100, 0);
  seeds.push_back(full.ch(27).scan(scan::f3).scan(scan::insert).ch(' ').scan(scan::f5).ch(' ')
                      .scan(scan::del).ch('y').scan(scan::f5).ch(26).ch(26).ch(27)
                      .scan(scan::altX).ch('N').bytes());
  // Refused at start-up: read-only roster, and one with no character.
  seeds.push_back(Encoder(0, 0, 0, 0, true, 1, 0).record(character("Ro")).ch(27).bytes());
  seeds.push_back(Encoder(0, 0, 0, 0, false, 1, 10).record(recordBytes(samples::emptyRecord()))
                      .raw(Bytes(10, 1)).bytes());
  return seeds;
}

// For json_fuzz: the number of records, the records, then a document.
Bytes jsonSeed(const Bytes& roster, const std::string& document) {
  Bytes seed = {uint8_t(roster.size() / roster::recordSize)};
  seed.insert(seed.end(), roster.begin(), roster.end());
  seed.insert(seed.end(), document.begin(), document.end());
  return seed;
}

// The document --export makes of a roster.
std::string exportOf(const Bytes& file) {
  roster::resetRoster();
  roster::Roster& r = roster::roster();
  r.recordCount = uint8_t(file.size() / roster::recordSize);
  for (std::size_t i = 0; i < file.size(); ++i)
    r.slots[i / roster::recordSize].bytes[i % roster::recordSize] = file[i];
  return cli::exportDocument();
}

std::vector<Bytes> jsonSeeds() {
  const Bytes sample = samples::sampleRoster();
  const Bytes two = samples::rosterFile({CharacterBuilder("Ann").build(), samples::emptyRecord()});
  const std::string head = R"({"format": "vantor-roster", "version": 1, "characters": [)";
  std::string edited = exportOf(sample);
  const std::string gold = "\"gold\": 5230";
  edited.replace(edited.find(gold), gold.size(), "\"gold\": 6230");
  // Nesting at the reader's limit and one level past it, where the refusal is made.
  const auto nested = [&head](int levels) {
    return head + R"({"abilities": )" + std::string(std::size_t(levels), '[') +
           std::string(std::size_t(levels), ']') + "}]}";
  };
  return {
      jsonSeed({}, nested(13)),
      jsonSeed({}, nested(14)),
      jsonSeed({}, std::string(2000, '[') + std::string(2000, ']')),
      jsonSeed({}, exportOf(sample)),
      jsonSeed(sample, edited),
      jsonSeed(two, head + R"({"name": "Cid", "race": "Dwarf", "class": 3, "level": 3,
          "abilities": {"iq": {"max": 18}}, "spellLevels": {"wizard": 2},
          "objects": [{}, {}, {"item": 4, "flags": 0}, {}, {}, {}, {}, {"extra": 255}]},
          {"slot": 2, "name": "\u00C6rwen", "maxHP": 9}]})"),
      jsonSeed(two, head + R"({"slot": 1, "level": 0}, {"slot": 1}]})"),
      jsonSeed({}, "{\"format\": \"vantor-roster\",\n \"version\": 1,,"),
  };
}

bool writeSeeds(const fs::path& dir, const std::vector<Bytes>& seeds) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
    if (!out) return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-fuzz-seeds DIR\n";
    return 2;
  }
  const fs::path root = argv[1];
  const bool ok = writeSeeds(root / "roster_fuzz", rosterSeeds()) &&
                  writeSeeds(root / "number_fuzz", numberSeeds()) &&
                  writeSeeds(root / "catalogue_fuzz", catalogueSeeds()) &&
                  writeSeeds(root / "program_fuzz", programSeeds()) &&
                  writeSeeds(root / "json_fuzz", jsonSeeds());
  if (!ok) {
    std::cerr << "make-fuzz-seeds: cannot write into " << root << '\n';
    return 1;
  }
  return 0;
}
