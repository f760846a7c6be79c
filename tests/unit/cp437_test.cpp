// The code page 437 table: the glyphs the screens rely on, the round trip used for typed
// characters, stand-ins for every code outside a UTF-8 locale, and text turned into UTF-8.
#include "vt/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "screen/line_chars.h"

namespace {

TEST(Cp437, GlyphsTheScreensUse) {
  const std::vector<std::pair<int, char32_t>> cases = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x10, U'►'}, {0x11, U'◄'},
      {0x12, U'↕'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'},
      {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'},
      {0x80, U'Ç'}, {0x82, U'é'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'},
      {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'},
      {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xDF, U'▀'}, {0xE1, U'ß'},
      {0xE3, U'π'}, {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, glyph] : cases)
    EXPECT_EQ(uint32_t(vt::cp437ToUnicode(uint8_t(code))), uint32_t(glyph))
        << "code " << code;
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = vt::cp437ToUnicode(uint8_t(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    uint8_t back = 0;
    ASSERT_TRUE(vt::unicodeToCp437(glyph, back)) << "code " << code;
    EXPECT_EQ(back, code);
  }
  uint8_t unused = 0;
  EXPECT_FALSE(vt::unicodeToCp437(U'€', unused));
}

TEST(Cp437, StandInsOutsideUtf8) {
  // Frames, double ones included, become line drawing; never a question mark.
  const std::vector<std::pair<int, char>> letters = {
      {0xC9, 'l'}, {0xDA, 'l'}, {0xCD, 'q'}, {0xBA, 'x'}, {0xBC, 'j'},
      {0xB1, 'a'}, {0xDB, '0'}, {0x18, '-'}, {0x19, '.'}, {'A', 0},
  };
  for (const auto& [code, letter] : letters)
    EXPECT_EQ(vt::cp437AcsLetter(uint8_t(code)), letter) << "code " << code;
  const std::vector<std::pair<int, char>> plain = {{0x82, 'e'}, {0x12, '|'}, {0x00, ' '}};
  for (const auto& [code, c] : plain)
    EXPECT_EQ(vt::cp437Ascii(uint8_t(code)), c) << "code " << code;
  for (int code = 0; code < 256; ++code) {
    const char c = vt::cp437Ascii(uint8_t(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "code " << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, char(code));
    } else if (code != 0xA8) { // 0xA8 is the inverted question mark
      EXPECT_NE(c, '?') << "code " << code;
    }
  }
}

TEST(Cp437, GlyphsAsUtf8) {
  const struct {
    uint8_t code;
    const char* utf8;
  } cases[] = {{'A', "A"},       {' ', " "},       {0x01, "\u263A"}, {0x1B, "\u2190"},
               {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x8E, "\u00C4"},
               {0xB3, "\u2502"}, {0xC9, "\u2554"}, {0xE1, "\u00DF"}, {0xFB, "\u221A"},
               {0xFF, "\u00A0"}};
  for (const auto& c : cases)
    EXPECT_EQ(vt::utf8FromCp437(std::string(1, char(c.code))), c.utf8) << int(c.code);
}

// Names are printed to a terminal (--list): no byte may come out as a control character
// that the terminal would act on, and each code must stay one character wide.
TEST(Cp437, NoCodeBecomesAControlCharacterInUtf8) {
  for (int code = 1; code < 256; ++code) {
    const std::string out = vt::utf8FromCp437(std::string(1, char(code)));
    ASSERT_FALSE(out.empty()) << code;
    const auto lead = uint8_t(out[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    EXPECT_EQ(out.size(), length) << code;
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < out.size(); ++k) {
      EXPECT_EQ(uint8_t(out[k]) & 0xC0, 0x80) << code;
      c = (c << 6) | (uint8_t(out[k]) & 0x3F);
    }
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << code;
  }
}

// The frame and rule pieces the screens draw by name are the shapes their names say.
TEST(Cp437, LinePiecesByName) {
  namespace line = screen::line;
  const std::vector<std::pair<uint8_t, char32_t>> cases = {
      {line::horizontal, U'─'},       {line::vertical, U'│'},         {line::topLeft, U'┌'},
      {line::topRight, U'┐'},         {line::bottomLeft, U'└'},       {line::bottomRight, U'┘'},
      {line::leftTee, U'├'},          {line::rightTee, U'┤'},         {line::topTee, U'┬'},
      {line::bottomTee, U'┴'},        {line::doubleHorizontal, U'═'}, {line::doubleVertical, U'║'},
      {line::doubleTopLeft, U'╔'},    {line::doubleTopRight, U'╗'},   {line::doubleBottomLeft, U'╚'},
      {line::doubleBottomRight, U'╝'},
  };
  for (const auto& [code, glyph] : cases)
    EXPECT_EQ(uint32_t(vt::cp437ToUnicode(code)), uint32_t(glyph)) << "code " << int(code);
}

// LC_CTYPE set for one test and put back after it.
class CtypeLocale {
public:
  explicit CtypeLocale(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  bool ok() const { return ok_; }

private:
  std::string previous_;
  bool ok_ = false;
};

// UTF-8 file names and the codes they show as.
const std::vector<std::pair<std::string, std::string>>& utf8FileNames() {
  static const std::vector<std::pair<std::string, std::string>> cases = {
      {"ROSTER.CHR", "ROSTER.CHR"},
      {"\u00E4\u00F6\u00FC.ITM", "\x84\x94\x81.ITM"},       // äöü: in the code page
      {"\u00C4\u00D6\u00DC\u00DF", "\x8E\x99\x9A\xE1"},   // ÄÖÜß
      {"caf\u00E9/\u00F1", "caf\x82/\xA4"},                 // é and ñ, a path
      {"\u03A9\u00B1\u2591", "\xEA\xF1\xB0"},              // Ω ± ░
      {"\u20AC5", "?5"},                                    // € is not in the code page
      {"\u65E5\u672C.itm", "??.itm"},                      // one "?" per character
      {"a\x01" "b\x7F", "a?b?"},                             // control codes never pass
      {"x\xC3", "x?"},                                      // cut short at the end
      {"\xFF\xFEok", "??ok"},                               // bytes of no character
      {"\xC3(", "?("},                                       // a broken sequence resyncs
      {"", ""},
  };
  return cases;
}

TEST(Cp437, FileNamesFromAUtf8LocaleBecomeTheirCodes) {
  const CtypeLocale locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  for (const auto& [name, shown] : utf8FileNames())
    EXPECT_EQ(vt::cp437FromLocale(name), shown) << name;
}

// Where the system gives names as UTF-8 whatever the locale (Windows' wide names made
// UTF-8): the same codes without a locale.
TEST(Cp437, Utf8FileNamesBecomeTheirCodesWithoutALocale) {
  const CtypeLocale locale("C");
  for (const auto& [name, shown] : utf8FileNames())
    EXPECT_EQ(vt::cp437FromUtf8Text(name), shown) << name;
}

TEST(Cp437, OutsideAUtf8LocaleOnlyAsciiIsKnown) {
  const CtypeLocale locale("C");
  ASSERT_TRUE(locale.ok());
  EXPECT_EQ(vt::cp437FromLocale("\u00E4b.ITM"), "??b.ITM");
  EXPECT_EQ(vt::cp437FromLocale("Plain~1.chr"), "Plain~1.chr");
}

} // namespace
