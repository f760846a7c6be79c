// Reading fuzzer bytes as a scenario, and writing scenarios in the same layout.
//
// Layout: 8 header bytes (name choice, name length, object files, extras, roster
// read-only, record count, given records, trailing bytes), the given records (94 bytes
// each; the others are filler characters), the trailing piece, each object file (count
// as 2 bytes, number of given records, the given records), then keys. Data that runs out
// reads as filler, so every input is usable; a big roster or object file costs a few
// bytes, so that most of a short input is keys.
#include "program_input.h"

#include <algorithm>
#include <array>

#include "roster/record.h"

namespace fuzzing {
namespace {

constexpr std::size_t headerSize = 8;
constexpr std::size_t maxKeys = 256;
constexpr int maxRecords = 105;    // a few past the hundred the roster holds
constexpr int maxObjects = 300;    // a few past the 256 the catalogue holds

// Characters that are not printable ASCII but that the program or its line input meets.
constexpr std::array<uint8_t, 33> controlKeys = {
    13, 27, 8, 3, 9, 10, 127, 255, 7, 1, 2, 4, 5, 6, 11, 12, 14,
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31};

// Scan codes: every key the program acts on first, then neighbours it must ignore.
constexpr std::array<uint8_t, 64> scanKeys = {
    59,  60,  61,  62,  63, 64, 65, 66,  67, 68, 93, 71, 72, 73, 75, 77,
    79,  80,  81,  82,  83, 118, 132, 16, 19, 30, 34, 45, 47, 89, 121, 78,
    110, 27,  13,  84,  85, 86, 87, 88,  90, 91, 92, 94, 95, 103, 104, 105,
    113, 115, 116, 117, 119, 49, 50, 17, 18, 31, 32, 33, 35, 36, 37, 38};

class Reader {
public:
  Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  uint8_t next(uint8_t filler = 0) { return pos_ < size_ ? data_[pos_++] : filler; }
  Bytes take(std::size_t n, const Bytes& filler) {
    Bytes out(filler.begin(), filler.begin() + std::ptrdiff_t(n));
    const std::size_t got = std::min(n, size_ - std::min(pos_, size_));
    std::copy(data_ + pos_, data_ + pos_ + got, out.begin());
    pos_ += got;
    return out;
  }

private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Filler records, made once: the same for every input.
std::vector<Bytes> fillers(const std::string& prefix, uint8_t fill, int count, bool flags) {
  std::vector<Bytes> made;
  for (int j = 0; j < count; ++j) {
    Bytes r(roster::recordSize, fill);
    const std::string name = prefix + std::to_string(j);
    std::copy(name.begin(), name.end(), r.begin());
    r[name.size()] = 0;
    if (flags) r[26] = j % 3 == 0 ? 1 : 0;
    made.push_back(std::move(r));
  }
  return made;
}

const Bytes& fillerRecord(int i) {
  static const std::vector<Bytes> made = fillers("Filler ", 0x3C, maxRecords, false);
  return made[std::size_t(i)];
}

const Bytes& objectRecord(int j) {
  static const std::vector<Bytes> made = fillers("Object ", 0x33, maxObjects, true);
  return made[std::size_t(j)];
}

Bytes objectFileBytes(int count, const std::vector<Bytes>& given) {
  Bytes out;
  out.reserve(std::size_t(count) * roster::recordSize);
  for (int j = 0; j < count; ++j) {
    const Bytes& r = j < int(given.size()) ? given[std::size_t(j)] : objectRecord(j);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

std::string rosterName(int choice, int length, std::vector<std::string>& args) {
  switch (choice & 3) {
  case 1: args = {"roster.chr"}; break;
  case 2: args = {std::string(std::size_t(1 + length % 76), 'r') + ".chr"}; break;
  case 3: args = {"ROSTER.CHR", "ignored", "-x"}; break;
  default: args = {}; return "ROSTER.CHR";
  }
  return args[0];
}

void addExtras(int extras, std::vector<ObjectFile>& files) {
  static const std::array<std::vector<ObjectFile>, 4> groups = [] {
    std::array<std::vector<ObjectFile>, 4> g;
    g[0] = {{"RO.ITM", objectFileBytes(3, {}), true, false}};
    g[1] = {{"DIR.ITM", {}, false, true}};
    g[2] = {{"lower.itm", objectFileBytes(2, {}), false, false}};
    for (int k = 1; k <= 22; ++k)
      g[3].push_back({"F" + std::to_string(10 + k) + ".ITM", objectFileBytes(1, {}), false, false});
    return g;
  }();
  for (std::size_t bit = 0; bit < groups.size(); ++bit)
    if (extras & (1 << bit)) files.insert(files.end(), groups[bit].begin(), groups[bit].end());
}

ScriptKey decodeKey(Reader& in, uint8_t b, int& polls, int& repeat) {
  if (b < 0x5F) return {screen::charKey(uint8_t(0x20 + b)), polls};
  if (b < 0x80) return {screen::charKey(controlKeys[b - 0x5F]), polls};
  if (b < 0xC0) return {screen::scanKey(scanKeys[b - 0x80]), polls};
  if (b < 0xE0) {
    repeat = b - 0xC0 + 2;
    return {};
  }
  if (b < 0xF0) {
    const uint8_t c = in.next(1);
    return {screen::charKey(c == 0 ? 1 : c), polls};
  }
  if (b < 0xFF) {
    polls = b - 0xEF;
    return {};
  }
  return {screen::scanKey(in.next()), polls};
}

void decodeKeys(Reader& in, std::vector<ScriptKey>& keys) {
  int polls = 0, repeat = 1;
  while (!in.done() && keys.size() < maxKeys) {
    const ScriptKey k = decodeKey(in, in.next(), polls, repeat);
    if (k.key == screen::KeyPress{}) continue; // a prefix for the next key
    for (int r = 0; r < repeat && keys.size() < maxKeys; ++r) keys.push_back(k);
    polls = 0;
    repeat = 1;
  }
}

} // namespace

Scenario decodeScenario(const uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Scenario s;
  const uint8_t nameChoice = in.next(), nameLength = in.next(), files = in.next();
  const uint8_t extras = in.next(), readOnly = in.next();
  const int records = in.next() % (maxRecords + 1);
  const int given = std::min<int>(in.next(), records);
  const int trailing = in.next() % int(roster::recordSize);
  s.rosterPath = rosterName(nameChoice, nameLength, s.args);
  s.rosterReadOnly = (readOnly & 1) != 0;
  s.roster.reserve(std::size_t(records) * roster::recordSize + std::size_t(trailing));
  for (int i = 0; i < records; ++i) {
    const Bytes r = i < given ? in.take(roster::recordSize, fillerRecord(i)) : fillerRecord(i);
    s.roster.insert(s.roster.end(), r.begin(), r.end());
  }
  const Bytes piece = in.take(std::size_t(trailing), Bytes(roster::recordSize, 0x55));
  s.roster.insert(s.roster.end(), piece.begin(), piece.end());
  for (int f = 0; f < (files & 3); ++f) {
    const int lo = in.next(), hi = in.next();
    const int count = (lo | hi << 8) % (maxObjects + 1);
    const int given = std::min(int(in.next() % 9), count);
    std::vector<Bytes> records;
    for (int j = 0; j < given; ++j) records.push_back(in.take(roster::recordSize, objectRecord(j)));
    s.objects.push_back({std::string(1, char('A' + f)) + ".ITM",
                         objectFileBytes(count, records), false, false});
  }
  addExtras(extras, s.objects);
  decodeKeys(in, s.keys);
  return s;
}

Encoder::Encoder(int name, int nameLength, int objectFiles, int extras, bool rosterReadOnly,
                 int records, int trailing) {
  out_ = {uint8_t(name),    uint8_t(nameLength), uint8_t(objectFiles), uint8_t(extras),
          uint8_t(rosterReadOnly ? 1 : 0), uint8_t(records), 0, uint8_t(trailing)};
  static_assert(headerSize == 8);
}

Encoder& Encoder::record(const Bytes& bytes) {
  ++out_[6]; // one more given record
  return raw(bytes);
}

Encoder& Encoder::raw(const Bytes& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  return *this;
}

Encoder& Encoder::objectFile(int count, const std::vector<Bytes>& given) {
  out_.push_back(uint8_t(count & 0xFF));
  out_.push_back(uint8_t(count >> 8));
  out_.push_back(uint8_t(given.size()));
  for (const Bytes& r : given) raw(r);
  return *this;
}

Encoder& Encoder::ch(char c) {
  const uint8_t u = uint8_t(c);
  if (u >= 0x20 && u < 0x7F) {
    out_.push_back(uint8_t(u - 0x20));
    return *this;
  }
  const auto at = std::find(controlKeys.begin(), controlKeys.end(), u);
  if (at != controlKeys.end()) {
    out_.push_back(uint8_t(0x5F + (at - controlKeys.begin())));
  } else {
    out_.push_back(0xE0);
    out_.push_back(u);
  }
  return *this;
}

Encoder& Encoder::text(const std::string& s) {
  for (char c : s) ch(c);
  return *this;
}

Encoder& Encoder::scan(uint8_t code) {
  const auto at = std::find(scanKeys.begin(), scanKeys.end(), code);
  if (at != scanKeys.end()) {
    out_.push_back(uint8_t(0x80 + (at - scanKeys.begin())));
  } else {
    out_.push_back(0xFF);
    out_.push_back(code);
  }
  return *this;
}

Encoder& Encoder::repeat(int times) {
  out_.push_back(uint8_t(0xC0 + std::clamp(times, 2, 33) - 2));
  return *this;
}

Encoder& Encoder::delayed(int polls) {
  out_.push_back(uint8_t(0xEF + std::clamp(polls, 1, 15)));
  return *this;
}

} // namespace fuzzing
