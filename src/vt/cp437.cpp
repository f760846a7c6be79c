// The 256-entry code page 437 table with its stand-ins for terminals that cannot show
// Unicode. Nothing outside this file knows a code point of a box or arrow character.
#include "vt/cp437.h"

#include <array>
#include <cwchar>

namespace vt {
namespace {

// One row per code: its place in the table is its code, so the rows carry no code of their own and
// must never be reordered or left out.
struct Glyph {
  char32_t unicode;
  char acs;   // VT100 line-drawing letter, 0 for none
  char ascii; // plain stand-in
};

// clang-format off
constexpr std::array<Glyph, 32> lowGlyphs{{
  {0x0020, 0, ' '}, {0x263A, 0, 'o'}, {0x263B, 0, 'O'}, {0x2665, 0, 'v'},
  {0x2666, '`', '*'}, {0x2663, 0, '*'}, {0x2660, 0, '*'}, {0x2022, '~', 'o'},
  {0x25D8, '0', '#'}, {0x25CB, 0, 'o'}, {0x25D9, '0', '#'}, {0x2642, 0, 'm'},
  {0x2640, 0, 'f'}, {0x266A, 0, 'd'}, {0x266B, 0, 'd'}, {0x263C, 0, '*'},
  {0x25BA, '+', '>'}, {0x25C4, ',', '<'}, {0x2195, 0, '|'}, {0x203C, 0, '!'},
  {0x00B6, 0, 'P'}, {0x00A7, 0, 'S'}, {0x25AC, 0, '_'}, {0x21A8, 0, '|'},
  {0x2191, '-', '^'}, {0x2193, '.', 'v'}, {0x2192, '+', '>'}, {0x2190, ',', '<'},
  {0x221F, 'm', 'L'}, {0x2194, 0, '-'}, {0x25B2, '-', '^'}, {0x25BC, '.', 'v'},
}};

constexpr std::array<Glyph, 128> highGlyphs{{
  // 0x80
  {0x00C7, 0, 'C'}, {0x00FC, 0, 'u'}, {0x00E9, 0, 'e'}, {0x00E2, 0, 'a'},
  {0x00E4, 0, 'a'}, {0x00E0, 0, 'a'}, {0x00E5, 0, 'a'}, {0x00E7, 0, 'c'},
  {0x00EA, 0, 'e'}, {0x00EB, 0, 'e'}, {0x00E8, 0, 'e'}, {0x00EF, 0, 'i'},
  {0x00EE, 0, 'i'}, {0x00EC, 0, 'i'}, {0x00C4, 0, 'A'}, {0x00C5, 0, 'A'},
  // 0x90
  {0x00C9, 0, 'E'}, {0x00E6, 0, 'a'}, {0x00C6, 0, 'A'}, {0x00F4, 0, 'o'},
  {0x00F6, 0, 'o'}, {0x00F2, 0, 'o'}, {0x00FB, 0, 'u'}, {0x00F9, 0, 'u'},
  {0x00FF, 0, 'y'}, {0x00D6, 0, 'O'}, {0x00DC, 0, 'U'}, {0x00A2, 0, 'c'},
  {0x00A3, '}', 'L'}, {0x00A5, 0, 'Y'}, {0x20A7, 0, 'P'}, {0x0192, 0, 'f'},
  // 0xA0
  {0x00E1, 0, 'a'}, {0x00ED, 0, 'i'}, {0x00F3, 0, 'o'}, {0x00FA, 0, 'u'},
  {0x00F1, 0, 'n'}, {0x00D1, 0, 'N'}, {0x00AA, 0, 'a'}, {0x00BA, 0, 'o'},
  {0x00BF, 0, '?'}, {0x2310, 0, '-'}, {0x00AC, 0, '-'}, {0x00BD, 0, '%'},
  {0x00BC, 0, '%'}, {0x00A1, 0, '!'}, {0x00AB, 0, '<'}, {0x00BB, 0, '>'},
  // 0xB0
  {0x2591, 'h', ':'}, {0x2592, 'a', '#'}, {0x2593, 'a', '#'}, {0x2502, 'x', '|'},
  {0x2524, 'u', '+'}, {0x2561, 'u', '+'}, {0x2562, 'u', '+'}, {0x2556, 'k', '+'},
  {0x2555, 'k', '+'}, {0x2563, 'u', '+'}, {0x2551, 'x', '|'}, {0x2557, 'k', '+'},
  {0x255D, 'j', '+'}, {0x255C, 'j', '+'}, {0x255B, 'j', '+'}, {0x2510, 'k', '+'},
  // 0xC0
  {0x2514, 'm', '+'}, {0x2534, 'v', '+'}, {0x252C, 'w', '+'}, {0x251C, 't', '+'},
  {0x2500, 'q', '-'}, {0x253C, 'n', '+'}, {0x255E, 't', '+'}, {0x255F, 't', '+'},
  {0x255A, 'm', '+'}, {0x2554, 'l', '+'}, {0x2569, 'v', '+'}, {0x2566, 'w', '+'},
  {0x2560, 't', '+'}, {0x2550, 'q', '='}, {0x256C, 'n', '+'}, {0x2567, 'v', '+'},
  // 0xD0
  {0x2568, 'v', '+'}, {0x2564, 'w', '+'}, {0x2565, 'w', '+'}, {0x2559, 'm', '+'},
  {0x2558, 'm', '+'}, {0x2552, 'l', '+'}, {0x2553, 'l', '+'}, {0x256B, 'n', '+'},
  {0x256A, 'n', '+'}, {0x2518, 'j', '+'}, {0x250C, 'l', '+'}, {0x2588, '0', '#'},
  {0x2584, '0', '#'}, {0x258C, '0', '#'}, {0x2590, '0', '#'}, {0x2580, '0', '#'},
  // 0xE0
  {0x03B1, 0, 'a'}, {0x00DF, 0, 'B'}, {0x0393, 0, 'G'}, {0x03C0, '{', 'p'},
  {0x03A3, 0, 'S'}, {0x03C3, 0, 's'}, {0x00B5, 0, 'u'}, {0x03C4, 0, 't'},
  {0x03A6, 0, 'F'}, {0x0398, 0, 'O'}, {0x03A9, 0, 'O'}, {0x03B4, 0, 'd'},
  {0x221E, 0, '8'}, {0x03C6, 0, 'f'}, {0x03B5, 0, 'e'}, {0x2229, 0, 'n'},
  // 0xF0
  {0x2261, 0, '='}, {0x00B1, 'g', '+'}, {0x2265, 'z', '>'}, {0x2264, 'y', '<'},
  {0x2320, 0, '('}, {0x2321, 0, ')'}, {0x00F7, 0, '/'}, {0x2248, 0, '~'},
  {0x00B0, 'f', 'o'}, {0x2219, '~', '.'}, {0x00B7, '~', '.'}, {0x221A, 0, 'v'},
  {0x207F, 0, 'n'}, {0x00B2, 0, '2'}, {0x25A0, '~', '#'}, {0x00A0, 0, ' '},
}};
// clang-format on

constexpr Glyph houseGlyph{0x2302, 0, '^'};

// Every uint8_t has a row or a rule here, so no lookup can run past a table. The result is a value
// because the ASCII glyphs are made on the spot. The test for 0x7F has to come before the ASCII
// range, which would otherwise return the control character instead of the house.
Glyph glyph(uint8_t code) {
  if (code < 0x20) return lowGlyphs[code];
  if (code == 0x7F) return houseGlyph;
  if (code < 0x80) return Glyph{code, 0, char(code)};
  return highGlyphs[code - 0x80];
}


constexpr char32_t notUtf8 = 0xFFFD;

// One character from the front of text, which it then drops. Overlong forms, surrogates
// and values past U+10FFFF are refused, so each character has one spelling only.
char32_t takeUtf8(std::string_view& text) {
  // Reads the first byte unasked: text must not be empty.
  const auto lead = uint8_t(text[0]);
  // Length 0 marks a byte that can start no character: 0x80-0xBF only continue one, 0xC0 and 0xC1
  // could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4 : 0;
  if (length == 0 || text.size() < length) return notUtf8;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 94
  // 80 starts as 2, becomes 0x94 and ends as 0x2500.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = uint8_t(text[k]);
    if ((next & 0xC0) != 0x80) return notUtf8;
    c = (c << 6) | (next & 0x3F);
  }
  // The smallest value that needs each length, indexed by length. E0 80 AF decodes to 0x2F, below
  // 0x800, and is refused as overlong.
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return notUtf8;
  // Reached only by an accepted character; every refusal above returns with text as it was.
  text.remove_prefix(length);
  return c;
}

} // namespace

