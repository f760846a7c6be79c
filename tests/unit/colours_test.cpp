// PC attributes on terminals: the colour order, the pairs, bold for bright colours on
// 8-colour terminals, and the monochrome rules that keep dialogs and highlights apart.
#include "vt/colours.h"

#include <gtest/gtest.h>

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
