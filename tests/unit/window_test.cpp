// The window stack: exact restore, shadows, frames and titles.
#include <gtest/gtest.h>

#include "run_editor.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;

namespace {

// Opens boxes over a filled screen, damages what they cover, and checks that popWindow brings back
// cells, window, cursor and attribute. pushWindow and openBox each add a level to one stack that
// popWindow takes down from the top, so calls must be paired and nested. SetUp gives the window,
// cursor and attribute distinct values, so that a restore which falls back to defaults shows up.
class Windows : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::resetAll();
    testsupport::busyScreen();
    setWindow(3, 3, 60, 20);
    moveCursor(5, 4);
    console().currentAttr = 0x1E;
  }
};

TEST_F(Windows, PopOnEmptyStackChangesNothing) {
  // SetUp pushes nothing, so this pop has no level to take.
  const TextScreen before = liveScreen();
  popWindow();
  EXPECT_EQ(liveScreen(), before);
  EXPECT_EQ(console().currentWindow.left, 3);
  EXPECT_EQ(cursorColumn(), 5);
  EXPECT_EQ(console().currentAttr, 0x1E);
}

TEST_F(Windows, ChangeNameBoxGeometry) {
  const TextScreen before = liveScreen();
  openBox(20, 9, 55, 15, "CHANGE NAME", singleFrame, 112, 112, 2);
  const TextScreen& s = liveScreen();
  EXPECT_EQ(charAt(s, 20, 9), 0xDA);
  EXPECT_EQ(charAt(s, 55, 9), 0xBF);
  EXPECT_EQ(charAt(s, 20, 15), 0xC0);
  EXPECT_EQ(charAt(s, 55, 15), 0xD9);
  // The 11-character title leaves 23 of the 34 inner columns, 11 of them on the left, so it starts
  // at 21 + 11 = 32.
  EXPECT_EQ(rowText(s, 9, 32, 42), "CHANGE NAME");
  EXPECT_EQ(charAt(s, 31, 9), 0xC4);
  EXPECT_EQ(charAt(s, 43, 9), 0xC4);
  // Shadow: two columns at the right from row 10 and one row below, characters kept.
  for (int y = 10; y <= 16; ++y)
    for (int x = 56; x <= 57; ++x) {
      EXPECT_EQ(attrAt(s, x, y), 8) << x << "," << y;
      EXPECT_EQ(charAt(s, x, y), before[cellIndex(x, y)].ch);
    }
  // The bottom shadow is shifted by its width of 2: it starts at column 22, and column 21 keeps
  // its attribute.
  EXPECT_EQ(attrAt(s, 22, 16), 8);
  EXPECT_EQ(attrAt(s, 21, 16), before[cellIndex(21, 16)].attr);
  EXPECT_EQ(attrAt(s, 57, 9), before[cellIndex(57, 9)].attr);
  EXPECT_EQ(attrAt(s, 57, 17), before[cellIndex(57, 17)].attr); // outside the shadow
  const Rect& w = console().currentWindow;
  EXPECT_EQ(w.left, 21);
  EXPECT_EQ(w.top, 10);
  EXPECT_EQ(w.right, 54);
  EXPECT_EQ(w.bottom, 14);
  EXPECT_EQ(console().cursorX, 20); // on the frame's corner
  EXPECT_EQ(console().cursorY, 9);
  // Spoils the covered cells and moves the cursor, so the checks after the pop cannot pass by
  // luck.
  clearWindow(112);
  writeText("scribble");
  popWindow();
  EXPECT_EQ(liveScreen(), before);
  EXPECT_EQ(console().currentWindow.left, 3);
  EXPECT_EQ(console().currentWindow.bottom, 20);
  EXPECT_EQ(cursorColumn(), 5);
  EXPECT_EQ(cursorRow(), 4);
  EXPECT_EQ(console().currentAttr, 0x1E);
}

TEST_F(Windows, TitleScreenBoxShadowOne) {
  const TextScreen before = liveScreen();
  // With width 1 the shadow takes one column, 58, and starts one column in from the left edge, at
  // 25.
  openBox(24, 8, 57, 17, "", doubleFrame, 0, 0x7F, 1);
  const TextScreen& s = liveScreen();
  for (int x = 25; x <= 56; ++x) EXPECT_EQ(charAt(s, x, 8), 0xCD) << x; // unbroken top
  EXPECT_EQ(attrAt(s, 58, 9), 8);
  EXPECT_EQ(attrAt(s, 58, 18), 8);
  EXPECT_EQ(attrAt(s, 25, 18), 8);
  EXPECT_EQ(attrAt(s, 24, 18), before[cellIndex(24, 18)].attr);
  EXPECT_EQ(attrAt(s, 58, 8), before[cellIndex(58, 8)].attr);
  EXPECT_EQ(attrAt(s, 30, 12), 8); // inside the box too, until the caller clears it
  popWindow();
  EXPECT_EQ(liveScreen(), before);
}

