// The console layer's output rules, window and cursor handling, and key reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_editor.h"
#include "screen/console.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::liveScreen;
using testsupport::rowText;

namespace {

class Console : public ::testing::Test {
protected:
  void SetUp() override { testsupport::resetAll(); }
};

TEST_F(Console, SetWindowRefusesBadRectanglesWithoutMovingTheCursor) {
  setWindow(5, 5, 20, 10);
  moveCursor(3, 2);
  struct Case { int l, t, r, b; } bad[] = {{10, 5, 9, 7}, {0, 1, 10, 10}, {1, 1, 81, 25},
                                            {1, 0, 5, 5}, {1, 6, 5, 5},  {1, 1, 5, 26}};
  for (const auto& c : bad) {
    setWindow(c.l, c.t, c.r, c.b);
    const Rect& w = console().currentWindow;
    EXPECT_EQ(w.left, 5) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(w.right, 20);
    EXPECT_EQ(console().cursorX, 7);
    EXPECT_EQ(console().cursorY, 6);
  }
}

TEST_F(Console, WritingTheLastColumnWrapsAtOnceAndScrollsOnTheBottomRow) {
  setWindow(2, 3, 79, 5); // 78 wide, 3 high
  console().currentAttr = 0x17;
  eraseWindow();
  writeText("top row");
  moveCursor(1, 3);
  writeText(std::string(77, 'a'));
  EXPECT_EQ(cursorColumn(), 78);
  EXPECT_EQ(cursorRow(), 3);
  writeText("b");
  // The window scrolled: the first row is gone and the bottom row is blank.
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(cursorRow(), 3);
  EXPECT_EQ(rowText(liveScreen(), 4, 2, 79), std::string(77, 'a') + "b");
  EXPECT_EQ(rowText(liveScreen(), 5, 2, 79), std::string(78, ' '));
  EXPECT_EQ(attrAt(liveScreen(), 40, 5), 0x17);
  EXPECT_EQ(rowText(liveScreen(), 3, 2, 8), std::string(7, ' ')); // row 1 lost upward
  // Nothing outside the window moved.
  EXPECT_EQ(testsupport::charAt(liveScreen(), 1, 4), ' ');
  EXPECT_EQ(attrAt(liveScreen(), 1, 4), 0x07);
}

TEST_F(Console, ControlCharacters) {
  setWindow(10, 10, 20, 12);
  eraseWindow();
  writeText("\b");
  EXPECT_EQ(cursorColumn(), 1); // backspace in the first column does nothing
  writeText("abc\b");
  EXPECT_EQ(cursorColumn(), 3);
  EXPECT_EQ(rowText(liveScreen(), 10, 10, 12), "abc"); // nothing erased
  writeText("\r");
  EXPECT_EQ(cursorColumn(), 1);
  moveCursor(4, 3);
  writeText("\r\n"); // on the bottom row: scrolls, cursor stays on the bottom row
  EXPECT_EQ(cursorRow(), 3);
  EXPECT_EQ(cursorColumn(), 1);
  EXPECT_EQ(rowText(liveScreen(), 10, 10, 12), "   ");
  writeText("\x01\t");
  EXPECT_EQ(testsupport::charAt(liveScreen(), 10, 12), 1); // other codes are stored
  EXPECT_EQ(testsupport::charAt(liveScreen(), 11, 12), 9);
}

TEST_F(Console, BeepGoesToTheBackendAndDoesNotMove) {
  testsupport::ScriptedBackend backend;
  attachBackend(&backend);
  writeText("\a");
  EXPECT_EQ(backend.beeps(), 1);
  EXPECT_EQ(console().cursorX, 1);
  attachBackend(nullptr);
}

TEST_F(Console, ColoursAndBlink) {
  console().currentAttr = 0x70;
  setForeground(20); // above 15: colour mod 16 with blink
  EXPECT_EQ(console().currentAttr, 0xF4);
  setForeground(3);
  EXPECT_EQ(console().currentAttr, 0x73);
  setBackground(9);
  EXPECT_EQ(console().currentAttr, 0x13);
}

TEST_F(Console, CursorColumnIsModulo256LeftOfTheWindow) {
  setWindow(5, 5, 20, 10);
  console().cursorX = 4;
  EXPECT_EQ(cursorColumn(), 0);
  console().cursorX = 2;
  EXPECT_EQ(cursorColumn(), 254);
}

TEST_F(Console, ExtendedKeyArrivesAsZeroThenScanCode) {
  testsupport::ScriptedBackend backend;
  backend.scan(60).ch('x');
  attachBackend(&backend);
  EXPECT_EQ(getKey(), 0);
  EXPECT_TRUE(keyWaiting());
  EXPECT_EQ(getKey(), 60);
  EXPECT_EQ(getKey(), 'x');
  EXPECT_GT(backend.presents(), 0); // the screen is shown before waiting
  attachBackend(nullptr);
}

TEST_F(Console, WriteNumberAndLine) {
  writeNumber(-2147483647 - 1);
  writeLine("!");
  writeNumber(0);
  EXPECT_EQ(rowText(liveScreen(), 1, 1, 12), "-2147483648!");
  EXPECT_EQ(rowText(liveScreen(), 2, 1, 1), "0");
}

} // namespace

// Keys that already wait are handled before the screen is shown, but a frame still comes
// at least every burstFrameMs, and every key arrives, in order.
namespace burst {
int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

struct QueuedKeys final : Backend {
  std::vector<uint8_t> keys;
  std::size_t next = 0;
  std::vector<std::pair<int64_t, uint8_t>> frames; // when, and the first cell's code
  void present(const TextScreen& cells, const Cursor&) override {
    frames.emplace_back(fakeNow, cells[0].ch);
  }
  KeyPress waitKey() override { return charKey(next < keys.size() ? keys[next++] : 27); }
  bool keyReady(int) override { return next < keys.size(); }
  void beep() override {}
};
} // namespace burst

TEST_F(Console, ABurstIsShownAtItsEndAndAtLeastEveryBurstFrame) {
  for (const int msPerKey : {0, 4, 70}) {
    testsupport::resetAll();
    burst::fakeNow = 0;
    console().clock = burst::fakeClock;
    burst::QueuedKeys backend;
    for (int i = 0; i < 100; ++i) backend.keys.push_back(uint8_t('A' + i % 26));
    attachBackend(&backend);
    std::string got;
    for (uint8_t k; (k = getKey()) != 27;) {
      got += char(k);
      moveCursor(1, 1);
      writeText(char(k));
      burst::fakeNow += msPerKey; // the key's work
    }
    attachBackend(nullptr);
    std::string sent;
    for (uint8_t k : backend.keys) sent += char(k);
    EXPECT_EQ(got, sent) << msPerKey;
    // The frame before the first key, the frames the burst's length forces, the last.
    ASSERT_GE(backend.frames.size(), 2u) << msPerKey;
    EXPECT_EQ(backend.frames.back().second, backend.keys.back()) << msPerKey;
    for (std::size_t i = 1; i < backend.frames.size(); ++i)
      EXPECT_LE(backend.frames[i].first - backend.frames[i - 1].first, burstFrameMs + msPerKey)
          << msPerKey << " frame " << i;
    if (msPerKey == 0) { EXPECT_EQ(backend.frames.size(), 2u); }
    // Keys slower than the bound are each shown, as without a burst.
    if (msPerKey > burstFrameMs) { EXPECT_EQ(backend.frames.size(), 101u); }
  }
}
