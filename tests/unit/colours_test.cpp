// PC attributes on terminals: the colour order, the pairs, bold for bright colours on
// 8-colour terminals, and the monochrome rules that keep dialogs and highlights apart.
#include "vt/colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using vt::CellLook;
using vt::ColourMode;

TEST(Colours, PcOrderToAnsiOrder) {
  // black blue green cyan red magenta brown grey, then the bright eight
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(vt::ansiColour(pc), expected[pc]) << pc;
}

TEST(Colours, ModeFollowsTheTerminal) {
  const struct {
    bool hasColours;
    int colours, pairs;
    const char* noColour; // NO_COLOR, null when unset
    ColourMode mode;
  } cases[] = {
      {true, 256, 65536, nullptr, ColourMode::sixteen},
      {true, 16, 256, nullptr, ColourMode::sixteen},
      {true, 8, 64, nullptr, ColourMode::eight},
      {true, 256, 64, nullptr, ColourMode::eight}, // too few pairs for sixteen colours
      {false, 0, 0, nullptr, ColourMode::monochrome},
      {true, 256, 65536, "1", ColourMode::monochrome},
      {true, 256, 65536, "", ColourMode::sixteen}, // an empty NO_COLOR counts as unset
  };
  for (const auto& c : cases)
    EXPECT_EQ(vt::chooseColourMode(c.hasColours, c.colours, c.pairs, c.noColour), c.mode)
        << c.hasColours << " " << c.colours << " " << c.pairs << " "
        << (c.noColour ? c.noColour : "(unset)");
}

// The user's choice over the terminal's: the PC's colours wherever the terminal can show
// them, the theme where it cannot or the user asks for it, and never colour where there
// was none.
TEST(Colours, ModeFollowsTheChoice) {
  using vt::ColourChoice;
  const struct {
    ColourMode theme;
    int colours;
    bool direct; // RGB or Tc in terminfo, or COLORTERM
    ColourChoice choice;
    ColourMode mode;
  } cases[] = {
      {ColourMode::sixteen, 256, false, ColourChoice::pc, ColourMode::cube},
      {ColourMode::sixteen, 256, true, ColourChoice::pc, ColourMode::direct},
      {ColourMode::eight, 8, true, ColourChoice::pc, ColourMode::direct},
      {ColourMode::eight, 256, false, ColourChoice::pc, ColourMode::cube}, // pairs don't matter
      {ColourMode::sixteen, 16, false, ColourChoice::pc, ColourMode::sixteen},
      {ColourMode::eight, 8, false, ColourChoice::pc, ColourMode::eight},
      {ColourMode::sixteen, 256, true, ColourChoice::terminal, ColourMode::sixteen},
      {ColourMode::eight, 8, true, ColourChoice::terminal, ColourMode::eight},
      {ColourMode::monochrome, 256, true, ColourChoice::pc, ColourMode::monochrome}, // NO_COLOR
      {ColourMode::monochrome, 0, true, ColourChoice::pc, ColourMode::monochrome},   // vt100
  };
  for (const auto& c : cases)
    EXPECT_EQ(vt::withColourChoice(c.theme, c.colours, c.direct, c.choice), c.mode)
        << int(c.theme) << " " << c.colours << " " << c.direct << " " << int(c.choice);
  for (const char* v : {"truecolor", "24bit"}) EXPECT_TRUE(vt::colorTermIsDirect(v)) << v;
  for (const char* v : {"", "yes", "256color", "TRUECOLOR"}) EXPECT_FALSE(vt::colorTermIsDirect(v)) << v;
  EXPECT_FALSE(vt::colorTermIsDirect(nullptr));
  ColourChoice choice = ColourChoice::terminal;
  EXPECT_TRUE(vt::parseColourChoice("pc", choice));
  EXPECT_EQ(choice, ColourChoice::pc);
  EXPECT_TRUE(vt::parseColourChoice("terminal", choice));
  EXPECT_EQ(choice, ColourChoice::terminal);
  for (const char* v : {"", "PC", "16", "terminals"}) EXPECT_FALSE(vt::parseColourChoice(v, choice)) << v;
}

