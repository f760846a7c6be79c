// The number reader of the value-change dialog: any text, checked against a reader
// written separately from the same rules; the decimal text of any value read back; and
// the dialog itself driven by typed keys, whose result must be the kept value or an
// accepted number in range, with the screen given back as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "check.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/window.h"
#include "sheet/value_dialog.h"

namespace {

// Input layout (missing bytes read as 0):
//   0      range choice: below 8 one of the ranges the program uses, else bytes 5..12
//   1..4   current value    5..8 minimum    9..12 maximum    (little-endian)
//   13     box column       14 box row      15 shadow        16 label choice
//   17..20 a value for the decimal round trip
//   21..   text for the reader up to the first byte 10, then the dialog's keys
struct Input {
  const uint8_t* data;
  std::size_t size;
  uint8_t at(std::size_t i) const { return i < size ? data[i] : 0; }
  int32_t s32(std::size_t i) const {
    return int32_t(uint32_t(at(i)) | uint32_t(at(i + 1)) << 8 | uint32_t(at(i + 2)) << 16 |
                   uint32_t(at(i + 3)) << 24);
  }
};
constexpr std::size_t headerSize = 21;

constexpr int32_t maxS32 = std::numeric_limits<int32_t>::max();
constexpr int32_t minS32 = std::numeric_limits<int32_t>::min();

struct Range {
  int32_t minimum, maximum;
};
constexpr Range usedRanges[8] = {{1, 99},   {0, maxS32},      {1, 32767}, {0, 32767},
                                 {1, 255},  {-32768, 32767},  {0, 255},   {0, 8}};
constexpr std::string_view labels[] = {"level",   "experience", "max hit points",
                                       "max spell points", "attacks per round", "base AC",
                                       "gold",    "Strength",   "Constitution",
                                       "Archmage level"};

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
uint32_t hexValue(char c) {
  if (c <= '9') return uint32_t(c - '0');
  return uint32_t((c | 0x20) - 'a' + 10);
}

struct Verdict {
  bool accepted = false;
  int32_t value = 0;
  bool either = false; // both answers are sound
};

// The reading rules, independent of the program's reader. "-$80000000" negates the
// smallest value onto itself, which a reader may take or refuse.
Verdict referenceNumber(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const bool hex = i < t.size() && t[i] == '$';
  if (hex) ++i;
  if (i == t.size()) return {};
  uint64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (hex ? !isHex(c) : !(c >= '0' && c <= '9')) return {};
    magnitude = magnitude * (hex ? 16 : 10) + (hex ? hexValue(c) : uint32_t(c - '0'));
    if (magnitude > (hex ? 0xFFFFFFFFull : uint64_t(maxS32))) return {};
  }
  const uint32_t pattern = uint32_t(magnitude);
  if (hex && negative && pattern == 0x80000000u) return {true, minS32, true};
  return {true, int32_t(negative ? 0u - pattern : pattern), false};
}

void checkReader(std::string_view text) {
  int32_t value = 12345;
  const bool accepted = sheet::parseNumber(text, value);
  const Verdict expected = referenceNumber(text);
  if (expected.either) {
    FUZZ_REQUIRE(!accepted || value == minS32);
    return;
  }
  FUZZ_REQUIRE(accepted == expected.accepted);
  if (accepted) FUZZ_REQUIRE(value == expected.value);
}

void checkDecimal(int32_t value) {
  const std::string text = sheet::numberText(value);
  FUZZ_REQUIRE(text == std::to_string(value));
  int32_t back = 0;
  const bool accepted = sheet::parseNumber(text, back);
  // The smallest value has no decimal form the reader takes: its magnitude is too big.
  FUZZ_REQUIRE(accepted == (value != minS32));
  if (accepted) FUZZ_REQUIRE(back == value);
}

void fillScreen() {
  screen::TextScreen& cells = screen::console().cells;
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = screen::Cell{uint8_t(33 + i % 90), uint8_t(i * 7)};
}

