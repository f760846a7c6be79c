// How a PC attribute byte looks on a terminal: colour pair and video attributes for
// direct-colour, 256-colour, 16-colour, 8-colour and monochrome terminals. Pure; the
// screen encoder turns the result into pens.
#pragma once

#include <cstdint>
#include <string_view>

namespace vt {

enum class ColourMode {
  monochrome, // no colours, or NO_COLOR set: reverse, bold and underline only
  eight,      // 8 colours and 64 pairs: bright foregrounds through bold
  sixteen,    // 16 or more colours and at least 129 pairs
  // The PC's own colours rather than the terminal's theme:
  cube,   // the nearest entries of the fixed 256-colour cube and grey ramp (16-255)
  direct, // the exact values, as 24-bit colour
};

// pc: the PC's own colours where the terminal can show them; terminal: its theme colours;
// contrast: the PC's colours made plainer, every text at least minimumContrast against its
// background, each colour keeping its meaning (hot keys red, a wound brown).
enum class ColourChoice { pc, terminal, contrast };
// "pc", "terminal" or "contrast"; false for anything else.
bool parseColourChoice(std::string_view text, ColourChoice& choice);

// The high-contrast scheme for every setup made from now on (the pens are worked out
// once, when a setup is made): set by the backend from the user's choice, before it makes
// its setup. Off unless set.
void setHighContrast(bool on);
bool highContrast();

// hasColours false or a non-empty noColour forces monochrome.
ColourMode chooseColourMode(bool hasColours, int colours, int pairs, const char* noColour);

// What tmux says its client's terminal shows (`#{client_termfeatures}`: "256", "RGB"
// among others): 256 colours, direct colour, or neither (no client, an empty answer).
struct TmuxColours {
  bool colours256 = false, direct = false;
};
TmuxColours tmuxColours(std::string_view features);

// COLORTERM as terminals set it to say they take 24-bit colour ("truecolor", "24bit").
bool colorTermIsDirect(const char* colorTerm);

// The mode once the user's choice is known: `theme` is chooseColourMode's. The PC's own
// colours need a terminal with colours at all, and then direct colour (terminfo's RGB or
// Tc, or COLORTERM) or 256 colours; anywhere else the theme colours stay.
ColourMode withColourChoice(ColourMode theme, int colours, bool directColour,
                            ColourChoice choice);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
// The 16 PC text-mode colours as a colour adapter shows them.
Rgb pcRgb(int pcColour);
// Entries 16-255 of the 256-colour palette as xterm defines them and terminals keep them
// (only 0-15 are themed): the 6 x 6 x 6 cube, then 24 greys.
Rgb fixedColourRgb(int index);
// The fixed entry (16-255) nearest to `rgb` by the squared distance in RGB
// (dr^2 + dg^2 + db^2); of equal distances the lower index.
int nearestFixedColour(Rgb rgb);

// WCAG's relative luminance (0 black, 1 white) and the contrast ratio of two colours,
// from 1 (the same) to 21 (black and white).
double relativeLuminance(Rgb c);
double contrastRatio(Rgb a, Rgb b);
// The least contrast a text keeps in eight colours: that of white on grey, the lowest of
// the PC's own that the screens use (2.32:1). The least with --colours=contrast.
inline constexpr double eightColourContrast = 2.3;
inline constexpr double minimumContrast = 4.5;
// The high-contrast scheme's own colour for a PC colour, as 24-bit colour.
Rgb contrastRgb(int pcColour);

// A direct colour in a pen or a terminal's cell: this bit over 0xRRGGBB.
constexpr int directColourBit = 1 << 24;
// What the terminal is sent for a PC colour: ANSI 0-15 in the theme modes, an index
// 16-255 in cube, directColourBit | 0xRRGGBB in direct.
int terminalColour(int pcColour, ColourMode mode);

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white); 8-15 keep their bright half.
int ansiColour(int pcColour);

// How a terminal colour (terminalColour's) looks: the value itself in direct and cube;
// the ANSI colours as the PC's own (a theme near the VGA's) in the others.
Rgb shownRgb(int terminalColour, ColourMode mode);

// The foreground an eight-colour terminal is sent for a PC foreground on a background,
// as a PC colour of the dark half (sent bold where the foreground was bright). A bright
// foreground whose dark half loses it (white on grey is grey on grey where bold does not
// brighten) is the dark colour nearest it that keeps eightColourContrast both where bold
// brightens and where it does not (white on grey: black, dark grey where brightened).
// Brown on grey, which themes draw yellow on grey, is magenta.
int eightColourForeground(int fg, int bg);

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

// The pairs a mode uses: numbers 1..count (sixteen, cube, direct) or 0..count-1 (eight;
// pair 0 is the black-on-black default), each with its terminal colours
// (terminalColour) as foreground and background.
int pairCount(ColourMode mode);
int firstPair(ColourMode mode);
struct PairColours {
  int fg = 0, bg = 0;
};
PairColours pairColours(int pair, ColourMode mode);

} // namespace vt