char32_t cp437ToUnicode(uint8_t code) { return glyph(code).unicode; }

bool unicodeToCp437(char32_t c, uint8_t& code) {
  // Starting at 1 makes U+0020 come back as 0x20, not as code 0, which shows the same blank. The
  // counter is an int because a uint8_t would wrap before reaching 256 and the loop would not end.
  // On failure code is left alone.
  for (int i = 1; i < 256; ++i) {
    if (glyph(uint8_t(i)).unicode == c) {
      code = uint8_t(i);
      return true;
    }
  }
  return false;
}

std::string cp437FromLocale(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t c = 0;
    const std::size_t used = std::mbrtowc(&c, text.data(), text.size(), &state);
    if (used == std::size_t(-1) || used == std::size_t(-2)) {
      // Not a character, or the end cut one short: one "?" for the byte, then start again.
      out.push_back('?');
      text.remove_prefix(1);
      state = std::mbstate_t{};
      continue;
    }
    text.remove_prefix(used == 0 ? 1 : used); // 0: an embedded NUL
    uint8_t code = 0;
    const bool control = c < 0x20 || c == 0x7F;
    // The lookup runs before code is read. Codes 1-31 and 127 can still come out, from graphic
    // characters: U+263A becomes code 1.
    out.push_back(!control && unicodeToCp437(char32_t(c), code) ? char(code) : '?');
  }
  return out;
}

