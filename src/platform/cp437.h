// Code page 437 as the terminal shows it: the Unicode character of every code. Pure
// tables; no terminal here.
#pragma once

#include <cstdint>

namespace platform {

// The glyph of a code: 0 is a blank, 1-31 and 127 the graphic glyphs the Linux console
// shows, 32-126 ASCII, 128-255 IBM437.
char32_t cp437ToUnicode(uint8_t code);

} // namespace platform
