// The value-change dialog, the reading of typed numbers and the sheet's seven numeric
// commands. The dialog gives back every cell it covers, the status line included.
#include "sheet/value_dialog.h"

#include <array>
#include <cstddef>

#include "roster/roster.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace sheet {
namespace {

constexpr uint8_t maxInput = 11;
constexpr int boxWidth = 37, boxHeight = 9;
// The box always ends inside the screen, shadow aside.
constexpr uint8_t lastColumn = screen::screenWidth - boxWidth + 1,
                  lastRow = screen::screenHeight - boxHeight + 1;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Digits from `at` to the end in the given base. Decimal magnitudes stop at the largest
// signed value; hexadecimal ones at 32 bits. Leading zeros never count against either.
bool readMagnitude(std::string_view text, std::size_t at, int base, uint64_t& magnitude) {
  const uint64_t limit = base == 10 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  if (at >= text.size()) return false;
  magnitude = 0;
  for (; at < text.size(); ++at) {
    const int d = hexDigit(text[at]);
    if (d < 0 || d >= base) return false;
    magnitude = magnitude * uint64_t(base) + uint64_t(d);
    if (magnitude > limit) return false;
  }
  return true;
}

void drawBody(std::string_view label, int32_t current, int32_t minimum, int32_t maximum) {
  screen::writeLine();
  screen::writeLine("Current " + std::string(label) + " is " + numberText(current) + ".");
  screen::writeLine();
  screen::writeLine("Range is " + numberText(minimum) + ".." + numberText(maximum) + ".");
  screen::writeLine();
  screen::writeText("Enter new amount: ");
}

// Asks until the text is Esc, empty, or a number in range. Sets `typed` only for a number.
bool readValue(int32_t minimum, int32_t maximum, int32_t& typed) {
  const uint8_t inputColumn = screen::cursorColumn();
  for (;;) {
    screen::moveCursor(inputColumn, screen::cursorRow());
    std::string text;
    screen::readLine(text, "", maxInput);
    if (text.size() > maxInput) text.resize(maxInput);
    if (text.empty() || text == screen::escapeResult) return false;
    int32_t value = 0;
    if (parseNumber(text, value) && value >= minimum && value <= maximum) {
      typed = value;
      return true;
    }
  }
}

// How a numeric field sits in the record.
enum class Width { byte, word, dword };

struct NumericCommand {
  char letter;
  std::size_t field;
  Width width;
  const char* label;
  int32_t minimum, maximum;
  // The current value that follows the maximum, or none; a copy also marks the roster.
  std::size_t copyTo;
};

constexpr std::size_t noCopy = 0xFFFF;

namespace at = roster::offset;
const std::array<NumericCommand, 7> numericCommands = {{
    {'L', at::level, Width::byte, "level", 1, 99, at::curLevel},
    {'X', at::experience, Width::dword, "experience", 0, 2147483647, noCopy},
    {'H', at::maxHP, Width::word, "max hit points", 1, 32767, at::curHP},
    {'M', at::maxSP, Width::word, "max spell points", 0, 32767, at::curSP},
    {'A', at::attacks, Width::byte, "attacks per round", 1, 255, noCopy},
    {'B', at::baseAC, Width::word, "base AC", -32768, 32767, noCopy},
    {'G', at::gold, Width::dword, "gold", 0, 2147483647, noCopy},
}};

// Bytes widen without sign, words with sign.
int32_t readField(const roster::CharacterRecord& r, std::size_t field, Width width) {
  switch (width) {
  case Width::byte: return r.u8(field);
  case Width::word: return r.s16(field);
  case Width::dword: return r.s32(field);
  }
  return 0;
}

void storeField(roster::CharacterRecord& r, std::size_t field, Width width, int32_t value) {
  switch (width) {
  case Width::byte: r.setU8(field, uint8_t(value)); break;
  case Width::word: r.setU16(field, uint16_t(value)); break;
  case Width::dword: r.setS32(field, value); break;
  }
}

const NumericCommand* findCommand(char letter) {
  for (const NumericCommand& c : numericCommands)
    if (c.letter == char(screen::upperKey(uint8_t(letter)))) return &c;
  return nullptr;
}

} // namespace

int32_t changeValue(std::string_view label, uint8_t column, uint8_t row, uint8_t shadow,
                    int32_t current, int32_t minimum, int32_t maximum) {
  screen::pushWindow(1, screen::screenHeight, screen::screenWidth, screen::screenHeight);
  // A corner off the screen would leave the box unframed on whatever window is current.
  column = column > lastColumn ? lastColumn : column < 1 ? 1 : column;
  row = row > lastRow ? lastRow : row < 1 ? 1 : row;
  screen::openDialog(column, row, column + boxWidth - 1, row + boxHeight - 1,
                     "CHANGE " + screen::upperText(label), shadow);
  screen::showStatus(" Enter new " + std::string(label) + " or press ~Esc~ to leave it at " +
                     numberText(current));
  screen::showCursor();
  drawBody(label, current, minimum, maximum);
  int32_t result = current;
  int32_t typed = 0;
  if (readValue(minimum, maximum, typed)) {
    if (typed != current) roster::markModified(true);
    result = typed;
  }
  screen::popWindow();
  screen::popWindow();
  screen::hideCursor();
  return result;
}

std::string numberText(int32_t value) { return std::to_string(value); }

bool parseNumber(std::string_view text, int32_t& value) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const bool hex = at < text.size() && text[at] == '$';
  if (hex) ++at;
  uint64_t magnitude = 0;
  if (!readMagnitude(text, at, hex ? 16 : 10, magnitude)) return false;
  // A hexadecimal pattern is a two's-complement value; negation wraps as 32-bit does.
  uint32_t bits = uint32_t(magnitude);
  if (negative) bits = 0u - bits;
  value = int32_t(bits);
  return true;
}

bool runNumericCommand(char letter) {
  const NumericCommand* command = findCommand(letter);
  if (!command || !roster::hasCurrentRecord()) return false;
  roster::CharacterRecord& r = roster::currentRecord();
  const int32_t current = readField(r, command->field, command->width);
  const int32_t value = changeValue(command->label, 21, 9, 2, current, command->minimum,
                                    command->maximum);
  storeField(r, command->field, command->width, value);
  if (command->copyTo != noCopy) {
    // The current value follows its maximum even when the user kept it.
    storeField(r, command->copyTo, command->width, value);
    roster::markModified(true);
  }
  return true;
}

} // namespace sheet
