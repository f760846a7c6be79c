// The value-change dialog on its own: reading numbers, their decimal text, the box, its
// texts, refusing and asking again, and giving back everything it covered.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "roster/roster.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "screen_text.h"
#include "sheet/value_dialog.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;

namespace {

// Feeds number texts to the parser, checks the decimal text of 32-bit values, and drives the whole
// dialog with scripted keys over a filled screen. In the dialog tests SetUp records the screen as
// it stood, run queues a callback that copies the screen at the first wait for a key, then the
// typed entries, and expectGivenBack compares the end state with the recorded one. Queued keys
// must be in place before changeValue is called, because it returns only once it has its answer.
struct NumberCase {
  const char* text;
  std::optional<int32_t> value; // none: not a number
};

// The accepted form is leading spaces, at most one sign, an optional $ for hexadecimal, then
// digits to the very end. A decimal magnitude stops at 2147483647, but hexadecimal may fill all 32
// bits, so $FFFFFFFF reads as -1 and -$FFFFFFFF as 1.
TEST(ParseNumber, EveryForm) {
  const std::vector<NumberCase> cases = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"00000000042", 42},
      {"  42", 42},
      {" 4", 4},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {" $1F", 31},
      {"-$1", -1},
      {" -$1", -1},
      {"+$10", 16},
      {"$0000000001", 1},
      // 32-bit edges
      {"2147483647", INT32_MAX},
      {"-2147483647", -INT32_MAX},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt}, // the magnitude is checked before the sign
      {"99999999999", std::nullopt},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$ffffffff", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT32_MIN}, // negation wraps in 32 bits
      {"$100000000", std::nullopt},
      {"$FFFFFFFFF", std::nullopt},
      // no digits at all
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"-$", std::nullopt},
      // anything after, before or between
      {"42 ", std::nullopt},
      {"4 2", std::nullopt},
      {"$1F ", std::nullopt},
      {"$ 1", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"5-", std::nullopt},
      {"$-1", std::nullopt},
      {"$$1", std::nullopt},
      {"1A", std::nullopt},
      {"$G", std::nullopt},
      {"0x1F", std::nullopt},
      {"1e3", std::nullopt},
      {"\t5", std::nullopt},
      {"5\r", std::nullopt},
      {"\xB2", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    // No case expects 12345, so a parser that reports success without storing a result is caught.
    int32_t value = 12345;
    const bool ok = sheet::parseNumber(c.text, value);
    EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    if (ok && c.value) {
      EXPECT_EQ(value, *c.value) << '"' << c.text << '"';
    }
  }
}

