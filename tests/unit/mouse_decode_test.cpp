// Mouse reports in the key decoder: the SGR and X10 forms as one table, then reports cut
// across reads, mixed with keys and malformed; and the pure decisions around them (which
// terminals are asked, the environment's switch, the place on the centred cells).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoded_keys.h"
#include "vt/key_table.h"
#include "vt/mouse_mode.h"
#include "vt/screen_encoder.h"

namespace {

using screen::charKey;
using screen::KeyPress;
using screen::MouseReport;
using screen::scanKey;
using Button = MouseReport::Button;
using Keys = std::vector<KeyPress>;

const std::string E = "\x1b";

std::string describe(const Keys& keys) {
  std::string out;
  for (const KeyPress& k : keys) {
    if (k.ch) {
      out += "ch " + std::to_string(k.ch) + "; ";
    } else if (k.scan != screen::scan::mouse) {
      out += "scan " + std::to_string(k.scan) + "; ";
    } else {
      const MouseReport& m = k.mouse;
      out += "mouse b" + std::to_string(int(m.button)) + (m.release ? " up" : " down") + " m" +
             std::to_string(m.modifiers) + " " + std::to_string(m.x) + "," + std::to_string(m.y) +
             "; ";
    }
  }
  return out;
}

using testsupport::decodeAll;

KeyPress report(Button b, int x, int y, bool release = false, uint8_t modifiers = 0) {
  MouseReport m;
  m.button = b;
  m.x = x;
  m.y = y;
  m.release = release;
  m.modifiers = modifiers;
  return screen::mouseKey(m);
}

struct Case {
  std::string bytes;
  Keys keys;
};

TEST(MouseDecode, ReportsGiveTheirButtonPlaceAndModifiers) {
  const std::vector<Case> cases = {
      // SGR: press M, release m; the place 1-based.
      {E + "[<0;5;1M", {report(Button::left, 5, 1)}},
      {E + "[<0;5;1m", {report(Button::left, 5, 1, true)}},
      {E + "[<1;80;25M", {report(Button::middle, 80, 25)}},
      {E + "[<2;3;4M", {report(Button::right, 3, 4)}},
      {E + "[<64;10;12M", {report(Button::wheelUp, 10, 12)}},
      {E + "[<65;10;12M", {report(Button::wheelDown, 10, 12)}},
      {E + "[<66;10;12M", {report(Button::other, 10, 12)}}, // the wheel sideways
      {E + "[<32;7;7M", {report(Button::other, 7, 7)}},     // a drag
      {E + "[<128;7;7M", {report(Button::other, 7, 7)}},    // an eighth button
      // Shift 4, Alt 8, Ctrl 16 on the button.
      {E + "[<4;2;2M", {report(Button::left, 2, 2, false, 1)}},
      {E + "[<8;2;2M", {report(Button::left, 2, 2, false, 2)}},
      {E + "[<18;2;2M", {report(Button::right, 2, 2, false, 4)}},
      // A place beyond 223, which only the SGR form can give.
      {E + "[<0;300;120M", {report(Button::left, 300, 120)}},
      {E + "[<0;99999;99999M", {report(Button::left, 99999, 99999)}},
      // X10: "CSI M" and three bytes of 32 + value; 3 is a release of some button.
      {E + "[M" + "\x20\x25\x21", {report(Button::left, 5, 1)}},
      {E + "[M" + "\x22\x21\x21", {report(Button::right, 1, 1)}},
      {E + "[M" + "\x23\x21\x21", {report(Button::other, 1, 1, true)}},
      {E + "[M" + "\x60\x2a\x2b", {report(Button::wheelUp, 10, 11)}},
      {E + "[M" + "\x20\xff\xff", {report(Button::left, 223, 223)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(decodeAll(c.bytes)), describe(c.keys)) << c.bytes.substr(1);
}

TEST(MouseDecode, MalformedReportsAreDroppedAndNeverType) {
  const std::vector<Case> cases = {
      {E + "[<0;5M" + "a", {charKey('a')}},     // two numbers
      {E + "[<0;5;1;2M" + "a", {charKey('a')}}, // four
      {E + "[<0;;1M" + "a", {charKey('a')}},    // an empty one
      {E + "[<;5;1M" + "a", {charKey('a')}},
      {E + "[<0;0;1M" + "a", {charKey('a')}}, // a place of 0
      {E + "[<0;5;1X" + "a", {charKey('a')}}, // no M or m at the end
      {E + "[<0:5:1M" + "a", {charKey('a')}}, // colons
      {E + "[<0;5;1<M" + "a", {charKey('a')}},
      {E + "[<M" + "a", {charKey('a')}},
      {E + "[<0;123456;1M" + "a", {charKey('a')}}, // longer than any report: dropped as it comes
      {E + "[<0;5" + E + "OQ", {scanKey(60)}},     // cut off by the next key
      {E + "[<0;5\r", {charKey(13)}},              // ... or a control key
      {E + "[M" + "\x20\x20\x21" + "a", {charKey('a')}}, // column 0 in the X10 form
      {E + "[M" + "\x1f\x21\x21" + "a", {charKey('a')}}, // a button byte below 32
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(decodeAll(c.bytes)), describe(c.keys)) << c.bytes.substr(1);
}

TEST(MouseDecode, ReportsCutAcrossReadsJoinUp) {
  for (const std::string& sequence : {E + "[<65;120;40M", E + "[M" + "\x20\x25\x21"}) {
    const Keys whole = decodeAll(sequence);
    ASSERT_EQ(whole.size(), 1u);
    for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
      vt::keys::Decoder d;
      Keys out;
      vt::keys::feed(d, sequence.substr(0, cut), out);
      EXPECT_TRUE(out.empty()) << "cut at " << cut;
      EXPECT_TRUE(vt::keys::waitingForMore(d)) << "cut at " << cut;
      vt::keys::feed(d, sequence.substr(cut), out);
      EXPECT_EQ(describe(out), describe(whole)) << "cut at " << cut;
      EXPECT_FALSE(vt::keys::waitingForMore(d));
    }
  }
}

TEST(MouseDecode, ReportsBetweenKeysInOneRead) {
  vt::keys::Decoder d;
  Keys out;
  vt::keys::feed(d, "v" + E + "[<0;5;1M" + E + "[<0;5;1m" + E + "OQ" + E + "[<64;1;1M" + "x", out);
  EXPECT_EQ(describe(out),
            describe({charKey('v'), report(Button::left, 5, 1), report(Button::left, 5, 1, true),
                      scanKey(60), report(Button::wheelUp, 1, 1), charKey('x')}));
  EXPECT_FALSE(vt::keys::waitingForMore(d));
}

TEST(MouseDecode, AReportCutByTheWaitIsDroppedNotTyped) {
  vt::keys::Decoder d;
  Keys out;
  vt::keys::feed(d, E + "[<0;12;", out);
  vt::keys::timeOut(d, out);
  EXPECT_TRUE(out.empty());
  vt::keys::feed(d, "a", out);
  EXPECT_EQ(describe(out), describe({charKey('a')}));
}

TEST(MouseMode, AskedOfTerminalsThatReportTheMouse) {
  vt::TerminalCaps plain, withKmous;
  withKmous[vt::Cap::kmous] = "\x1b[<";
  struct Terminal {
    const char* term;
    const vt::TerminalCaps& caps;
    bool asked;
  };
  const Terminal terminals[] = {
      {"xterm-256color", plain, true},
      {"tmux-256color", plain, true},
      {"screen.xterm-256color", plain, true},
      {"rxvt-unicode-256color", plain, true},
      {"alacritty", plain, true},
      {"foot", plain, true},
      {"xterm-kitty", plain, true},
      {"linux", plain, false},
      {"vt100", plain, false},
      {"dumb", plain, false},
      {"vt220", withKmous, true},
      {"linux", withKmous, true},
  };
  for (const Terminal& t : terminals)
    EXPECT_EQ(vt::terminalReportsMouse(t.term, t.caps), t.asked) << t.term;
}

TEST(MouseMode, OnlyZeroInTheEnvironmentTurnsItOff) {
  EXPECT_TRUE(vt::mouseAllowedBy(nullptr));
  EXPECT_TRUE(vt::mouseAllowedBy(""));
  EXPECT_TRUE(vt::mouseAllowedBy("1"));
  EXPECT_TRUE(vt::mouseAllowedBy("00"));
  EXPECT_FALSE(vt::mouseAllowedBy("0"));
}

TEST(MouseMode, ThePlaceMapsThroughTheOffsetTheCellsAreDrawnAt) {
  vt::EncoderSetup setup;
  vt::placeCells(setup, 35, 100); // the cells centred: 10 columns and 5 rows in
  struct Place {
    int column, row, x, y;
  };
  const Place places[] = {
      {11, 6, 1, 1}, {90, 30, 80, 25}, {15, 7, 5, 2},  {10, 6, 0, 0},
      {11, 5, 0, 0}, {91, 10, 0, 0},   {20, 31, 0, 0},
  };
  for (const Place& p : places) {
    MouseReport m;
    m.x = p.column;
    m.y = p.row;
    const MouseReport cell = vt::onCells(setup, m);
    EXPECT_EQ(cell.x, p.x) << p.column << "," << p.row;
    EXPECT_EQ(cell.y, p.y) << p.column << "," << p.row;
  }
  vt::placeCells(setup, 25, 80); // exactly the size: no offset
  MouseReport corner;
  corner.x = 80;
  corner.y = 25;
  EXPECT_EQ(vt::onCells(setup, corner).x, 80);
}

TEST(MouseMode, TheSecondPressOnTheSameCellInTimeIsADoubleClick) {
  struct Press {
    Button button;
    int x, y;
    std::int64_t at;
    bool release, doubled;
  };
  // One timeline: each press judged against the ones before it.
  const Press presses[] = {
      {Button::left, 5, 5, 1000, false, false},
      {Button::left, 5, 5, 1000, true, false},   // a release changes nothing
      {Button::left, 5, 5, 1400, false, true},   // 400 ms: still a double click
      {Button::left, 5, 5, 1500, false, false},  // a third press starts afresh
      {Button::left, 5, 5, 1901, false, false},  // 401 ms: too late
      {Button::left, 6, 5, 2000, false, false},  // another cell
      {Button::right, 6, 5, 2100, false, false}, // another button
      {Button::left, 6, 5, 2200, false, false},
      {Button::wheelDown, 6, 5, 2250, false, false}, // the wheel is no press
      {Button::left, 6, 5, 2300, false, true},
  };
  vt::ClickMemory memory;
  for (const Press& p : presses) {
    MouseReport m;
    m.button = p.button;
    m.x = p.x;
    m.y = p.y;
    m.release = p.release;
    vt::markDoubleClick(memory, m, p.at);
    EXPECT_EQ(m.doubled, p.doubled) << "at " << p.at;
  }
}

} // namespace
