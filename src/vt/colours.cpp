// Attribute bytes to terminal looks. The monochrome rules follow what a monochrome
// display adapter did, stretched so that every dialog, the pick-list bar and the status
// line's highlighted keys stay apart without colour.
#include "vt/colours.h"

namespace vt {

ColourMode chooseColourMode(bool hasColours, int colours, int pairs, const char* noColour) {
  if (noColour && *noColour) return ColourMode::monochrome;
  if (!hasColours) return ColourMode::monochrome;
  if (colours >= 16 && pairs >= 129) return ColourMode::sixteen;
  if (colours >= 8 && pairs >= 64) return ColourMode::eight;
  return ColourMode::monochrome;
}

int ansiColour(int pcColour) {
  const int low = pcColour & 7;
  const int swapped = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
  return (pcColour & 8) | swapped;
}

namespace {

// Monochrome: a light background reads as reverse video, and any foreground other than
// black on it as bold, so 0x74 (status keys, menu letters) differs from 0x70 (dialogs).
// On a dark background bright is bold, dark grey (shadows) is dim, blue is underlined.
CellLook monochromeLook(int fg, int bg) {
  CellLook look;
  const bool lightBackground = bg >= 2;
  if (lightBackground) {
    look.reverse = true;
    look.bold = fg != 0 && fg != bg;
    return look;
  }
  if (fg == 8) {
    look.dim = true;
  } else {
    look.bold = fg >= 8;
    look.underline = (fg & 7) == 1;
  }
  return look;
}

} // namespace

CellLook cellLook(uint8_t attr, ColourMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 7;
  CellLook look;
  switch (mode) {
  case ColourMode::monochrome: look = monochromeLook(fg, bg); break;
  case ColourMode::eight:
    look.pair = bg * 8 + (fg & 7);
    look.bold = fg >= 8;
    break;
  case ColourMode::sixteen: look.pair = 1 + bg * 16 + fg; break;
  }
  look.blink = (attr & 0x80) != 0;
  return look;
}

int pairCount(ColourMode mode) {
  switch (mode) {
  case ColourMode::sixteen: return 128;
  case ColourMode::eight: return 64;
  case ColourMode::monochrome: break;
  }
  return 0;
}

int firstPair(ColourMode mode) { return mode == ColourMode::sixteen ? 1 : 0; }

PairColours pairColours(int pair, ColourMode mode) {
  if (mode == ColourMode::sixteen) {
    const int index = pair - 1;
    return {ansiColour(index % 16), ansiColour(index / 16)};
  }
  return {ansiColour(pair % 8), ansiColour(pair / 8)};
}

} // namespace vt
