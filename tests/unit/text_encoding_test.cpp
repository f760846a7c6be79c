// A document's bytes before JSON: UTF-16 with its byte-order mark (Windows PowerShell's
// redirection) becomes the same text in UTF-8; what cannot be read is named.
#include <gtest/gtest.h>

#include <string>

#include "cli/text_encoding.h"

namespace {

// The UTF-16 code units, little- or big-endian, after the byte-order mark.
std::string utf16(std::u16string_view units, bool little) {
  // The mark takes bytes 0 and 1, so code unit n, counted from 0, starts at byte 2 + 2n; the
  // offsets in the refusal messages below rely on this.
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t u : units) {
    // Shifting and masking give the same halves on any host: 0x2554 splits into low 0x54 and high
    // 0x25, written 54 25 little-endian and 25 54 big-endian.
    const char low = char(u & 0xFF), high = char(u >> 8);
    // The braces build a string of exactly two chars, so the zero half of an ASCII unit is kept.
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(TextEncoding, Utf16WithItsMarkBecomesUtf8) {
  const struct {
    const char* what;
    std::u16string units;
    std::string utf8;
  } cases[] = {
      {"ASCII with CRLF lines", u"{\r\n  \"a\": 1\r\n}\r\n", "{\r\n  \"a\": 1\r\n}\r\n"},
      {"two bytes in UTF-8", u"\"\u00C4\u00F6\"", "\"\xC3\x84\xC3\xB6\""},
      {"three bytes: code page 437's box and smile", u"\u2554\u263A", "\xE2\x95\x94\xE2\x98\xBA"},
      {"a surrogate pair: four bytes", u"\"\U0001F600\"", "\"\xF0\x9F\x98\x80\""},
      {"the mark alone", u"", ""},
  };
  for (const auto& c : cases) {
    for (const bool little : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (little ? ", LE" : ", BE"));
      // documentText rewrites its argument in place, so each byte order starts from a newly built
      // string.
      std::string text = utf16(c.units, little), problem;
      EXPECT_TRUE(cli::documentText(text, problem)) << problem;
      EXPECT_EQ(text, c.utf8);
    }
  }
}

TEST(TextEncoding, WhatIsNoUtf16IsLeftAsItIs) {
  // The explicit length 2 keeps both zero bytes; without it the literal would end at the first one
  // and repeat the empty case.
  for (const std::string& text : {std::string("{\"a\": 1}"), std::string("\xEF\xBB\xBF{}"),
                                 std::string("x"), std::string(), std::string("\0\0", 2)}) {
    std::string read = text, problem;
    EXPECT_TRUE(cli::documentText(read, problem)) << problem;
    EXPECT_EQ(read, text);
  }
}

TEST(TextEncoding, Utf16ThatCannotBeReadIsRefusedByName) {
  const std::string howTo =
      "save it as UTF-8 (in PowerShell: | Out-File -Encoding utf8 roster.json) and import that";
  // Two bytes of mark, four for the braces and the extra x make the 7 bytes that the message
  // reports.
  std::string oddLength = utf16(u"{}", true) + "x";
  const struct {
    const char* what;
    std::string text;
    // Compared whole, so a change of wording in documentText must be made here too. Byte offsets
    // include the mark: after one quote, 0xD83D is at 2 + 2 = 4.
    std::string problem;
  } cases[] = {
      {"no mark, little-endian", std::string("{\0\"\0", 4),
       "the document is UTF-16 without a byte-order mark, which vantor cannot tell from other "
       "text; " + howTo},
      {"no mark, big-endian", std::string("\0{\0\"", 4),
       "the document is UTF-16 without a byte-order mark, which vantor cannot tell from other "
       "text; " + howTo},
      {"half a character at the end", oddLength,
       "the document is UTF-16 LE but ends in half a character (7 bytes); " + howTo},
      {"a high surrogate alone", utf16(u"\"\xD83D\"", true),
       "the document is UTF-16 LE with half of a surrogate pair (0xD83D) at byte 4, which is no "
       "character"},
      {"a low surrogate first", utf16(u"\xDE00\xD83D", false),
       "the document is UTF-16 BE with half of a surrogate pair (0xDE00) at byte 2, which is no "
       "character"},
      {"a high surrogate at the very end", utf16(u"{}\xD83D", true),
       "the document is UTF-16 LE with half of a surrogate pair (0xD83D) at byte 6, which is no "
       "character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text, problem;
    EXPECT_FALSE(cli::documentText(text, problem));
    EXPECT_EQ(problem, c.problem);
    // A refusal must leave the caller's bytes unchanged.
    EXPECT_EQ(text, c.text);
  }
}

} // namespace