// On failure out keeps the codes converted before the refused character; on success refused is not
// written. Empty text succeeds with an empty out. A newline is refused, since code 10 stands for
// U+25D9.
bool cp437FromUtf8(std::string_view utf8, std::string& out, char32_t& refused) {
  out.clear();
  while (!utf8.empty()) {
    const char32_t c = takeUtf8(utf8);
    uint8_t code = 0;
    if (c == notUtf8 || !unicodeToCp437(c, code)) {
      refused = c;
      return false;
    }
    out.push_back(char(code));
  }
  return true;
}

std::string cp437FromUtf8Text(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const char32_t c = takeUtf8(utf8);
    if (c == notUtf8) utf8.remove_prefix(1); // one "?" for the byte, then start again
    uint8_t code = 0;
    const bool control = c < 0x20 || c == 0x7F;
    out.push_back(c != notUtf8 && !control && unicodeToCp437(c, code) ? char(code) : '?');
  }
  return out;
}

char cp437AcsLetter(uint8_t code) { return glyph(code).acs; }

char cp437Ascii(uint8_t code) { return glyph(code).ascii; }

// Does not check c, so the caller must pass a scalar value. The limits are those takeUtf8 tests
// against, so each character gets its shortest form: U+2500 becomes E2 94 80.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

std::string utf8FromCp437(std::string_view text) {
  std::string out;
  // Codes 1-255 survive a trip through here and back through cp437FromUtf8; code 0 is written as a
  // space and returns as 0x20. No glyph in the tables needs more than three bytes.
  for (char c : text) appendUtf8(out, cp437ToUnicode(uint8_t(c)));
  return out;
}

} // namespace vt
