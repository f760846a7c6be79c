// Attribute bytes to terminal looks. The monochrome rules follow what a monochrome
// display adapter did, stretched so that every dialog, the pick-list bar and the status
// line's highlighted keys stay apart without colour.
#include "vt/colours.h"

#include <array>

namespace vt {

ColourMode chooseColourMode(bool hasColours, int colours, int pairs, const char* noColour) {
  if (noColour && *noColour) return ColourMode::monochrome;
  if (!hasColours) return ColourMode::monochrome;
  if (colours >= 16 && pairs >= 129) return ColourMode::sixteen;
  if (colours >= 8 && pairs >= 64) return ColourMode::eight;
  return ColourMode::monochrome;
}

bool parseColourChoice(std::string_view text, ColourChoice& choice) {
  if (text == "pc")
    choice = ColourChoice::pc;
  else if (text == "terminal")
    choice = ColourChoice::terminal;
  else
    return false;
  return true;
}

bool colorTermIsDirect(const char* colorTerm) {
  if (!colorTerm) return false;
  const std::string_view v(colorTerm);
  return v == "truecolor" || v == "24bit";
}

ColourMode withColourChoice(ColourMode theme, int colours, bool directColour,
                            ColourChoice choice) {
  if (theme == ColourMode::monochrome || choice == ColourChoice::terminal) return theme;
  if (directColour) return ColourMode::direct;
  if (colours >= 256) return ColourMode::cube;
  return theme;
}

Rgb pcRgb(int pcColour) {
  // Each gun at two thirds (0xAA), with a third (0x55) over all three for the bright
  // half; brown is dark yellow with its green halved, as the adapters made it.
  const int c = pcColour & 15;
  const int base = (c & 8) ? 0x55 : 0;
  Rgb rgb{base + ((c & 4) ? 0xAA : 0), base + ((c & 2) ? 0xAA : 0), base + ((c & 1) ? 0xAA : 0)};
  if (c == 6) rgb.g = 0x55;
  return rgb;
}

Rgb fixedColourRgb(int index) {
  if (index >= 232) {
    const int v = 8 + 10 * (index - 232);
    return {v, v, v};
  }
  const int i = index - 16;
  auto level = [](int n) { return n == 0 ? 0 : 55 + 40 * n; };
  return {level(i / 36), level(i / 6 % 6), level(i % 6)};
}

int nearestFixedColour(Rgb rgb) {
  int best = 16, bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const Rgb f = fixedColourRgb(index);
    const int dr = f.r - rgb.r, dg = f.g - rgb.g, db = f.b - rgb.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

int terminalColour(int pcColour, ColourMode mode) {
  switch (mode) {
  case ColourMode::direct: {
    const Rgb c = pcRgb(pcColour);
    return directColourBit | c.r << 16 | c.g << 8 | c.b;
  }
  case ColourMode::cube: {
    // Worked out once: every pen of a setup asks.
    static const auto table = [] {
      std::array<int, 16> t{};
      for (int i = 0; i < 16; ++i) t[std::size_t(i)] = nearestFixedColour(pcRgb(i));
      return t;
    }();
    return table[std::size_t(pcColour & 15)];
  }
  case ColourMode::eight: return ansiColour(pcColour & 7);
  case ColourMode::sixteen:
  case ColourMode::monochrome: break;
  }
  return ansiColour(pcColour & 15);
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
  case ColourMode::sixteen:
  case ColourMode::cube:
  case ColourMode::direct: look.pair = 1 + bg * 16 + fg; break;
  }
  look.blink = (attr & 0x80) != 0;
  return look;
}

int pairCount(ColourMode mode) {
  switch (mode) {
  case ColourMode::sixteen:
  case ColourMode::cube:
  case ColourMode::direct: return 128;
  case ColourMode::eight: return 64;
  case ColourMode::monochrome: break;
  }
  return 0;
}

int firstPair(ColourMode mode) {
  return mode == ColourMode::eight || mode == ColourMode::monochrome ? 0 : 1;
}

PairColours pairColours(int pair, ColourMode mode) {
  if (mode == ColourMode::eight) return {ansiColour(pair % 8), ansiColour(pair / 8)};
  const int index = pair - 1;
  return {terminalColour(index % 16, mode), terminalColour(index / 16, mode)};
}

} // namespace vt
