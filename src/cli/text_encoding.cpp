// UTF-16 to UTF-8, with the faults named where they stand, so that a user can find them.
#include "cli/text_encoding.h"

#include <cstdint>

#include "vt/cp437.h"

namespace cli {
namespace {

std::string hex4(unsigned unit) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text.push_back(digits[(unit >> shift) & 15]);
  return text;
}

const char* const howToSaveUtf8 =
    "save it as UTF-8 (in PowerShell: | Out-File -Encoding utf8 roster.json) and import that";

} // namespace

bool documentText(std::string& text, std::string& problem) {
  const auto byte = [&text](std::size_t i) { return unsigned(uint8_t(text[i])); };
  const bool little = text.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool big = text.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  if (!little && !big) {
    // JSON text starts with a character below U+0080 (a brace, a blank): in UTF-16 one of
    // its two bytes is 0, which no UTF-8 text has there.
    if (text.size() >= 2 && (byte(0) == 0) != (byte(1) == 0)) {
      problem = std::string("the document is UTF-16 without a byte-order mark, which vantor "
                            "cannot tell from other text; ") +
                howToSaveUtf8;
      return false;
    }
    return true;
  }
  const char* const name = little ? "UTF-16 LE" : "UTF-16 BE";
  if (text.size() % 2 != 0) {
    problem = std::string("the document is ") + name + " but ends in half a character (" +
              std::to_string(text.size()) + " bytes); " + howToSaveUtf8;
    return false;
  }
  const auto unitAt = [&](std::size_t i) {
    return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
  };
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 2; i < text.size(); i += 2) {
    const unsigned unit = unitAt(i);
    char32_t c = unit;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 2 < text.size() && unitAt(i + 2) >= 0xDC00 && unitAt(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
      i += 2;
    } else if (high || low) {
      problem = std::string("the document is ") + name + " with half of a surrogate pair (" +
                hex4(unit) + ") at byte " + std::to_string(i) + ", which is no character";
      return false;
    }
    vt::appendUtf8(out, c);
  }
  text = std::move(out);
  return true;
}

} // namespace cli
