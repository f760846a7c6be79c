// Code page 437 as the terminal shows it: the Unicode character of every code, and the
// stand-ins used when the locale cannot show Unicode. Pure tables; no terminal here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vt {

// The glyph of a code: 0 is a blank, 1-31 and 127 the graphic glyphs the Linux console
// shows, 32-126 ASCII, 128-255 IBM437.
char32_t cp437ToUnicode(uint8_t code);

// The code whose glyph is c, for keys typed as Unicode characters; false when code page
// 437 has no such glyph (or only the blank of code 0).
bool unicodeToCp437(char32_t c, uint8_t& code);

// Text from the system (a file name) in the encoding of the locale's LC_CTYPE, as code
// page 437 codes: each character the code page has becomes its code, every other
// character, control characters and bytes that are no character of the encoding become
// "?".
std::string cp437FromLocale(std::string_view text);

// UTF-8 text as code page 437, each character as the code whose glyph it is above, so that
// text shown as UTF-8 comes back byte for byte. False at the first character that has no
// code (U+0000 included) or at bytes that are not well-formed UTF-8; `refused` is that
// character, or U+FFFD for bad bytes.
bool cp437FromUtf8(std::string_view utf8, std::string& out, char32_t& refused);

// UTF-8 text from the system (a file name where the system speaks UTF-8 whatever the
// locale) as code page 437 codes, as cp437FromLocale gives them: "?" for control
// characters, characters the code page lacks and bytes that are not well-formed UTF-8.
std::string cp437FromUtf8Text(std::string_view utf8);

// Outside a UTF-8 locale: the VT100 alternate-character-set letter for lines, corners,
// tees, shades, blocks and arrows (double lines fall back to single ones), 0 for none.
char cp437AcsLetter(uint8_t code);

// Outside a UTF-8 locale and where no line-drawing letter fits: a plain ASCII stand-in.
char cp437Ascii(uint8_t code);

// The UTF-8 bytes of the character c (a Unicode scalar value: no surrogate, at most
// U+10FFFF), appended to out.
void appendUtf8(std::string& out, char32_t c);

// Code page 437 text as UTF-8, each code shown as its glyph above.
std::string utf8FromCp437(std::string_view text);

} // namespace vt