// Every PC colour as each mode sends it: the exact value, the nearest fixed entry of the
// 256 colours, the theme's colour.
TEST(Colours, EveryPcColourInEveryMode) {
  const struct {
    uint32_t rgb;
    int cube, ansi;
  } table[16] = {
      {0x000000, 16, 0},  {0x0000AA, 19, 4},  {0x00AA00, 34, 2},  {0x00AAAA, 37, 6},
      {0xAA0000, 124, 1}, {0xAA00AA, 127, 5}, {0xAA5500, 130, 3}, {0xAAAAAA, 248, 7},
      {0x555555, 240, 8}, {0x5555FF, 63, 12}, {0x55FF55, 83, 10}, {0x55FFFF, 87, 14},
      {0xFF5555, 203, 9}, {0xFF55FF, 207, 13}, {0xFFFF55, 227, 11}, {0xFFFFFF, 231, 15},
  };
  for (int pc = 0; pc < 16; ++pc) {
    const auto& want = table[pc];
    const vt::Rgb rgb = vt::pcRgb(pc);
    EXPECT_EQ(uint32_t(rgb.r << 16 | rgb.g << 8 | rgb.b), want.rgb) << pc;
    EXPECT_EQ(vt::terminalColour(pc, ColourMode::direct), int(vt::directColourBit | want.rgb)) << pc;
    EXPECT_EQ(vt::terminalColour(pc, ColourMode::cube), want.cube) << pc;
    EXPECT_EQ(vt::terminalColour(pc, ColourMode::sixteen), want.ansi) << pc;
    EXPECT_EQ(vt::terminalColour(pc, ColourMode::eight), want.ansi & 7) << pc;
    // No fixed entry is nearer than the one taken.
    const vt::Rgb taken = vt::fixedColourRgb(want.cube);
    auto distance = [&](vt::Rgb f) {
      return (f.r - rgb.r) * (f.r - rgb.r) + (f.g - rgb.g) * (f.g - rgb.g) + (f.b - rgb.b) * (f.b - rgb.b);
    };
    for (int i = 16; i < 256; ++i) EXPECT_GE(distance(vt::fixedColourRgb(i)), distance(taken)) << pc << " " << i;
  }
  // The fixed palette's corners and its grey ramp, as xterm defines them.
  EXPECT_EQ(vt::fixedColourRgb(16), (vt::Rgb{0, 0, 0}));
  EXPECT_EQ(vt::fixedColourRgb(17), (vt::Rgb{0, 0, 95}));
  EXPECT_EQ(vt::fixedColourRgb(231), (vt::Rgb{255, 255, 255}));
  EXPECT_EQ(vt::fixedColourRgb(232), (vt::Rgb{8, 8, 8}));
  EXPECT_EQ(vt::fixedColourRgb(255), (vt::Rgb{238, 238, 238}));
  // The pairs of the PC modes carry those colours.
  const vt::PairColours onBlue = vt::pairColours(vt::cellLook(0x1E, ColourMode::cube).pair, ColourMode::cube);
  EXPECT_EQ(onBlue.fg, 227);
  EXPECT_EQ(onBlue.bg, 19);
}

