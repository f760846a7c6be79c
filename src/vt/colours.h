// How a PC attribute byte looks on a terminal: colour pair and video attributes for
// 16-colour, 8-colour and monochrome terminals. Pure; the screen encoder turns the result
// into pens.
#pragma once

#include <cstdint>

namespace vt {

enum class ColourMode {
  monochrome, // no colours, or NO_COLOR set: reverse, bold and underline only
  eight,      // 8 colours and 64 pairs: bright foregrounds through bold
  sixteen,    // 16 or more colours and at least 129 pairs
};

// hasColours false or a non-empty noColour forces monochrome.
ColourMode chooseColourMode(bool hasColours, int colours, int pairs, const char* noColour);

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white); 8-15 keep their bright half.
int ansiColour(int pcColour);

struct CellLook {
  int pair = 0; // colour pair, always 0 in monochrome
  bool bold = false;
  bool dim = false;
  bool reverse = false;
  bool underline = false;
  bool blink = false;
  bool operator==(const CellLook&) const = default;
};

CellLook cellLook(uint8_t attr, ColourMode mode);

// The pairs a mode uses: numbers 1..count (sixteen) or 0..count-1 (eight; pair 0 is the
// black-on-black default), each with its ANSI foreground and background.
int pairCount(ColourMode mode);
int firstPair(ColourMode mode);
struct PairColours {
  int fg = 0, bg = 0;
};
PairColours pairColours(int pair, ColourMode mode);

} // namespace vt