TEST(NumberText, ShortestDecimal) {
  // INT32_MIN is the edge to watch: its magnitude does not fit in int32_t, so negating it first
  // would overflow.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {32767, "32767"}, {-32768, "-32768"},
      {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(sheet::numberText(value), text) << value;
}

// The dialog called directly over a busy screen that stands in for the sheet.
class ValueDialog : public ::testing::Test {
protected:
  // Also called by hand inside loops, so it has to rebuild the whole starting state, including an
  // empty key script.
  void SetUp() override {
    testsupport::resetAll();
    backend = ScriptedBackend{};
    attachBackend(&backend);
    testsupport::busyScreen();
    showStatus(" Before the ~dialog~ opened");
    setWindow(4, 3, 26, 15);
    moveCursor(5, 6);
    console().currentAttr = 0x1E;
    // Taken last, so that the status line drawn above is part of what the dialog must give back.
    before = liveScreen();
  }
  // The console was handed the address of a fixture member, so it is detached before the fixture
  // goes away. Tests that call this by hand get it run once more by the framework, which must do
  // no harm.
  void TearDown() override { attachBackend(nullptr); }

  // Runs the dialog; `during` is the screen while it first waits for a key.
  int32_t run(std::string_view label, int column, int row, int32_t current, int32_t minimum,
              int32_t maximum, const std::vector<std::string>& entries, bool escAtEnd = false) {
    // Queued ahead of the keys, so it runs after the box is drawn and before anything is typed.
    backend.call([&] {
      during = liveScreen();
      duringCursor = backend.cursor();
    });
    // An empty entry is a bare Enter.
    for (const std::string& e : entries) backend.text(e).enter();
    if (escAtEnd) backend.esc();
    return sheet::changeValue(label, uint8_t(column), uint8_t(row), 2, current, minimum,
                              maximum);
  }
  // Fits only runs that leave the value alone: the comparison covers the whole screen, and an
  // accepted change is expected to show a star at column 67, row 3.
  void expectGivenBack(const char* what) {
    EXPECT_EQ(liveScreen(), before) << what;
    const Rect& w = console().currentWindow;
    EXPECT_EQ(w.left, 4) << what;
    EXPECT_EQ(w.top, 3) << what;
    EXPECT_EQ(w.right, 26) << what;
    EXPECT_EQ(w.bottom, 15) << what;
    EXPECT_EQ(cursorColumn(), 5) << what;
    EXPECT_EQ(cursorRow(), 6) << what;
    EXPECT_EQ(console().currentAttr, 0x1E) << what;
    EXPECT_FALSE(console().cursorVisible) << what;
    EXPECT_EQ(windowDepth(), 0u) << what;
  }

  ScriptedBackend backend;
  TextScreen before{}, during{};
  Cursor duringCursor{};
};

// Pads to the 35 columns between the side borders. The text must not be longer than that, or the
// unsigned subtraction wraps to a huge count.
std::string inner(std::string_view s) { return std::string(s) + std::string(35 - s.size(), ' '); }

TEST_F(ValueDialog, BoxTextsAndStatusLine) {
  EXPECT_EQ(run("max hit points", 21, 9, 25, 1, 32767, {""}), 25);
  const TextScreen& s = during;
  EXPECT_EQ(charAt(s, 21, 9), 0xDA);
  EXPECT_EQ(charAt(s, 57, 9), 0xBF);
  EXPECT_EQ(charAt(s, 21, 17), 0xC0);
  EXPECT_EQ(charAt(s, 57, 17), 0xD9);
  // The title has 21 characters, which leaves 14 of the 35 columns, seven on each side.
  EXPECT_EQ(rowText(s, 9, 22, 56),
            std::string(7, '\xC4') + "CHANGE MAX HIT POINTS" + std::string(7, '\xC4'));
  EXPECT_EQ(attrAt(s, 29, 9), 0x70);
  const char* rows[] = {"", "Current max hit points is 25.", "", "Range is 1..32767.", "",
                        "Enter new amount: ", ""};
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(charAt(s, 21, 10 + k), 0xB3);
    EXPECT_EQ(rowText(s, 10 + k, 22, 56), inner(rows[k])) << "row " << k + 1;
    for (int x = 21; x <= 57; ++x) EXPECT_EQ(attrAt(s, x, 10 + k), 0x70) << x << "," << 10 + k;
  }
  // Shadow two wide on the right from the second row, one row below from the third column.
  for (int y = 10; y <= 18; ++y) {
    EXPECT_EQ(attrAt(s, 58, y), 8) << y;
    EXPECT_EQ(attrAt(s, 59, y), 8) << y;
    EXPECT_EQ(charAt(s, 59, y), before[cellIndex(59, y)].ch) << y;
  }
  EXPECT_EQ(attrAt(s, 23, 18), 8);
  EXPECT_EQ(attrAt(s, 22, 18), before[cellIndex(22, 18)].attr);
  EXPECT_EQ(attrAt(s, 58, 9), before[cellIndex(58, 9)].attr);
  const std::string status = " Enter new max hit points or press Esc to leave it at 25";
  EXPECT_EQ(rowText(s, 25), status + std::string(80 - status.size(), ' '));
  // The text before Esc is 35 characters long, so the highlight covers columns 36 to 38.
  for (int x = 1; x <= 80; ++x)
    EXPECT_EQ(attrAt(s, x, 25), x >= 36 && x <= 38 ? 0x74 : 0x70) << x;
  EXPECT_TRUE(duringCursor.visible);
  // The inner window starts at column 22 and the prompt takes 18 cells, so typing starts at 22 +
  // 18 = 40.
  EXPECT_EQ(duringCursor.x, 40); // column 19 of the inner window
  EXPECT_EQ(duringCursor.y, 15);
  expectGivenBack("after an empty Enter");
  EXPECT_FALSE(roster::roster().modified);
}

TEST_F(ValueDialog, BoxPositionIsLimitedToTheScreen) {
  // The box is 37 wide and 9 high, so the last corner that fits is 80 - 36 = 44 and 25 - 8 = 17.
  // The shadow does not count towards the limit, and 0 is raised to 1.
  struct Case { int column, row, left, top; } cases[] = {
      {44, 17, 44, 17}, {45, 18, 44, 17}, {255, 255, 44, 17}, {0, 0, 1, 1}, {22, 8, 22, 8}};
  for (const Case& c : cases) {
    // Each case needs its own key script and a fresh `before`.
    SetUp();
    EXPECT_EQ(run("gold", c.column, c.row, 3, 0, 9, {}, true), 3);
    EXPECT_EQ(charAt(during, c.left, c.top), 0xDA) << c.column << "," << c.row;
    EXPECT_EQ(charAt(during, c.left + 36, c.top), 0xBF) << c.column << "," << c.row;
    EXPECT_EQ(rowText(during, c.top + 6, c.left + 1, c.left + 18), "Enter new amount: ");
    expectGivenBack("after Esc");
    TearDown();
  }
}