TEST_F(Windows, ShadowsAreCutAtTheScreenEdge) {
  {
    const TextScreen before = liveScreen();
    // A shadow of 2 would need columns 80 and 81, and only the first exists.
    openBox(50, 5, 79, 10, "", singleFrame, 112, 112, 2);
    EXPECT_EQ(attrAt(liveScreen(), 80, 6), 8); // one column left for the shadow
    popWindow();
    EXPECT_EQ(liveScreen(), before);
  }
  {
    openBox(10, 20, 30, 24, "", singleFrame, 112, 112, 2);
    EXPECT_EQ(attrAt(liveScreen(), 15, 25), 8); // shadow row on row 25
    EXPECT_EQ(attrAt(liveScreen(), 32, 25), 8);
    popWindow();
  }
  {
    const TextScreen before = liveScreen();
    // Under the box ending on row 15 the same width gave one shadow row and left row 17 alone;
    // here both rows below are darkened, and both must come back.
    openBox(10, 20, 30, 23, "", singleFrame, 112, 112, 2);
    EXPECT_EQ(attrAt(liveScreen(), 15, 24), 8); // a box ending on 23 shadows 24 and 25
    EXPECT_EQ(attrAt(liveScreen(), 15, 25), 8);
    popWindow();
    EXPECT_EQ(liveScreen(), before);
  }
  {
    // No row is left below this box, so only the right-hand shadow shows, down to the last row.
    openBox(10, 20, 30, 25, "", singleFrame, 112, 112, 1);
    EXPECT_EQ(attrAt(liveScreen(), 31, 25), 8);
    EXPECT_EQ(attrAt(liveScreen(), 31, 21), 8);
    popWindow();
  }
}

TEST_F(Windows, BoxWithoutFrameKeepsItsFullSize) {
  // With both attributes 0 the window is not shrunk by a cell on each side, even though a frame
  // style is passed.
  openBox(1, 1, 80, 25, "", singleFrame, 0, 0, 0);
  const Rect& w = console().currentWindow;
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);
  popWindow();
}

TEST_F(Windows, LongTitlesAreCut) {
  openBox(10, 5, 21, 8, "A title far too long", singleFrame, 0x1F, 0x70, 0);
  // The literal is split because A is a hexadecimal digit and would otherwise be read as part of
  // the \xDA escape. Twelve columns less two corners leave ten for the title.
  EXPECT_EQ(rowText(liveScreen(), 5, 10, 21), "\xDA" "A title fa" "\xBF");
  popWindow();
  openBox(1, 5, 80, 8, std::string(70, 't'), singleFrame, 0x1F, 0x70, 0);
  const std::string top = rowText(liveScreen(), 5);
  // A title is also limited to 63 characters, even where 78 would fit. It starts at (78 - 63) / 2
  // = 7 cells after the corner, which is index 8.
  EXPECT_EQ(std::count(top.begin(), top.end(), 't'), 63);
  EXPECT_EQ(top.find('t'), std::size_t((78 - 63) / 2 + 1));
  popWindow();
}

TEST_F(Windows, NestedBoxesRestoreInReverseOrder) {
  const TextScreen before = liveScreen();
  openBox(5, 5, 40, 15, "ONE", singleFrame, 112, 112, 2);
  clearWindow(112);
  // Taken after the clear, since the second box must restore the first one as it looked when
  // covered.
  const TextScreen middle = liveScreen();
  openBox(20, 10, 70, 22, "TWO", doubleFrame, 0x4F, 0x47, 1);
  clearWindow(0x4F);
  EXPECT_EQ(windowDepth(), 2u);
  popWindow();
  EXPECT_EQ(liveScreen(), middle);
  popWindow();
  EXPECT_EQ(liveScreen(), before);
  EXPECT_EQ(windowDepth(), 0u);
}

TEST_F(Windows, StatusLinePushRestoresIt) {
  showStatus(" Old ~status~ line");
  const TextScreen before = liveScreen();
  pushWindow(1, 25, 80, 25);
  showStatus(" Something else");
  popWindow();
  EXPECT_EQ(liveScreen(), before);
}

TEST_F(Windows, RefusedPushStillSavesTheCurrentWindow) {
  // The right edge 9 lies left of 10, so no new window is set. A level is still added, so a caller
  // can pop without asking whether the push was accepted.
  pushWindow(10, 5, 9, 7);
  EXPECT_EQ(console().currentWindow.left, 3);
  EXPECT_EQ(windowDepth(), 1u);
  popWindow();
  EXPECT_EQ(cursorColumn(), 5);
}

TEST_F(Windows, ErrorBoxIsCentredAndRestoresEverything) {
  testsupport::ScriptedBackend backend;
  backend.scan(72);
  attachBackend(&backend);
  showStatus(" Before");
  const TextScreen before = liveScreen();
  showError(" No .ITM files found.");
  // The backend is local to this test, so it is detached before it goes out of scope.
  attachBackend(nullptr);
  // showError has already closed its box, so the box is checked on the backend's copy of the
  // screen and the restore on the live one.
  const TextScreen& shown = backend.screen();
  EXPECT_EQ(charAt(shown, 28, 11), 0xC9);
  EXPECT_EQ(charAt(shown, 51, 13), 0xBC);
  // The inner width is 22, so the five letters leave 17 columns, eight of them on the left: 29 + 8
  // = 37.
  EXPECT_EQ(rowText(shown, 11, 37, 41), "ERROR");
  EXPECT_EQ(attrAt(shown, 37, 11), 0x4F);
  EXPECT_EQ(attrAt(shown, 28, 11), 0x47);
  EXPECT_EQ(rowText(shown, 12, 29, 50), " No .ITM files found. ");
  EXPECT_EQ(attrAt(shown, 29, 12), 0x4F);
  EXPECT_EQ(rowText(shown, 25, 1, 14), " Press any key");
  EXPECT_EQ(liveScreen(), before);
  EXPECT_EQ(backend.keysLeft(), 0u); // the scan code of an extended key was read as well
}

} // namespace
