// The three information boxes drawn over a busy screen: their geometry while open, the
// colour cycle of the title, the key left unread and the exact restore on close.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "info/info_screens.h"
#include "roster/titles.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/window.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::rowUtf8;
using testsupport::ScriptedBackend;

namespace {

// The text as writeCentered lays it out in a window `width` wide: the odd blank on the
// right.
std::string centred(const std::string& text, int width) {
  const int left = (width - int(text.size())) / 2;
  return std::string(std::size_t(left), ' ') + text +
         std::string(std::size_t(width - left - int(text.size())), ' ');
}

class InfoScreens : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::resetAll();
    roster::setTitleTexts();
    testsupport::busyScreen();
    pushWindow(1, 1, 80, 25); // the main screen's place on the stack
    setWindow(3, 4, 70, 20);
    moveCursor(6, 5);
    console().currentAttr = 0x1E;
    before = liveScreen();
    attachBackend(&backend);
  }
  void TearDown() override { attachBackend(nullptr); }

  // Opens `show` with one key waiting; returns the screen as it stood while open.
  TextScreen openWith(const std::function<void()>& show) {
    TextScreen open{};
    backend.call([&] { open = liveScreen(); }).esc();
    show();
    return open;
  }

  void expectEverythingBack() {
    EXPECT_EQ(liveScreen(), before) << testsupport::screenDump(liveScreen());
    EXPECT_EQ(windowDepth(), 1u);
    const Rect& w = console().currentWindow;
    EXPECT_EQ(w.left, 3);
    EXPECT_EQ(w.top, 4);
    EXPECT_EQ(w.right, 70);
    EXPECT_EQ(w.bottom, 20);
    EXPECT_EQ(cursorColumn(), 6);
    EXPECT_EQ(cursorRow(), 5);
    EXPECT_EQ(console().currentAttr, 0x1E);
    EXPECT_EQ(backend.keysLeft(), 1u) << "the closing key was read";
  }

  // Shadow of a box with corners (x1, y1)-(x2, y2): one column right, one row below,
  // characters kept.
  void expectShadow(const TextScreen& s, int x1, int y1, int x2, int y2) {
    for (int y = y1 + 1; y <= y2 + 1; ++y) {
      EXPECT_EQ(attrAt(s, x2 + 1, y), 8) << y;
      EXPECT_EQ(charAt(s, x2 + 1, y), before[cellIndex(x2 + 1, y)].ch) << y;
    }
    for (int x = x1 + 1; x <= x2 + 1; ++x) {
      EXPECT_EQ(attrAt(s, x, y2 + 1), 8) << x;
      EXPECT_EQ(charAt(s, x, y2 + 1), before[cellIndex(x, y2 + 1)].ch) << x;
    }
    EXPECT_EQ(s[cellIndex(x1, y2 + 1)], before[cellIndex(x1, y2 + 1)]);
    EXPECT_EQ(s[cellIndex(x2 + 1, y1)], before[cellIndex(x2 + 1, y1)]);
  }

  void expectInsideAttr(const TextScreen& s, int x1, int y1, int x2, int y2, uint8_t attr) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) EXPECT_EQ(attrAt(s, x, y), attr) << x << "," << y;
  }

  ScriptedBackend backend;
  TextScreen before{};
};

