// Line input: key handling, what stays on the screen, and the cursor around the entry.
#include <gtest/gtest.h>

#include <vector>

#include "run_editor.h"
#include "screen/console.h"
#include "screen/line_input.h"
#include "screen/toolkit.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;

namespace {

using Keys = std::vector<KeyPress>;

Keys typed(std::string_view s) {
  Keys k;
  for (char c : s) k.push_back(charKey(uint8_t(c)));
  return k;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Keys enter = {charKey(13)}, esc = {charKey(27)}, backspace = {charKey(8)},
           home = {scanKey(scan::home)};

// The entry window: screen columns 11 to 40, rows 5 to 7; the entry starts at its
// column 5 of row 2, that is screen column 15 of row 6.
constexpr int startX = 15, rowY = 6, rightX = 40;

class LineInput : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::resetAll();
    backend = ScriptedBackend{};
    attachBackend(&backend);
    setWindow(11, 5, rightX, 7);
    clearWindow(0x70);
    writeText("abcdefghijklmnopqrstuvwxyz0123"); // row 1 full: the cursor wraps to row 2
    moveCursor(1, 2);
    writeText("Ask:");
    moveCursor(5, 2);
    writeText("leftover text");
    moveCursor(5, 2);
    console().currentAttr = 0x1E;
  }
  void TearDown() override { attachBackend(nullptr); }

  std::string run(std::string_view initial, uint8_t maxLength, const Keys& keys) {
    for (const KeyPress& k : keys) backend.key(k);
    std::string result = "unset";
    readLine(result, initial, maxLength);
    return result;
  }
  // What the entry row shows from the start column to the window's right edge.
  std::string entryRow() const { return rowText(liveScreen(), rowY, startX, rightX); }

  ScriptedBackend backend;
};

std::string padded(std::string_view s) {
  return std::string(s) + std::string(std::size_t(rightX - startX + 1) - s.size(), ' ');
}

struct Case {
  const char* what;
  const char* initial;
  uint8_t maxLength;
  Keys keys;
  std::string result;
  std::string shown; // the entry row afterwards, before padding with blanks
};

TEST_F(LineInput, KeyHandling) {
  const std::string escText(1, char(27));
  const std::vector<Case> cases = {
      {"Enter at once, empty", "", 11, enter, "", ""},
      {"Enter at once gives the initial text upper-cased", "half-elf 7", 11, enter,
       "HALF-ELF 7", "HALF-ELF 7"},
      {"typed letters keep their case", "", 11, typed("aBc") + enter, "aBc", "aBc"},
      {"the first key replaces the whole initial text", "long initial", 11,
       typed("x") + enter, "x", "x"},
      {"Backspace first edits the initial text instead", "old", 11,
       backspace + typed("x") + enter, "OLx", "OLx"},
      {"the twelfth key of eleven is ignored", "", 11, typed("123456789012") + enter,
       "12345678901", "12345678901"},
      {"Backspace makes room for one more", "", 11,
       typed("123456789012") + backspace + typed("ab") + enter, "1234567890a", "1234567890a"},
      {"Backspace on an empty text does nothing", "", 11,
       backspace + backspace + typed("a") + enter, "a", "a"},
      {"Esc after typing drops the text but leaves it shown", "", 11, typed("12") + esc,
       escText, "12"},
      {"Esc over an initial text", "keep", 11, esc, escText, "KEEP"},
      {"Home empties the text and the line", "", 11, typed("abc") + home + enter, "", ""},
      {"Home then typing starts afresh", "", 11, typed("abc") + home + typed("d") + enter, "d",
       "d"},
      {"Home clears an untouched initial text", "old", 11, home + enter, "", ""},
      {"other extended keys are ignored", "", 11,
       Keys{scanKey(scan::left), scanKey(scan::f1), scanKey(scan::del)} + typed("a") + enter,
       "a", "a"},
      // The first character is taken whatever the maximum; later ones are compared.
      {"maximum 0 still takes the first key", "", 0, typed("xy") + enter, "x", "x"},
      {"Backspace on empty keeps the first key free", "", 0, backspace + typed("xy") + enter,
       "x", "x"},
      {"Home keeps the untouched flag: replacing", "ab", 0, home + typed("x") + enter, "x", "x"},
      {"Home keeps the untouched flag: refusing", "ab", 0,
       backspace + home + typed("x") + enter, "", ""},
      {"an initial text longer than the maximum cannot grow", "abcd", 2,
       backspace + typed("x") + enter, "ABC", "ABC"},
      {"a tab is taken and shown as its glyph", "", 11, typed("a\tb") + enter, "a\tb",
       "a\tb"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(run(c.initial, c.maxLength, c.keys), c.result) << c.what;
    EXPECT_EQ(entryRow(), padded(c.shown)) << c.what;
    EXPECT_EQ(rowText(liveScreen(), rowY, 11, 14), "Ask:") << c.what;
    EXPECT_FALSE(console().cursorVisible) << c.what;
    EXPECT_EQ(backend.keysLeft(), 0u) << c.what;
    TearDown();
  }
}

TEST_F(LineInput, EchoesInTheCurrentAttributeAndLeavesTheCursorAfterTheText) {
  EXPECT_EQ(run("", 11, typed("42") + enter), "42");
  EXPECT_EQ(attrAt(liveScreen(), startX, rowY), 0x1E);
  EXPECT_EQ(attrAt(liveScreen(), rightX, rowY), 0x1E); // erased in the entry's colour
  EXPECT_EQ(console().cursorX, startX + 2);
  EXPECT_EQ(console().cursorY, rowY);
  // Rows above and below are untouched.
  EXPECT_EQ(rowText(liveScreen(), 5, 11, 40), "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(rowText(liveScreen(), 7, 11, 40), std::string(30, ' '));
}

TEST_F(LineInput, CursorIsShownWhileTyping) {
  bool visible = false;
  backend.key(charKey('a')).call([&] { visible = backend.cursor().visible; });
  EXPECT_EQ(run("", 11, enter), "a");
  EXPECT_TRUE(visible);
  EXPECT_FALSE(console().cursorVisible);
}

TEST_F(LineInput, BellIsTakenIntoTheTextAndBeepsWithoutMoving) {
  EXPECT_EQ(run("", 11, typed("a\ab") + enter), "a\ab");
  EXPECT_EQ(backend.beeps(), 1);
  // The bell takes no cell; the next key lands at start column plus the text's length.
  EXPECT_EQ(entryRow(), padded("a b"));
}

TEST_F(LineInput, LineFeedMovesTheEntryDownARow) {
  EXPECT_EQ(run("", 11, typed("a\nb") + enter), "a\nb");
  EXPECT_EQ(charAt(liveScreen(), startX, rowY), 'a');
  EXPECT_EQ(charAt(liveScreen(), startX + 1, rowY), ' ');
  // After the line feed the current row is the next one; "b" follows the text's length.
  EXPECT_EQ(rowText(liveScreen(), rowY + 1, startX, startX + 2), "  b");
  EXPECT_EQ(console().cursorY, rowY + 1);
}

} // namespace
