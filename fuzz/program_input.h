// The whole-program fuzz target's input: fuzzer bytes read as a command line, a roster
// file, object files and a script of key presses. The encoder writes the same layout,
// so the seed corpus is made from readable journeys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/text_screen.h"

namespace fuzzing {

using Bytes = std::vector<uint8_t>;

struct ScriptKey {
  screen::KeyPress key;
  int polls = 0; // key-waiting polls that see nothing before the key is ready
};

struct ObjectFile {
  std::string name;
  Bytes bytes;
  bool readOnly = false;
  bool directory = false; // an entry whose name matches but that cannot be read
};

struct Scenario {
  std::vector<std::string> args; // the arguments after the program name
  std::string rosterPath = "ROSTER.CHR";
  Bytes roster;
  bool rosterReadOnly = false;
  std::vector<ObjectFile> objects;
  std::vector<ScriptKey> keys;
};

Scenario decodeScenario(const uint8_t* data, std::size_t size);

// Builds inputs in the decoder's layout. Header fields first, then records, then object
// files, then keys.
class Encoder {
public:
  // name: 0 no argument, 1 lower-case "roster.chr", 2 a long lower-case name of
  // 5 + nameLength % 76 characters, 3 "ROSTER.CHR" and two ignored arguments.
  // objectFiles: 0 to 3 readable files; extras: bit 0 a read-only ".ITM", bit 1 a
  // directory named "DIR.ITM", bit 2 "lower.itm", bit 3 twenty-two more small files.
  Encoder(int name, int nameLength, int objectFiles, int extras, bool rosterReadOnly,
          int records, int trailing);
  // One of the records given in full (94 bytes), from the first; the rest of the
  // `records` are filler characters.
  Encoder& record(const Bytes& bytes);
  Encoder& raw(const Bytes& bytes);
  // An object file of `count` records, the first of which are `given` (94 bytes each).
  Encoder& objectFile(int count, const std::vector<Bytes>& given);
  Encoder& ch(char c);
  Encoder& text(const std::string& s);
  Encoder& scan(uint8_t code);
  Encoder& repeat(int times); // the next key, `times` times in all (2..33)
  Encoder& delayed(int polls); // the next key after 1..15 empty polls
  const Bytes& bytes() const { return out_; }

private:
  Bytes out_;
};

} // namespace fuzzing