TEST_F(InfoScreens, TitleScreenGeometry) {
  const TextScreen s = openWith(info::showTitleScreen);
  EXPECT_EQ(rowText(s, 8, 24, 57), "\xC9" + std::string(32, '\xCD') + "\xBB")
      << rowUtf8(s, 8, 24, 57); // the top edge carries no title
  EXPECT_EQ(charAt(s, 24, 17), 0xC8);
  EXPECT_EQ(charAt(s, 57, 17), 0xBC);
  for (int y = 9; y <= 16; ++y) {
    EXPECT_EQ(charAt(s, 24, y), 0xBA);
    EXPECT_EQ(charAt(s, 57, y), 0xBA);
  }
  for (int x = 24; x <= 57; ++x) {
    EXPECT_EQ(attrAt(s, x, 8), 0x7F);
    EXPECT_EQ(attrAt(s, x, 17), 0x7F);
  }
  expectInsideAttr(s, 25, 9, 56, 16, 0x70); // one pass leaves the title black
  const roster::TitleTexts& t = roster::titles();
  const std::string rows[8] = {"", t.editorTitle, t.gameTitle, "", t.versionText,
                               t.creditText, t.authorText, ""};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(rowText(s, 9 + i, 25, 56), centred(rows[i], 32)) << "row " << 9 + i;
  EXPECT_EQ(rowText(s, 11, 27, 54), "Bard's Tale Construction Set");
  EXPECT_EQ(rowText(s, 10, 25, 56), "    Vantor Character Editor     ");
  EXPECT_EQ(rowText(s, 13, 25, 56), "          Version 1.0           ");
  expectShadow(s, 24, 8, 57, 17);
  expectEverythingBack();
}

TEST_F(InfoScreens, OwnTextsFitTheTitleBox) {
  const roster::TitleTexts& t = roster::titles();
  EXPECT_FALSE(t.creditText.empty());
  EXPECT_FALSE(t.authorText.empty());
  EXPECT_LE(t.creditText.size(), 32u);
  EXPECT_LE(t.authorText.size(), 32u);
}

// With the key arriving after N unanswered polls the title makes N + 1 passes, the
// last one in colour N mod 16; the frame and the other lines never change.
TEST_F(InfoScreens, TitleCyclesTheSixteenForegroundsUntilAKeyWaits) {
  backend.key(charKey(27));
  info::showTitleScreen();
  ASSERT_EQ(backend.polls(), 1);
  const TextScreen onePass = backend.screen();
  for (int x = 27; x <= 54; ++x) EXPECT_EQ(attrAt(onePass, x, 11), 0x70) << x;

  for (int waited : {1, 7, 15, 16, 20, 47}) {
    ScriptedBackend script;
    attachBackend(&script);
    script.key(charKey(27), waited);
    info::showTitleScreen();
    EXPECT_EQ(script.polls(), waited + 1);
    const TextScreen& last = script.screen(); // presented by the last poll
    for (int i = 0; i < cellCount; ++i) {
      const int x = i % screenWidth + 1, y = i / screenWidth + 1;
      const bool title = y == 11 && x >= 27 && x <= 54;
      const uint8_t attr = title ? uint8_t(0x70 + waited % 16) : onePass[i].attr;
      ASSERT_EQ(last[i].attr, attr) << "after " << waited << " at " << x << "," << y;
      ASSERT_EQ(last[i].ch, onePass[i].ch) << "after " << waited << " at " << x << "," << y;
    }
    EXPECT_EQ(liveScreen(), before) << "after " << waited;
    EXPECT_EQ(script.keysLeft(), 1u);
  }
}

