// The pick list: its key table, returned keys, scroll marks, redraw modes, and what it
// does with positions a caller got wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_editor.h"
#include "screen/console.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen_text.h"

using namespace screen;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::rowUtf8;
using testsupport::ScriptedBackend;

namespace {

constexpr uint8_t listAttr = 0x70;
constexpr uint8_t barAttr = 0x0F;
constexpr uint8_t edge = 0xC4; // the frame's own bottom edge
constexpr uint8_t down = 25, upDown = 18, up = 24;
// The window every case runs in: columns 30 to 43, rows from 3 down.
constexpr int left = 30, right = 43, firstRow = 3;

std::vector<std::string> numberedItems(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

// A screen whose every cell is recognisable, a list window filled with dots in the list's
// attribute (what a page redraw would replace), and a frame edge under it for the mark.
void prepareWindow(int rows) {
  testsupport::resetAll();
  testsupport::busyScreen(0x1E);
  for (int x = left - 1; x <= right + 1; ++x)
    console().cells[cellIndex(x, firstRow + rows)] = Cell{edge, listAttr};
  setWindow(left, firstRow, right, firstRow + rows - 1);
  console().currentAttr = listAttr;
  for (int y = firstRow; y < firstRow + rows; ++y)
    for (int x = left; x <= right; ++x) console().cells[cellIndex(x, y)] = Cell{'.', listAttr};
}

struct Call {
  uint16_t key = 0;
  int16_t selected, top;
};

Call runList(const std::vector<std::string>& items, int count, int16_t top, int16_t selected,
             ScriptedBackend& backend, Redraw redraw = Redraw::none, uint8_t capacity = 12) {
  attachBackend(&backend);
  Call call{0, selected, top};
  pickFromList(items, capacity, uint16_t(count), call.selected, call.top, call.key, redraw);
  attachBackend(nullptr);
  return call;
}

// Cells changed outside a list window of `rows` lines, the character of the mark cell
// under its right end aside: the mark is the list's to draw, but not its colour.
std::string changedOutsideWindow(const TextScreen& before, TextScreen after, int rows) {
  const int mark = cellIndex(right, firstRow + rows);
  after[mark].ch = before[mark].ch;
  return testsupport::changedOutside(before, after,
                                     Rect{left, firstRow, right, uint8_t(firstRow + rows - 1)});
}

struct KeyCase {
  const char* what;
  int n, rows;
  int16_t top, selected;
  KeyPress key;
  int16_t wantTop, wantSelected;
  uint8_t wantMark;
  bool redrawn;
  uint16_t returns; // 0: the key did not end the call and the Esc behind it did
};

KeyPress ch(uint8_t c) { return charKey(c); }
KeyPress sc(uint8_t s) { return scanKey(s); }

const KeyCase keyCases[] = {
    // Up and Down: inside the page, at its edges, at the ends of the list.
    {"Down inside the page", 30, 21, 1, 5, sc(scan::down), 1, 6, down, false, 0},
    {"Down at the page's last line scrolls", 30, 21, 1, 21, sc(scan::down), 2, 22, upDown, true, 0},
    {"Down on the last item", 30, 21, 10, 30, sc(scan::down), 10, 30, up, false, 0},
    {"Up inside the page", 30, 21, 5, 9, sc(scan::up), 5, 8, upDown, false, 0},
    {"Up at the page's first line scrolls", 30, 21, 5, 5, sc(scan::up), 4, 4, upDown, true, 0},
    {"Up scrolling to the top", 30, 21, 2, 2, sc(scan::up), 1, 1, down, true, 0},
    {"Up on item 1", 30, 21, 1, 1, sc(scan::up), 1, 1, down, false, 0},
    // Home and End stay within the page.
    {"Home on the fourth line", 30, 21, 5, 8, sc(scan::home), 5, 5, upDown, false, 0},
    {"Home on the first line", 30, 21, 5, 5, sc(scan::home), 5, 5, upDown, false, 0},
    {"End", 30, 21, 5, 8, sc(scan::end), 5, 25, upDown, false, 0},
    {"End on the last line", 30, 21, 5, 25, sc(scan::end), 5, 25, upDown, false, 0},
    // Paging, with the clamps.
    {"Ctrl-PgDn", 30, 21, 2, 22, sc(scan::ctrlPgDn), 10, 30, up, true, 0},
    {"PgUp raises top to 1", 30, 21, 10, 30, sc(scan::pgUp), 1, 9, down, true, 0},
    {"PgDn lowers top to N-R+1", 30, 21, 1, 5, sc(scan::pgDn), 10, 26, up, true, 0},
    {"PgDn on the last page", 30, 21, 10, 12, sc(scan::pgDn), 10, 30, up, false, 0},
    {"PgDn on the last item", 30, 21, 10, 30, sc(scan::pgDn), 10, 30, up, false, 0},
    {"PgUp on the first page", 30, 21, 1, 12, sc(scan::pgUp), 1, 1, down, false, 0},
    {"PgUp on item 1", 30, 21, 1, 1, sc(scan::pgUp), 1, 1, down, false, 0},
    {"PgUp by a whole page", 50, 10, 25, 28, sc(scan::pgUp), 15, 18, upDown, true, 0},
    {"PgDn by a whole page", 50, 10, 15, 18, sc(scan::pgDn), 25, 28, upDown, true, 0},
    {"PgUp clamps top alone", 30, 21, 3, 23, sc(scan::pgUp), 1, 2, down, true, 0},
    {"PgUp clamps both", 30, 21, 2, 5, sc(scan::pgUp), 1, 1, down, true, 0},
    {"PgDn clamps selected alone", 40, 10, 22, 31, sc(scan::pgDn), 31, 40, up, true, 0},
    {"Ctrl-PgUp", 30, 21, 10, 20, sc(scan::ctrlPgUp), 1, 1, down, true, 0},
    {"Ctrl-PgUp on the first page", 30, 21, 1, 12, sc(scan::ctrlPgUp), 1, 1, down, false, 0},
    {"Ctrl-PgDn on the last page", 30, 21, 10, 12, sc(scan::ctrlPgDn), 10, 30, up, false, 0},
    {"Ctrl-PgDn on the last item", 30, 21, 10, 30, sc(scan::ctrlPgDn), 10, 30, up, false, 0},
    // A list that exactly fills its window never scrolls and never shows a mark.
    {"full list PgDn", 7, 7, 1, 2, sc(scan::pgDn), 1, 7, edge, false, 0},
    {"full list Ctrl-PgDn", 7, 7, 1, 2, sc(scan::ctrlPgDn), 1, 7, edge, false, 0},
    {"full list PgUp", 7, 7, 1, 6, sc(scan::pgUp), 1, 1, edge, false, 0},
    {"full list Ctrl-PgUp", 7, 7, 1, 6, sc(scan::ctrlPgUp), 1, 1, edge, false, 0},
    {"full list Down on N", 7, 7, 1, 7, sc(scan::down), 1, 7, edge, false, 0},
    {"full list Up on 1", 7, 7, 1, 1, sc(scan::up), 1, 1, edge, false, 0},
    // Keys that end the call, keeping the positions.
    {"Enter", 30, 21, 3, 7, ch(13), 3, 7, upDown, false, 13},
    {"Esc", 30, 21, 3, 7, ch(27), 3, 7, upDown, false, 27},
    {"Ctrl-A", 5, 5, 1, 2, ch(1), 1, 2, edge, false, 1},
    {"Backspace", 5, 5, 1, 2, ch(8), 1, 2, edge, false, 8},
    {"Tab", 5, 5, 1, 2, ch(9), 1, 2, edge, false, 9},
    {"Ctrl-Enter", 5, 5, 1, 2, ch(10), 1, 2, edge, false, 10},
    {"Ctrl-Z", 5, 5, 1, 2, ch(26), 1, 2, edge, false, 26},
    {"F1", 5, 5, 1, 2, sc(scan::f1), 1, 2, edge, false, 315},
    {"F2", 5, 5, 1, 2, sc(scan::f2), 1, 2, edge, false, 316},
    {"F10", 5, 5, 1, 2, sc(scan::f10), 1, 2, edge, false, 324},
    // Keys that are ignored.
    {"a letter", 5, 5, 1, 2, ch('a'), 1, 2, edge, false, 0},
    {"a digit", 5, 5, 1, 2, ch('5'), 1, 2, edge, false, 0},
    {"the space bar", 5, 5, 1, 2, ch(' '), 1, 2, edge, false, 0},
    {"code 28", 5, 5, 1, 2, ch(28), 1, 2, edge, false, 0},
    {"code 255", 5, 5, 1, 2, ch(255), 1, 2, edge, false, 0},
    {"Shift-F1", 5, 5, 1, 2, sc(84), 1, 2, edge, false, 0},
    {"Alt-A", 5, 5, 1, 2, sc(scan::altA), 1, 2, edge, false, 0},
    {"Insert", 5, 5, 1, 2, sc(scan::insert), 1, 2, edge, false, 0},
    {"Delete", 5, 5, 1, 2, sc(scan::del), 1, 2, edge, false, 0},
    {"Left", 5, 5, 1, 2, sc(scan::left), 1, 2, edge, false, 0},
    {"F11", 5, 5, 1, 2, sc(133), 1, 2, edge, false, 0},
    // Calls against the rules: positions clamped first, nothing read or painted outside.
    {"no items", 0, 4, 1, 1, sc(scan::down), 1, 1, edge, false, 0},
    {"no items, Ctrl-PgDn", 0, 4, 3, 2, sc(scan::ctrlPgDn), 1, 1, edge, false, 0},
    {"no items, F1 still returns", 0, 4, 1, 1, sc(scan::f1), 1, 1, edge, false, 315},
    {"window taller than the list, End", 3, 6, 1, 1, sc(scan::end), 1, 3, edge, false, 0},
    {"window taller than the list, Ctrl-PgDn", 3, 6, 1, 2, sc(scan::ctrlPgDn), 1, 3, edge, false, 0},
    {"window taller than the list, PgDn", 3, 6, 1, 1, sc(scan::pgDn), 1, 3, edge, false, 0},
    {"window taller, top past 1", 3, 6, 2, 3, sc(scan::up), 1, 2, edge, true, 0},
    {"selected below the page", 30, 21, 1, 25, sc(scan::home), 5, 5, upDown, true, 0},
    {"selected above the page", 30, 21, 8, 3, ch('x'), 3, 3, upDown, true, 0},
    {"selected beyond N", 7, 7, 1, 40, sc(scan::up), 1, 6, edge, false, 0},
    {"selected and top 0", 7, 7, 0, 0, ch('x'), 1, 1, edge, true, 0},
    {"negative positions", 30, 21, -4, -9, sc(scan::down), 1, 2, down, true, 0},
    {"top beyond the last page", 30, 21, 20, 25, ch('x'), 10, 25, up, true, 0},
};

TEST(PickList, KeyTable) {
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(c.what);
    const auto items = numberedItems(c.n);
    prepareWindow(c.rows);
    const TextScreen before = liveScreen();
    ScriptedBackend backend;
    backend.key(c.key).esc();
    const Call call = runList(items, c.n, c.top, c.selected, backend);
    const TextScreen& s = liveScreen();

    EXPECT_EQ(call.key, c.returns ? c.returns : 27);
    EXPECT_EQ(backend.keysLeft(), c.returns ? 1u : 0u);
    EXPECT_EQ(call.top, c.wantTop);
    EXPECT_EQ(call.selected, c.wantSelected);
    EXPECT_EQ(charAt(s, right, firstRow + c.rows), c.wantMark);
    EXPECT_EQ(changedOutsideWindow(before, s, c.rows), "");
    const int shown = std::min(c.rows, c.n);
    for (int line = 1; line <= c.rows; ++line) {
      const int y = firstRow + line - 1;
      const int item = c.wantTop + line - 1;
      std::string expected(right - left + 1, '.');
      if (c.redrawn) {
        expected.assign(right - left + 1, ' ');
        if (line <= shown) expected.replace(1, items[item - 1].size(), items[item - 1]);
      }
      EXPECT_EQ(rowText(s, y, left, right), expected) << "line " << line;
      const bool bar = c.n > 0 && item == c.wantSelected;
      for (int x = left; x <= right; ++x)
        ASSERT_EQ(attrAt(s, x, y), bar ? barAttr : listAttr) << "line " << line << " x " << x;
    }
  }
}

// The walk through thirty items in a window of 21 lines, one call per key, positions kept
// between the calls as a caller keeps them.
TEST(PickList, ThirtyItemWalkInOneRun) {
  const auto items = numberedItems(30);
  prepareWindow(21);
  ScriptedBackend backend;
  std::vector<std::pair<std::string, uint8_t>> seen;
  auto look = [&] {
    seen.emplace_back(rowText(liveScreen(), firstRow, left + 1, left + 7),
                      charAt(liveScreen(), right, firstRow + 21));
  };
  backend.call(look).scan(scan::down).call(look).scan(scan::ctrlPgDn).call(look)
      .scan(scan::pgUp).call(look).esc();
  const Call call = runList(items, 30, 1, 21, backend, Redraw::page);
  EXPECT_EQ(call.key, 27);
  EXPECT_EQ(call.top, 1);
  EXPECT_EQ(call.selected, 9);
  const std::vector<std::pair<std::string, uint8_t>> expected = {
      {"Item 1 ", down}, {"Item 2 ", upDown}, {"Item 10", up}, {"Item 1 ", down}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(attrAt(liveScreen(), left, firstRow + 8), barAttr);
}

TEST(PickList, MovingWithinThePageChangesOnlyAttributesOfTwoLines) {
  const auto items = numberedItems(30);
  prepareWindow(21);
  TextScreen first{}, second{};
  ScriptedBackend backend;
  backend.call([&] { first = liveScreen(); }).scan(scan::end);
  backend.call([&] { second = liveScreen(); }).esc();
  runList(items, 30, 4, 6, backend, Redraw::page);
  int changedLines = 0;
  for (int y = 1; y <= screenHeight; ++y) {
    bool changed = false;
    for (int x = 1; x <= screenWidth; ++x) {
      ASSERT_EQ(first[cellIndex(x, y)].ch, second[cellIndex(x, y)].ch) << x << "," << y;
      changed = changed || first[cellIndex(x, y)].attr != second[cellIndex(x, y)].attr;
    }
    changedLines += changed;
  }
  EXPECT_EQ(changedLines, 2);
  EXPECT_EQ(attrAt(second, left, firstRow + 2), listAttr); // item 6, the old bar
  EXPECT_EQ(attrAt(second, right, firstRow + 20), barAttr); // item 24, the last line
}

TEST(PickList, RedrawModes) {
  auto items = numberedItems(5);
  // Mode 2: the whole window cleared and every visible item drawn from column 2.
  prepareWindow(5);
  ScriptedBackend first;
  first.esc();
  runList(items, 5, 1, 3, first, Redraw::page);
  for (int line = 1; line <= 5; ++line)
    EXPECT_EQ(rowText(liveScreen(), firstRow + line - 1, left, right),
              " Item " + std::to_string(line) + std::string(7, ' '));

  // Mode 1: only the selected line is rewritten, cleared first so no old text remains.
  for (auto& item : items) item = "New";
  ScriptedBackend second;
  second.esc();
  runList(items, 5, 1, 3, second, Redraw::selectedLine);
  EXPECT_EQ(rowText(liveScreen(), firstRow + 2, left, right), " New" + std::string(10, ' '));
  EXPECT_EQ(rowText(liveScreen(), firstRow + 1, left, right), " Item 2" + std::string(7, ' '));
  EXPECT_EQ(rowText(liveScreen(), firstRow + 3, left, right), " Item 4" + std::string(7, ' '));

  // No redraw draws nothing: only the bar moves onto the selected line.
  prepareWindow(5);
  ScriptedBackend other;
  other.esc();
  runList(items, 5, 1, 3, other, Redraw::none);
  for (int line = 1; line <= 5; ++line)
    EXPECT_EQ(rowText(liveScreen(), firstRow + line - 1, left, right), std::string(14, '.'))
        << "line " << line;
  EXPECT_EQ(attrAt(liveScreen(), left, firstRow + 2), barAttr);
}

TEST(PickList, ItemsAreCutToTheirCapacityAndToTheWindow) {
  const std::vector<std::string> items = {"Magician: 12", "A text far longer than the window"};
  prepareWindow(2);
  ScriptedBackend backend;
  backend.esc();
  runList(items, 2, 1, 2, backend, Redraw::page, 11);
  EXPECT_EQ(rowText(liveScreen(), firstRow, left, right), " Magician: 1  ");
  prepareWindow(2);
  const TextScreen before = liveScreen();
  ScriptedBackend wide;
  wide.esc();
  runList(items, 2, 1, 2, wide, Redraw::page, 254);
  EXPECT_EQ(rowText(liveScreen(), firstRow + 1, left, right), " A text far lo");
  EXPECT_EQ(changedOutsideWindow(before, liveScreen(), 2), "");
  // The bar covers exactly the window's width, column 1 included, and stays after return.
  EXPECT_EQ(attrAt(liveScreen(), left - 1, firstRow + 1), 0x1E);
  EXPECT_EQ(attrAt(liveScreen(), left, firstRow + 1), barAttr);
  EXPECT_EQ(attrAt(liveScreen(), right, firstRow + 1), barAttr);
  EXPECT_EQ(attrAt(liveScreen(), right + 1, firstRow + 1), 0x1E);
}

// A count larger than the items handed over reads only what is there.
TEST(PickList, CountBeyondTheItemsReadsOnlyTheItems) {
  const auto items = numberedItems(3);
  prepareWindow(7);
  const TextScreen before = liveScreen();
  ScriptedBackend backend;
  backend.scan(scan::ctrlPgDn).esc();
  const Call call = runList(items, 7, 1, 1, backend, Redraw::page);
  EXPECT_EQ(call.selected, 3);
  EXPECT_EQ(rowText(liveScreen(), firstRow + 2, left, right), " Item 3" + std::string(7, ' '));
  EXPECT_EQ(rowText(liveScreen(), firstRow + 3, left, right), std::string(14, ' '));
  EXPECT_EQ(changedOutsideWindow(before, liveScreen(), 7), "");
  EXPECT_EQ(charAt(liveScreen(), right, firstRow + 7), edge);
}

// A window on the last screen row has no room for a mark and a window one column wide no
// room for text; neither writes anywhere else.
TEST(PickList, WindowsWithoutRoomForMarkOrText) {
  const auto items = numberedItems(10);
  testsupport::resetAll();
  setWindow(10, 21, 20, 25);
  console().currentAttr = listAttr;
  TextScreen before = liveScreen();
  ScriptedBackend backend;
  backend.scan(scan::down).esc();
  const Call call = runList(items, 10, 1, 1, backend, Redraw::page);
  EXPECT_EQ(call.selected, 2);
  EXPECT_EQ(testsupport::changedOutside(before, liveScreen(), Rect{10, 21, 20, 25}), "");

  testsupport::resetAll();
  setWindow(40, 5, 40, 9);
  console().currentAttr = listAttr;
  console().cursorX = 10; // a cursor left outside the window must not draw a line there
  console().cursorY = 7;
  before = liveScreen();
  ScriptedBackend narrow;
  narrow.esc();
  runList(items, 10, 1, 3, narrow, Redraw::selectedLine);
  // The window and its mark cell.
  EXPECT_EQ(testsupport::changedOutside(before, liveScreen(), Rect{40, 5, 40, 10}), "");
  EXPECT_EQ(attrAt(liveScreen(), 40, 7), barAttr);
}

} // namespace

namespace {

// A caller may name further keys that end a call: printable characters come back as
// themselves, the named extended keys as 256 + scan code; the rest stays as it was.
TEST(PickList, EndingKeysACallerNames) {
  const uint8_t extra[] = {scan::insert, scan::del};
  const EndingKeys ending{true, extra};
  const struct {
    KeyPress key;
    uint16_t returns; // 0: handled inside, the Esc after it ends the call
  } cases[] = {
      {charKey('a'), 'a'},     {charKey('Z'), 'Z'},  {charKey(' '), ' '},
      {charKey(255), 255},     {scanKey(scan::insert), 256 + scan::insert},
      {scanKey(scan::del), 256 + scan::del},        {scanKey(scan::f5), 256 + scan::f5},
      {charKey(13), 13},       {scanKey(scan::right), 0},
  };
  const auto items = numberedItems(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.returns);
    prepareWindow(5);
    ScriptedBackend backend;
    backend.key(c.key).esc();
    attachBackend(&backend);
    Call call{0, 2, 1};
    pickFromList(items, 12, 5, call.selected, call.top, call.key, Redraw::none, ending);
    attachBackend(nullptr);
    EXPECT_EQ(call.key, c.returns ? c.returns : 27);
    EXPECT_EQ(call.selected, 2);
    // Without them the same keys are what they always were.
    prepareWindow(5);
    ScriptedBackend plain;
    plain.key(c.key).esc();
    const Call before = runList(items, 5, 1, 2, plain);
    const bool usual = c.returns == 13 || c.returns == 256 + scan::f5;
    EXPECT_EQ(before.key, usual ? c.returns : 27);
  }
}

} // namespace