TEST_F(ValueDialog, RefusedEntriesAreAskedAgainInPlace) {
  // One picture is taken each time the dialog is ready for an entry: five before the refused texts
  // and one before 99. "0" and "100" are numbers outside 1..99; the other three are no numbers.
  std::vector<TextScreen> asked;
  for (const char* refused : {"abc", "0", "100", "4 2", "$"})
    backend.call([&] { asked.push_back(liveScreen()); }).text(refused).enter();
  backend.call([&] { asked.push_back(liveScreen()); }).text("99").enter();
  EXPECT_EQ(sheet::changeValue("level", 21, 9, 2, 5, 1, 99), 99);
  ASSERT_EQ(asked.size(), 6u);
  for (const TextScreen& s : asked) {
    // Blanks after the prompt show that the refused text was wiped before asking again.
    EXPECT_EQ(rowText(s, 15, 22, 56), inner("Enter new amount: "));
    EXPECT_EQ(rowText(s, 11, 22, 56), inner("Current level is 5."));
    EXPECT_EQ(rowText(s, 13, 22, 56), inner("Range is 1..99."));
  }
  EXPECT_TRUE(roster::roster().modified);
  EXPECT_EQ(charAt(liveScreen(), 67, 3), '*');
}

// The entries are typed in order, each with Enter, then Esc if escAtEnd is set. `marks` tells
// whether the roster must count as modified afterwards.
struct OutcomeCase {
  const char* what;
  int32_t current, minimum, maximum;
  std::vector<std::string> entries;
  bool escAtEnd;
  int32_t result;
  bool marks;
};

TEST_F(ValueDialog, Outcomes) {
  // Equality is judged on the number and not the text: $19 is 16 + 9 = 25, so nothing is marked.
  // The entry field takes eleven characters, so of 000000000012 the final 2 is lost and 1 is read.
  const std::vector<OutcomeCase> cases = {
      {"Esc keeps the value", 25, 1, 32767, {}, true, 25, false},
      {"Esc after refused text", 25, 1, 32767, {"x"}, true, 25, false},
      {"empty Enter keeps the value", 25, 1, 32767, {""}, false, 25, false},
      {"the same value is no change", 25, 1, 32767, {"25"}, false, 25, false},
      {"the same value in hexadecimal", 25, 1, 32767, {"$19"}, false, 25, false},
      {"a new value marks", 25, 1, 32767, {"26"}, false, 26, true},
      {"lowest and highest of base AC", 0, -32768, 32767, {"-32769", "-32768"}, false, -32768,
       true},
      {"highest base AC", 0, -32768, 32767, {"32768", "32767"}, false, 32767, true},
      {"the largest experience", 0, 0, INT32_MAX, {"2147483648", "2147483647"}, false,
       INT32_MAX, true},
      {"a level of 0 from the file is kept", 0, 1, 99, {}, true, 0, false},
      {"blanks before the digits", 5, 1, 99, {"  42"}, false, 42, true},
      {"the twelfth key is ignored", 5, 0, INT32_MAX, {"000000000012"}, false, 1, true},
  };
  for (const OutcomeCase& c : cases) {
    SetUp();
    EXPECT_EQ(run("value", 21, 9, c.current, c.minimum, c.maximum, c.entries, c.escAtEnd),
              c.result)
        << c.what;
    EXPECT_EQ(roster::roster().modified, c.marks) << c.what;
    // A key left over would mean the dialog closed too early, for example by accepting an entry it
    // should refuse.
    EXPECT_EQ(backend.keysLeft(), 0u) << c.what;
    if (!c.marks) expectGivenBack(c.what);
    TearDown();
  }
}

TEST_F(ValueDialog, OutOfRangeCurrentValueIsShownAsItIs) {
  EXPECT_EQ(run("level", 21, 9, 0, 1, 99, {}, true), 0);
  EXPECT_EQ(rowText(during, 11, 22, 56), inner("Current level is 0."));
  EXPECT_EQ(rowText(during, 25, 1, 46), " Enter new level or press Esc to leave it at 0");
  // The title has 12 characters, leaving 23 columns; the odd one goes to the right, 11 and 12.
  EXPECT_EQ(rowText(during, 9, 22, 56),
            std::string(11, '\xC4') + "CHANGE LEVEL" + std::string(12, '\xC4'));
}

} // namespace