TEST_F(InfoScreens, AuthorInfoGeometry) {
  const TextScreen s = openWith(info::showAuthorInfo);
  EXPECT_EQ(charAt(s, 11, 2), 0xDA);
  EXPECT_EQ(charAt(s, 68, 2), 0xBF);
  EXPECT_EQ(charAt(s, 11, 23), 0xC0);
  EXPECT_EQ(charAt(s, 68, 23), 0xD9);
  EXPECT_EQ(rowText(s, 2, 32, 45), "\xC4\xC4" "AUTHOR INFO" "\xC4");
  expectInsideAttr(s, 11, 2, 68, 23, 0x70);
  // Separators replace the frame's edges with T-junctions and meet the list's bar.
  for (int y : {4, 18}) {
    EXPECT_EQ(charAt(s, 11, y), 0xC3) << y;
    EXPECT_EQ(charAt(s, 38, y), y == 4 ? 0xC2 : 0xC1) << y;
    EXPECT_EQ(charAt(s, 68, y), 0xB4) << y;
    EXPECT_EQ(rowText(s, y, 12, 37), std::string(26, '\xC4')) << y;
    EXPECT_EQ(rowText(s, y, 39, 67), std::string(29, '\xC4')) << y;
  }
  for (int y = 3; y <= 22; ++y) {
    if (y == 4 || y == 18) continue;
    EXPECT_EQ(charAt(s, 11, y), 0xB3) << y;
    EXPECT_EQ(charAt(s, 68, y), 0xB3) << y;
    EXPECT_EQ(charAt(s, 67, y), ' ') << "row " << y << " reaches the last column";
  }
  EXPECT_NE(charAt(s, 13, 3), ' '); // the heading, from window column 1
  const std::string letters = "NRCLXHMABSGPO"; // the sheet's command letters, in order
  for (int y = 5; y <= 17; ++y) {
    EXPECT_EQ(charAt(s, 12, y), ' ') << y;
    EXPECT_EQ(charAt(s, 13, y), letters[std::size_t(y - 5)]) << y;
    EXPECT_EQ(charAt(s, 38, y), 0xB3) << y;
    EXPECT_EQ(rowText(s, y, 39, 40), "  ") << y;
    EXPECT_NE(charAt(s, 41, y), ' ') << "right entry starts at window column 30, row " << y;
  }
  for (int y = 19; y <= 22; ++y) {
    EXPECT_EQ(rowText(s, y, 12, 29), std::string(18, ' ')) << y;
    EXPECT_NE(charAt(s, 30, y), ' ') << y;
  }
  EXPECT_NE(rowText(s, 19, 30, 67).find("vantor developers"), std::string::npos);
  EXPECT_NE(rowText(s, 20, 30, 67).find("README"), std::string::npos);
  EXPECT_NE(rowText(s, 21, 30, 67).find("LICENSE"), std::string::npos);
  expectShadow(s, 11, 2, 68, 23);
  expectEverythingBack();
}

TEST_F(InfoScreens, GameVersionGeometry) {
  const TextScreen s = openWith(info::showGameVersion);
  EXPECT_EQ(charAt(s, 25, 9), 0xDA);
  EXPECT_EQ(charAt(s, 56, 9), 0xBF);
  EXPECT_EQ(charAt(s, 25, 16), 0xC0);
  EXPECT_EQ(charAt(s, 56, 16), 0xD9);
  EXPECT_EQ(rowText(s, 9, 34, 47), "\xC4" "GAME VERSION" "\xC4");
  expectInsideAttr(s, 25, 9, 56, 16, 0x70);
  EXPECT_EQ(rowText(s, 10, 26, 55), " This editor was written for  ");
  EXPECT_EQ(rowText(s, 11, 26, 55), std::string(30, ' '));
  EXPECT_EQ(rowText(s, 12, 26, 55), "       Version (C)1991        ");
  EXPECT_EQ(rowText(s, 13, 26, 55), std::string(30, ' '));
  EXPECT_EQ(rowText(s, 14, 26, 55), "        of Interplay's        ");
  EXPECT_EQ(rowText(s, 15, 26, 55), " Bard's Tale Construction Set ");
  expectShadow(s, 25, 9, 56, 16);
  expectEverythingBack();
}

// The waiting boxes only look: the key stays for whoever reads next, however long it
// took to arrive, and the extended key's scan code is not split off.
TEST_F(InfoScreens, WaitingLeavesTheKeyUnread) {
  const std::function<void()> screens[] = {info::showTitleScreen, info::showAuthorInfo,
                                           info::showGameVersion};
  for (const auto& show : screens) {
    ScriptedBackend script;
    attachBackend(&script);
    script.key(scanKey(scan::altA), 3);
    show();
    EXPECT_EQ(script.polls(), 4);
    EXPECT_EQ(script.keysLeft(), 1u);
    EXPECT_FALSE(console().pendingScan);
    EXPECT_EQ(liveScreen(), before);
    EXPECT_EQ(getKey(), 0);
    EXPECT_EQ(getKey(), scan::altA);
  }
}

} // namespace