TEST(Colours, SixteenColourPairs) {
  const CellLook look = vt::cellLook(0x1F, ColourMode::sixteen); // white on blue
  EXPECT_FALSE(look.bold);
  const vt::PairColours c = vt::pairColours(look.pair, ColourMode::sixteen);
  EXPECT_EQ(c.fg, 15);
  EXPECT_EQ(c.bg, 4);
  // Every attribute without blink has its own pair, within the pairs the mode sets up.
  std::set<int> pairs;
  for (int attr = 0; attr < 128; ++attr) {
    const int pair = vt::cellLook(uint8_t(attr), ColourMode::sixteen).pair;
    EXPECT_GE(pair, vt::firstPair(ColourMode::sixteen));
    EXPECT_LT(pair, vt::firstPair(ColourMode::sixteen) + vt::pairCount(ColourMode::sixteen));
    pairs.insert(pair);
    const vt::PairColours pc = vt::pairColours(pair, ColourMode::sixteen);
    EXPECT_EQ(pc.fg, vt::ansiColour(attr & 15)) << attr;
    EXPECT_EQ(pc.bg, vt::ansiColour((attr >> 4) & 7)) << attr;
  }
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(Colours, EightColoursMakeBrightBold) {
  const CellLook status = vt::cellLook(0x74, ColourMode::eight); // red on grey
  EXPECT_FALSE(status.bold);
  EXPECT_EQ(vt::pairColours(status.pair, ColourMode::eight).fg, 1);
  EXPECT_EQ(vt::pairColours(status.pair, ColourMode::eight).bg, 7);
  const CellLook title = vt::cellLook(0x1F, ColourMode::eight);
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(vt::pairColours(title.pair, ColourMode::eight).fg, 7);
  EXPECT_EQ(vt::pairColours(title.pair, ColourMode::eight).bg, 4);
  for (int attr = 0; attr < 128; ++attr) {
    const int pair = vt::cellLook(uint8_t(attr), ColourMode::eight).pair;
    EXPECT_GE(pair, 0);
    EXPECT_LT(pair, 64);
  }
}

// The text attributes the screens draw: dialog text, hot keys, a wound, headings and
// titles on the dialogs' grey; the work area's texts and titles on blue; an error box's on
// red; the plain screen, the pick-list bar and the shadow on black.
constexpr uint8_t screenTexts[] = {0x70, 0x74, 0x76, 0x7F, 0x17, 0x1F, 0x4F, 0x47, 0x07, 0x0F, 0x08};

// How a pen looks in a terminal whose ANSI colours are the PC's: the pair's colours, the
// foreground brightened or not by bold (xterm brightens, kitty does not).
struct Shown {
  vt::Rgb fg, bg, brightenedFg;
};
Shown shown(uint8_t attr, ColourMode mode) {
  const CellLook look = vt::cellLook(attr, mode);
  const vt::PairColours c = vt::pairColours(look.pair, mode);
  Shown s{vt::shownRgb(c.fg, mode), vt::shownRgb(c.bg, mode), vt::shownRgb(c.fg, mode)};
  if (look.bold && mode == ColourMode::eight) s.brightenedFg = vt::shownRgb(c.fg | 8, mode);
  return s;
}

TEST(Colours, EightColoursKeepEveryTextLegible) {
  // Each bright text on the backgrounds the screens use keeps the least contrast of the
  // PC's own (white on grey, 2.32:1) with bold brightened and without, where the PC's own
  // has as much; dark texts are as they were.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const uint8_t attr = uint8_t(bg << 4 | fg);
      const Shown s = shown(attr, ColourMode::eight);
      if (fg < 8) {
        if (attr != 0x76) {
          EXPECT_EQ(s.fg, vt::pcRgb(fg)) << int(attr);
        }
        continue;
      }
      if (fg == 8 || (bg != 0 && bg != 1 && bg != 4 && bg != 7) ||
          vt::contrastRatio(vt::pcRgb(fg), vt::pcRgb(bg)) < vt::eightColourContrast)
        continue;
      EXPECT_GE(vt::contrastRatio(s.fg, s.bg), vt::eightColourContrast) << int(attr);
      EXPECT_GE(vt::contrastRatio(s.brightenedFg, s.bg), vt::eightColourContrast) << int(attr);
    }
  }
  // The help's headings and the Verify title: white on grey as bold black, which xterm
  // shows dark grey (3.2:1) and kitty black (9:1); white on blue stays bold grey.
  const CellLook heading = vt::cellLook(0x7F, ColourMode::eight);
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(vt::pairColours(heading.pair, ColourMode::eight).fg, 0);
  EXPECT_EQ(vt::pairColours(heading.pair, ColourMode::eight).bg, 7);
  EXPECT_NEAR(vt::contrastRatio(vt::pcRgb(8), vt::pcRgb(7)), 3.20, 0.01);
  EXPECT_NEAR(vt::contrastRatio(vt::pcRgb(15), vt::pcRgb(7)), 2.32, 0.01);
  EXPECT_EQ(vt::eightColourForeground(15, 1), 7);
  EXPECT_EQ(vt::eightColourForeground(4, 7), 4); // red hot keys as they are
  EXPECT_EQ(vt::eightColourForeground(8, 0), 0); // the shadow
  // A wound on the sheet: brown on grey, which themes draw yellow, is magenta there.
  EXPECT_EQ(vt::pairColours(vt::cellLook(0x76, ColourMode::eight).pair, ColourMode::eight).fg, 5);
  EXPECT_EQ(vt::eightColourForeground(6, 1), 6);
}