struct ConsoleSnapshot {
  screen::TextScreen cells;
  screen::Rect window;
  int x, y;
  uint8_t attr;
  std::size_t depth;
};

ConsoleSnapshot snapshot() {
  const screen::ConsoleState& c = screen::console();
  return {c.cells, c.currentWindow, c.cursorX, c.cursorY, c.currentAttr, screen::windowDepth()};
}

void checkDialog(const Input& in, std::string_view keys) {
  const Range range = in.at(0) < 8 ? usedRanges[in.at(0)] : Range{in.s32(5), in.s32(9)};
  const int32_t current = in.s32(1);
  const uint8_t column = uint8_t(in.at(13) == 0 ? 1 : in.at(13));
  const uint8_t row = uint8_t(in.at(14) == 0 ? 1 : in.at(14));
  const uint8_t shadow = uint8_t(in.at(15) % 4);
  const std::string_view label = labels[in.at(16) % std::size(labels)];

  testsupport::ScriptedBackend backend;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0)
      backend.ch(keys[i]);
    else if (i + 1 < keys.size())
      backend.scan(uint8_t(keys[++i]));
  }
  backend.esc(); // the line input always ends on Esc, so the dialog must return
  testsupport::resetAll();
  screen::attachBackend(&backend);
  fillScreen();
  screen::console().cursorVisible = false;
  const ConsoleSnapshot before = snapshot();

  int32_t result = 0;
  try {
    result = sheet::changeValue(label, column, row, shadow, current, range.minimum,
                                range.maximum);
  } catch (const testsupport::ScriptExhausted&) {
    FUZZ_REQUIRE(!"the dialog did not end on Esc");
  }
  screen::attachBackend(nullptr);

  const bool changed = result != current;
  if (changed) FUZZ_REQUIRE(result >= range.minimum && result <= range.maximum);
  FUZZ_REQUIRE(roster::roster().modified == changed);

  const ConsoleSnapshot after = snapshot();
  // The only cell the dialog may leave changed is the unsaved-changes marker.
  const int marker = screen::cellIndex(77 - int(roster::shownFileName().size()), 3);
  for (int i = 0; i < screen::cellCount; ++i)
    if (i != marker) FUZZ_REQUIRE(after.cells[std::size_t(i)] == before.cells[std::size_t(i)]);
  // The marker is drawn while the box is open, so a box (or its shadow, as wide as the
  // shadow number) over it takes it away again when it closes; the sheet, which owns that
  // case, draws the marker anew.
  const int boxLeft = std::clamp<int>(column, 1, 44), boxTop = std::clamp<int>(row, 1, 17);
  const int boxRight = boxLeft + 36 + shadow;
  const int markerX = 77 - int(roster::shownFileName().size());
  const bool covered = markerX >= boxLeft && markerX <= boxRight && boxTop <= 3;
  if (changed && !covered) FUZZ_REQUIRE(after.cells[std::size_t(marker)].ch == '*');
  FUZZ_REQUIRE(after.window.left == before.window.left && after.window.top == before.window.top &&
               after.window.right == before.window.right &&
               after.window.bottom == before.window.bottom);
  FUZZ_REQUIRE(after.x == before.x && after.y == before.y && after.attr == before.attr);
  FUZZ_REQUIRE(after.depth == before.depth);
  FUZZ_REQUIRE(!screen::console().cursorVisible);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Input in{data, size};
  const std::string_view rest =
      size > headerSize ? std::string_view(reinterpret_cast<const char*>(data) + headerSize,
                                           size - headerSize)
                        : std::string_view();
  const std::size_t cut = rest.find('\n');
  const std::string_view text = rest.substr(0, cut);
  const std::string_view keys =
      cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  checkReader(text);
  checkDecimal(in.s32(17));
  checkDecimal(in.s32(1));
  checkDialog(in, keys);
  return 0;
}
