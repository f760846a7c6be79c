// Direct cell operations: status line, attribute painting, clipped runs, centring.
#include <gtest/gtest.h>

#include "roster/titles.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;

namespace {

// Writes characters and attributes straight into the 80 by 25 cell screen and reads the cells back
// through rowText, charAt and attrAt. The fixture resets everything before each test, so a test
// may leave the window, cursor or console settings changed. putText, paintAttr and showStatus work
// in absolute screen coordinates counted from 1, while fastWrite, fastRepeat and writeCentered
// work relative to the window set last.
class Toolkit : public ::testing::Test {
protected:
  void SetUp() override { testsupport::resetAll(); }
};

TEST_F(Toolkit, StatusLineHighlightsTextBetweenTildes) {
  showStatus(" Type in new name or press ~Esc");
  EXPECT_EQ(rowText(liveScreen(), 25, 1, 30), " Type in new name or press Esc");
  // The tilde takes no cell: 27 characters stand before it, so Esc lands on columns 28 to 30. With
  // no closing tilde the highlight ends with the text, and the blank rest of the row is 0x70.
  for (int x = 1; x <= 80; ++x)
    EXPECT_EQ(attrAt(liveScreen(), x, 25), x >= 28 && x <= 30 ? 0x74 : 0x70) << "column " << x;
  EXPECT_EQ(rowText(liveScreen(), 25, 31, 80), std::string(50, ' '));
}

TEST_F(Toolkit, MainStatusTextHasFiveRedKeyNames) {
  showStatus(roster::mainStatusText);
  EXPECT_EQ(rowText(liveScreen(), 25, 1, 80),
            " F2-Save  Alt-X-Quit  Shift-F10-Title  Alt-A-Author Info  Alt-G-Game Version    ");
  std::string red;
  for (int x = 1; x <= 80; ++x)
    if (attrAt(liveScreen(), x, 25) == 0x74) red.push_back(char(charAt(liveScreen(), x, 25)));
  EXPECT_EQ(red, "F2Alt-XShift-F10Alt-AAlt-G");
}

TEST_F(Toolkit, EmptyAndTildeOnlyStatusBlankTheRow) {
  putText(1, 25, "xyz", 4, 1);
  showStatus("");
  EXPECT_EQ(rowText(liveScreen(), 25), std::string(80, ' '));
  EXPECT_EQ(attrAt(liveScreen(), 2, 25), 0x70);
  showStatus("~~");
  EXPECT_EQ(attrAt(liveScreen(), 1, 25), 0x70);
}

TEST_F(Toolkit, PaintAttrKeepsTheHalfAbove128) {
  // Each case repaints 0x4E. A half given as 129 or more stays as it was: {255, 1} keeps E and
  // gives 0x1E, {2, 255} keeps 4 and gives 0x42. Exactly 128 is still a value to write, hence 128
  // and not 0x0E.
  struct Case { int fg, bg; uint8_t expected; } cases[] = {
      {255, 1, 0x1E}, {2, 255, 0x42}, {128, 0, 128}, {255, 255, 0xFE}, {8, 0, 0x08}, {129, 2, 0x2E}};
  for (const auto& c : cases) {
    putText(3, 3, "A", 0x0E, 4); // attribute 0x4E
    paintAttr(3, 3, 3, 3, c.fg, c.bg);
    EXPECT_EQ(attrAt(liveScreen(), 3, 3), c.expected) << "fg " << c.fg << " bg " << c.bg;
    EXPECT_EQ(charAt(liveScreen(), 3, 3), 'A');
  }
}

TEST_F(Toolkit, PaintAttrEmptyRectangleChangesNothing) {
  const TextScreen before = liveScreen();
  paintAttr(1, 1, 0, 5, 8, 0);
  paintAttr(5, 6, 9, 5, 8, 0);
  EXPECT_EQ(liveScreen(), before);
}

TEST_F(Toolkit, FastWriteIsCutAtTheWindowEdge) {
  setWindow(11, 5, 30, 7); // width 20
  // Window column 17 is screen column 27, so only four characters fit before the edge at 30.
  fastWrite(17, 1, "0123456789", 0x1F);
  EXPECT_EQ(rowText(liveScreen(), 5, 27, 31), "0123 ");
  EXPECT_EQ(attrAt(liveScreen(), 30, 5), 0x1F);
  EXPECT_EQ(attrAt(liveScreen(), 31, 5), 0x07);
  const TextScreen before = liveScreen();
  // Column 21 lies past the width of 20, row 4 past the three rows, and a count of 0 writes
  // nothing.
  fastWrite(21, 1, "x", 0x1F);
  fastWrite(0, 1, "x", 0x1F);
  fastWrite(-1, 1, "x", 0x1F); // a small negative position arrives as a large byte
  fastWrite(1, 4, "x", 0x1F);
  fastRepeat(1, 1, 0, 'x', 0x1F);
  EXPECT_EQ(liveScreen(), before);
  fastRepeat(19, 3, 5, 0xC4, 0x70);
  EXPECT_EQ(rowText(liveScreen(), 7, 29, 31), "\xC4\xC4 ");
}

TEST_F(Toolkit, WriteCenteredRoundsTheExtraBlankToTheRight) {
  setWindow(25, 9, 56, 16); // 32 wide
  // Length 12 leaves 20 blanks, 10 before it; length 11 leaves 21, again 10 before it, so both
  // start at column 11. Length 33 is cut to 32.
  struct Case { std::size_t len; int startColumn; } cases[] = {{12, 11}, {11, 11}, {32, 1}, {33, 1}};
  int row = 1;
  for (const auto& c : cases) {
    moveCursor(1, row);
    writeCentered(std::string(c.len, 'x'));
    const std::string line = rowText(liveScreen(), 8 + row, 25, 56);
    EXPECT_EQ(line.find('x'), std::size_t(c.startColumn - 1)) << c.len;
    EXPECT_EQ(line.rfind('x') - line.find('x') + 1, std::min<std::size_t>(c.len, 32)) << c.len;
    ++row;
  }
  const TextScreen before = liveScreen();
  moveCursor(1, 6);
  // One character more than the longest case above, and nothing is drawn at all.
  writeCentered(std::string(34, 'y'));
  EXPECT_EQ(liveScreen(), before);
}

TEST_F(Toolkit, UpperTextChangesOnlyAsciiLetters) {
  EXPECT_EQ(upperText("Half-elf"), "HALF-ELF");
  EXPECT_EQ(upperText("a1.:/\\z\x81\xE1"), "A1.:/\\Z\x81\xE1");
  EXPECT_EQ(upperText(""), "");
}

TEST_F(Toolkit, AbsoluteWritersNeverLeaveTheCellArray) {
  putText(79, 25, "abcdef", 0, 7); // would run past the last cell
  EXPECT_EQ(rowText(liveScreen(), 25, 79, 80), "ab");
  paintAttr(70, 20, 200, 200, 1, 2);
  EXPECT_EQ(attrAt(liveScreen(), 80, 25), 0x21);
  showStatus(std::string(120, 'q'));
  EXPECT_EQ(rowText(liveScreen(), 25), std::string(80, 'q'));
}

TEST_F(Toolkit, CursorShapes) {
  hideCursor();
  EXPECT_FALSE(console().cursorVisible);
  showCursor();
  EXPECT_TRUE(console().cursorVisible);
  EXPECT_EQ(console().cursorStart, 6);
  console().monochrome = true;
  showCursor();
  EXPECT_EQ(console().cursorStart, 12);
  EXPECT_EQ(console().cursorEnd, 13);
}

} // namespace
