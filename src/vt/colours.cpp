// Attribute bytes to terminal looks. The monochrome rules follow what a monochrome
// display adapter did, stretched so that every dialog, the pick-list bar and the status
// line's highlighted keys stay apart without colour.
#include "vt/colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vt {
namespace {

bool contrastOn = false;

// The high-contrast scheme's palette: the grey of the dialogs lighter, the blue of the
// work area and the red of the error boxes deeper, the colours on them as near the PC's as
// keeps minimumContrast on each background they are drawn on.
constexpr std::array<int, 16> contrastPalette{
    0x000000, 0x000080, 0x006400, 0x006464, 0xC00000, 0x800080, 0x804000, 0xEEEEEE,
    0x8C8C8C, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF80, 0xFFFFFF};
// The same in a terminal's sixteen theme colours (ANSI order): the dialogs' grey is its
// bright white, dark grey its grey; the rest as in the PC scheme.
constexpr std::array<int, 16> contrastAnsi{0, 4, 2, 6, 1, 5, 3, 15, 7, 12, 10, 14, 9, 13, 11, 15};

Rgb unpack(int rgb) { return {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}; }

} // namespace

void setHighContrast(bool on) { contrastOn = on; }
bool highContrast() { return contrastOn; }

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
  else if (text == "contrast")
    choice = ColourChoice::contrast;
  else
    return false;
  return true;
}

TmuxColours tmuxColours(std::string_view features) {
  TmuxColours t;
  std::size_t start = 0;
  while (start < features.size()) {
    std::size_t end = features.find(',', start);
    if (end == std::string_view::npos) end = features.size();
    std::string_view feature = features.substr(start, end - start);
    while (!feature.empty() && (feature.back() == '\n' || feature.back() == ' ')) feature.remove_suffix(1);
    if (feature == "256") t.colours256 = true;
    if (feature == "RGB") t.direct = true;
    start = end + 1;
  }
  return t;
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

Rgb contrastRgb(int pcColour) { return unpack(contrastPalette[std::size_t(pcColour & 15)]); }

double relativeLuminance(Rgb c) {
  auto linear = [](int v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
    const Rgb c = contrastOn ? contrastRgb(pcColour) : pcRgb(pcColour);
    return directColourBit | c.r << 16 | c.g << 8 | c.b;
  }
  case ColourMode::cube: {
    // Worked out once: every pen of a setup asks.
    static const auto table = [] {
      std::array<std::array<int, 16>, 2> t{};
      for (int i = 0; i < 16; ++i) {
        t[0][std::size_t(i)] = nearestFixedColour(pcRgb(i));
        t[1][std::size_t(i)] = nearestFixedColour(contrastRgb(i));
      }
      return t;
    }();
    return table[contrastOn ? 1 : 0][std::size_t(pcColour & 15)];
  }
  case ColourMode::eight: return ansiColour(pcColour & 7);
  case ColourMode::sixteen:
    if (contrastOn) return contrastAnsi[std::size_t(pcColour & 15)];
    break;
  case ColourMode::monochrome: break;
  }
  return ansiColour(pcColour & 15);
}

int ansiColour(int pcColour) {
  const int low = pcColour & 7;
  const int swapped = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
  return (pcColour & 8) | swapped;
}

Rgb shownRgb(int terminalColour, ColourMode mode) {
  if (mode == ColourMode::direct) return unpack(terminalColour & 0xFFFFFF);
  if (mode == ColourMode::cube && terminalColour >= 16) return fixedColourRgb(terminalColour);
  return pcRgb(ansiColour(terminalColour & 15)); // the ANSI order is its own inverse
}

int eightColourForeground(int fg, int bg) {
  fg &= 15;
  bg &= 7;
  const int straight = fg & 7;
  // Brown is ANSI's yellow, which the themes draw as yellow: on the dialogs' grey it would
  // be lost (1.3:1 in xterm's and kitty's), and a wound with it. Magenta stays apart from
  // the red hot keys and keeps 3.7:1 there.
  if (fg == 6 && bg == 7) return 5;
  // Dark colours are sent as they are; dark grey is the shadow's, bold black.
  if (fg < 9) return straight;
  const Rgb back = pcRgb(bg);
  auto worst = [&](int f) {
    return std::min(contrastRatio(pcRgb(f), back), contrastRatio(pcRgb(f | 8), back));
  };
  if (contrastRatio(pcRgb(fg), back) < eightColourContrast || worst(straight) >= eightColourContrast)
    return straight;
  // Where none keeps it (a light text on brown), the one that comes nearest.
  bool anyKeeps = false;
  for (int f = 0; f < 8; ++f) anyKeeps = anyKeeps || (f != bg && worst(f) >= eightColourContrast);
  int best = straight, bestDistance = -1;
  double bestWorst = worst(straight);
  for (int f = 0; f < 8; ++f) {
    if (f == bg) continue;
    if (!anyKeeps) {
      if (worst(f) > bestWorst) {
        best = f;
        bestWorst = worst(f);
      }
      continue;
    }
    if (worst(f) < eightColourContrast) continue;
    const Rgb a = pcRgb(f | 8), b = pcRgb(fg);
    const int distance = (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
    if (bestDistance < 0 || distance < bestDistance) {
      best = f;
      bestDistance = distance;
    }
  }
  return best;
}

namespace {

// The high-contrast scheme's foreground for fg on bg, as the mode shows them: fg itself
// where it keeps minimumContrast, otherwise the first that does of its dark half, blue
// and black on a light background (white headings on the dialogs' grey are blue), of its
// bright half, grey and white on a dark one.
int contrastForeground(int fg, int bg, ColourMode mode) {
  auto shown = [mode](int pc) { return shownRgb(terminalColour(pc, mode), mode); };
  const Rgb back = shown(bg);
  auto enough = [&](int f) { return contrastRatio(shown(f), back) >= minimumContrast; };
  if (fg == bg || enough(fg)) return fg; // the same colour twice is a fill, not a text
  const bool lightBack = relativeLuminance(back) > 0.18;
  const std::array<int, 3> light{fg & 7, 1, 0}, dark{fg | 8, 7, 15};
  for (int f : lightBack ? light : dark)
    if (enough(f)) return f;
  return lightBack ? 0 : 15;
}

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
    look.pair = bg * 8 + eightColourForeground(fg, bg);
    look.bold = fg >= 8;
    break;
  case ColourMode::sixteen:
  case ColourMode::cube:
  case ColourMode::direct: {
    const int shownFg = contrastOn ? contrastForeground(fg, bg, mode) : fg;
    look.pair = 1 + bg * 16 + shownFg;
    // A bright colour drawn in another, or shown as its dark half is, stays apart from
    // the plain texts beside it.
    look.bold = fg >= 8 && (shownFg != fg || terminalColour(fg, mode) == terminalColour(fg & 7, mode));
    break;
  }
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