// The high-contrast scheme in each mode that shows colours the program picks: every text
// on each background the screens use at least 4.5:1, and the colours that mean something
// still apart (hot keys red, a wound brown, headings their own colour).
TEST(Colours, ContrastSchemeKeepsEveryTextAtFourAndAHalf) {
  struct Reset {
    ~Reset() { vt::setHighContrast(false); }
  } reset;
  vt::setHighContrast(true);
  for (ColourMode mode : {ColourMode::direct, ColourMode::cube, ColourMode::sixteen}) {
    for (int bg : {0, 1, 4, 7}) {
      for (int fg = 0; fg < 16; ++fg) {
        if (fg == bg) continue; // a fill: black on black
        const uint8_t attr = uint8_t(bg << 4 | fg);
        const Shown s = shown(attr, mode);
        EXPECT_GE(vt::contrastRatio(s.fg, s.bg), vt::minimumContrast)
            << "mode " << int(mode) << " attr " << int(attr);
      }
    }
    for (uint8_t attr : screenTexts) {
      const Shown s = shown(attr, mode);
      EXPECT_GE(vt::contrastRatio(s.fg, s.bg), vt::minimumContrast) << int(mode) << " " << int(attr);
    }
    const Shown text = shown(0x70, mode), key = shown(0x74, mode), hurt = shown(0x76, mode),
                heading = shown(0x7F, mode);
    EXPECT_EQ(text.bg, key.bg);
    EXPECT_GT(key.fg.r, 2 * std::max(key.fg.g, key.fg.b)) << int(mode); // red
    EXPECT_GT(hurt.fg.r, hurt.fg.g) << int(mode);                      // brown: red over green
    EXPECT_GT(hurt.fg.g, hurt.fg.b) << int(mode);
    EXPECT_NE(hurt.fg, key.fg);
    EXPECT_NE(heading.fg, text.fg);
    EXPECT_NE(heading.fg, key.fg);
    EXPECT_TRUE(vt::cellLook(0x7F, mode).bold);
    // Titles on blue apart from its texts: another colour, or bold.
    EXPECT_TRUE(shown(0x1F, mode).fg != shown(0x17, mode).fg || vt::cellLook(0x1F, mode).bold)
        << int(mode);
  }
  // The PC's own dim colours, which the scheme is for.
  vt::setHighContrast(false);
  EXPECT_LT(vt::contrastRatio(vt::pcRgb(4), vt::pcRgb(7)), 3.4);
  EXPECT_LT(vt::contrastRatio(vt::pcRgb(6), vt::pcRgb(7)), 2.3);
  EXPECT_EQ(shown(0x74, ColourMode::direct).fg, vt::pcRgb(4));
  vt::ColourChoice choice = vt::ColourChoice::pc;
  EXPECT_TRUE(vt::parseColourChoice("contrast", choice));
  EXPECT_EQ(choice, vt::ColourChoice::contrast);
}

TEST(Colours, TmuxSaysWhatItsClientShows) {
  const struct {
    const char* features;
    bool colours256, direct;
  } cases[] = {
      {"256,bpaste,ccolour,clipboard,cstyle,focus,mouse,RGB,title,usstyle\n", true, true},
      {"256,bpaste,title", true, false},
      {"bpaste,ccolour,title", false, false}, // an eight-colour xterm outside
      {"", false, false},                     // no client: a detached session
      {"RGB", false, true},
      {"2560,RGBX", false, false},
  };
  for (const auto& c : cases) {
    const vt::TmuxColours t = vt::tmuxColours(c.features);
    EXPECT_EQ(t.colours256, c.colours256) << c.features;
    EXPECT_EQ(t.direct, c.direct) << c.features;
  }
}

TEST(Colours, BlinkBitBlinks) {
  EXPECT_TRUE(vt::cellLook(0x8F, ColourMode::sixteen).blink);
  EXPECT_TRUE(vt::cellLook(0xF0, ColourMode::monochrome).blink);
  EXPECT_FALSE(vt::cellLook(0x7F, ColourMode::eight).blink);
  EXPECT_EQ(vt::cellLook(0x8F, ColourMode::sixteen).pair,
            vt::cellLook(0x0F, ColourMode::sixteen).pair);
}

TEST(Colours, MonochromeKeepsTheScreensApart) {
  auto look = [](int attr) { return vt::cellLook(uint8_t(attr), ColourMode::monochrome); };
  const CellLook dialog = look(0x70), statusKey = look(0x74), bar = look(0x0F),
                 shadow = look(0x08), work = look(0x17), title = look(0x1F), blue = look(0x01);
  EXPECT_TRUE(dialog.reverse);
  EXPECT_FALSE(dialog.bold);
  EXPECT_TRUE(statusKey.reverse);
  EXPECT_NE(statusKey, dialog); // highlighted keys stand out on the status line
  EXPECT_FALSE(bar.reverse);    // the pick-list bar against a reverse dialog
  EXPECT_TRUE(bar.bold);
  EXPECT_TRUE(shadow.dim);
  EXPECT_EQ(work, CellLook{});
  EXPECT_TRUE(title.bold);
  EXPECT_TRUE(blue.underline);
  EXPECT_EQ(dialog.pair, 0);
}

} // namespace
