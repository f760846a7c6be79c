// The value-change dialog, the reading of typed numbers and the sheet's seven numeric
// commands. The dialog gives back every cell it covers, the status line included.
#include "sheet/value_dialog.h"

#include <array>
#include <cstddef>

#include "roster/record.h"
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

using Record = roster::CharacterRecord;

// A numeric field through the record's typed accessors: bytes widen without sign, words
// with sign, and a value is stored cut to the field's width.
struct Field {
  int32_t (*read)(const Record&);
  void (*write)(Record&, int32_t);
};

template <auto get, auto set>
constexpr Field field{[](const Record& r) -> int32_t { return (r.*get)(); },
                      [](Record& r, int32_t v) {
                        using Value = decltype((r.*get)());
                        (r.*set)(Value(v));
                      }};

struct NumericCommand {
  char letter;
  Field field;
  const char* label;
  int32_t minimum, maximum;
  // The current value that follows the maximum, or none; a copy also marks the roster.
  const Field* copyTo;
};

const std::array<NumericCommand, 7> numericCommands = {{
    {'L', field<&Record::level, &Record::setLevel>, "level", 1, 99,
     &field<&Record::curLevel, &Record::setCurLevel>},
    {'X', field<&Record::experience, &Record::setExperience>, "experience", 0, 2147483647,
     nullptr},
    {'H', field<&Record::maxHP, &Record::setMaxHP>, "max hit points", 1, 32767,
     &field<&Record::curHP, &Record::setCurHP>},
    {'M', field<&Record::maxSP, &Record::setMaxSP>, "max spell points", 0, 32767,
     &field<&Record::curSP, &Record::setCurSP>},
    {'A', field<&Record::attacks, &Record::setAttacks>, "attacks per round", 1, 255, nullptr},
    {'B', field<&Record::baseAC, &Record::setBaseAC>, "base AC", -32768, 32767, nullptr},
    {'G', field<&Record::gold, &Record::setGold>, "gold", 0, 2147483647, nullptr},
}};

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
  Record& r = roster::currentRecord();
  const int32_t current = command->field.read(r);
  const int32_t value = changeValue(command->label, 21, 9, 2, current, command->minimum,
                                    command->maximum);
  command->field.write(r, value);
  if (command->copyTo) {
    // The current value follows its maximum even when the user kept it.
    command->copyTo->write(r, value);
    roster::markModified(true);
  }
  return true;
}

} // namespace sheet
