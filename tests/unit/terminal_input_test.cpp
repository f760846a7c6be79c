// The input state machine on a clock of the test's own: each case is a timeline of reads
// (bytes at a moment) and quiet moments (no bytes: the wait may run out), then the keys
// queued and whether anything still waits for more.
#include "vt/terminal_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vt::TerminalInput;
using screen::charKey;
using screen::KeyPress;
using screen::scanKey;
using Keys = std::vector<KeyPress>;

std::string describe(const Keys& keys) {
  std::string out;
  for (const KeyPress& k : keys)
    out += k.ch ? "ch " + std::to_string(k.ch) + "; " : "scan " + std::to_string(k.scan) + "; ";
  return out;
}

// One moment of a timeline: bytes read then, or (no bytes) a poll that timed out.
struct Step {
  TerminalInput::Millis at;
  std::optional<std::string> bytes;
};

Step read(TerminalInput::Millis at, std::string bytes) { return {at, std::move(bytes)}; }
Step quiet(TerminalInput::Millis at) { return {at, std::nullopt}; }

Keys drain(TerminalInput& input) {
  Keys out;
  while (input.hasKey()) out.push_back(input.takeKey());
  return out;
}

void run(TerminalInput& input, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.bytes)
      input.feed(*s.bytes, s.at);
    else
      input.decideIfDue(s.at);
  }
}

const std::string E = "\x1b";

struct Case {
  const char* what;
  std::vector<Step> steps;
  Keys keys;
  bool stillWaiting;
  int delayMs = 25;
};

TEST(TerminalInput, EscDelayTimeline) {
  const std::vector<Case> cases = {
      {"lone Esc just under the delay", {read(1000, E), quiet(1024)}, {}, true},
      {"lone Esc at the delay", {read(1000, E), quiet(1025)}, {charKey(27)}, false},
      {"lone Esc well past the delay", {read(1000, E), quiet(1400)}, {charKey(27)}, false},
      {"Alt: a letter just within the delay",
       {read(1000, E), read(1024, "a")},
       {scanKey(30)},
       false},
      {"a letter after the delay ran out is its own key",
       {read(1000, E), quiet(1026), read(1027, "a")},
       {charKey(27), charKey('a')},
       false},
      {"a late letter with no poll between still joins as Alt",
       {read(1000, E), read(1100, "a")},
       {scanKey(30)},
       false},
      {"a sequence split across two reads",
       {read(1000, E + "[2"), read(1010, "1;2~")},
       {scanKey(93)},
       false},
      {"a split sequence waits, counted from its last byte",
       {read(1000, E + "[2"), read(1020, "1"), quiet(1040)},
       {},
       true},
      {"a split sequence cut off by the wait is dropped, the rest typed afresh",
       {read(1000, E + "[21;"), quiet(1025), read(1030, "2~")},
       {charKey('2'), charKey('~')},
       false},
      {"Esc [ with nothing after is Alt+[",
       {read(1000, E + "["), quiet(1025)},
       {scanKey(26)},
       false},
      // A second Esc always starts a key of its own, however close behind the first.
      {"Esc Esc in one read: the first Esc at once, the second waits",
       {read(1000, E + E)},
       {charKey(27)},
       true},
      {"Esc Esc in one read, then the wait",
       {read(1000, E + E), quiet(1025)},
       {charKey(27), charKey(27)},
       false},
      {"Esc Esc in two reads within the delay, then the wait",
       {read(1000, E), read(1010, E), quiet(1035)},
       {charKey(27), charKey(27)},
       false},
      {"Esc Esc [ B in one read is Esc, then Down",
       {read(1000, E + E + "[B")},
       {charKey(27), scanKey(80)},
       false},
      {"Esc Esc x in one read is Esc, then Alt-X",
       {read(1000, E + E + "x")},
       {charKey(27), scanKey(45)},
       false},
      {"Esc, then Esc [ B within the delay",
       {read(1000, E), read(1005, E + "[B")},
       {charKey(27), scanKey(80)},
       false},
      {"Esc, the wait runs out, Esc again",
       {read(1000, E), quiet(1025), read(1030, E), quiet(1055)},
       {charKey(27), charKey(27)},
       false},
      {"a longer delay keeps Esc and a letter together",
       {read(1000, E), quiet(1300), read(1300, "a")},
       {scanKey(30)},
       false,
       3000},
      {"a delay of 0 decides at once", {read(1000, E), quiet(1000)}, {charKey(27)}, false, 0},
      {"keys with nothing pending need no wait",
       {read(1000, "ab"), quiet(1000)},
       {charKey('a'), charKey('b')},
       false},
  };
  for (const Case& c : cases) {
    TerminalInput input(c.delayMs, true);
    run(input, c.steps);
    EXPECT_EQ(describe(drain(input)), describe(c.keys)) << c.what;
    EXPECT_EQ(input.waitingForMore(), c.stillWaiting) << c.what;
  }
}

TEST(TerminalInput, WaitLimitCountsDownFromTheLastByte) {
  TerminalInput input(25, true);
  EXPECT_EQ(input.waitLimitMs(1000), -1); // nothing pending: wait as long as the caller likes
  input.feed(E, 1000);
  EXPECT_EQ(input.waitLimitMs(1000), 25);
  EXPECT_EQ(input.waitLimitMs(1010), 15);
  input.feed("[2", 1020); // more bytes restart the wait
  EXPECT_EQ(input.waitLimitMs(1030), 15);
  EXPECT_EQ(input.waitLimitMs(1100), 0); // overdue: never negative
  EXPECT_FALSE(input.decideIfDue(1044));
  EXPECT_TRUE(input.decideIfDue(1045));
  EXPECT_EQ(input.waitLimitMs(1045), -1);
  EXPECT_FALSE(input.decideIfDue(2000)); // nothing left to decide
}

TEST(TerminalInput, AdmitMayChangeOrRefuseKeys) {
  TerminalInput input(25, true);
  input.setAdmit([](KeyPress& key) {
    if (key.ch == 'x') return false;
    if (key == scanKey(73)) key = scanKey(132);
    return true;
  });
  input.feed("ax" + E + "[5~b", 1000);
  input.feed(E, 1001);
  input.decideIfDue(1026);
  EXPECT_EQ(describe(drain(input)),
            describe({charKey('a'), scanKey(132), charKey('b'), charKey(27)}));
}

TEST(TerminalInput, QueueKeepsOrderAcrossReads) {
  TerminalInput input(25, true);
  input.feed("a" + E + "O", 1000);
  input.feed("Q", 1005);
  EXPECT_TRUE(input.hasKey());
  EXPECT_EQ(input.takeKey(), charKey('a'));
  input.feed("\xc3", 1010); // half a UTF-8 character waits like a sequence
  EXPECT_TRUE(input.waitingForMore());
  input.feed("\xa9", 1012);
  EXPECT_EQ(describe(drain(input)), describe({scanKey(60), charKey(0x82)}));
  EXPECT_FALSE(input.hasKey());
}

// A screen that a click closes takes the report only when it is the next input: a key
// before it stays for the screen below, and the report is still there after it.
TEST(TerminalInput, TakeMouseTakesOnlyAReportAtTheFront) {
  TerminalInput input(25, true);
  screen::MouseReport report;
  EXPECT_FALSE(input.takeMouse(report));
  input.feed("a" + E + "[<0;12;7M", 1000);
  EXPECT_FALSE(input.takeMouse(report));
  EXPECT_EQ(input.takeKey(), charKey('a'));
  ASSERT_TRUE(input.takeMouse(report));
  EXPECT_EQ(report.x, 12);
  EXPECT_EQ(report.y, 7);
  EXPECT_EQ(report.button, screen::MouseReport::Button::left);
  EXPECT_FALSE(input.hasKey());
}

// A typed character that code page 437 shows on a control code is counted for the caller's
// beep and never queued, in whichever read it comes; the keys around it are queued.
TEST(TerminalInput, TypedCharactersOnControlCodesAreRefused) {
  TerminalInput input(25, true);
  const std::string note = "\xe2\x99\xaa", left = "\xe2\x86\x90", circle = "\xe2\x97\x8b";
  const std::string house = "\xe2\x8c\x82";
  EXPECT_EQ(input.feed("a" + note + "b" + left + circle, 1000), 3u);
  EXPECT_EQ(input.feed(house.substr(0, 2), 1001), 0u); // half of it waits
  EXPECT_EQ(input.feed(house.substr(2) + "c", 1002), 1u);
  EXPECT_EQ(input.feed("\r", 1003), 0u); // the real Enter is no character: never refused
  EXPECT_EQ(describe(drain(input)),
            describe({charKey('a'), charKey('b'), charKey('c'), charKey(13)}));
  EXPECT_FALSE(input.waitingForMore());
}

// An escape sequence that never ends, pasted in reads of a terminal's size: nothing of it is
// queued while it lasts, and what follows its end, or the wait that cuts it off, is typed.
TEST(TerminalInput, AnEndlessSequenceIsDroppedWhole) {
  const std::string block(4096, '1');
  struct Ending {
    const char* what;
    std::vector<Step> after;
    Keys keys;
  };
  const std::vector<Ending> endings = {
      {"ended by its final byte", {read(900, "Axy")}, {charKey('x'), charKey('y')}},
      {"ended by the next key's Esc", {read(900, E + "[B" + "z")}, {scanKey(80), charKey('z')}},
      {"cut off by the wait", {quiet(924), read(925, "q")}, {charKey('q')}},
  };
  for (const Ending& ending : endings) {
    TerminalInput input(25, true);
    input.feed("q" + E + "[", 0);
    EXPECT_EQ(describe(drain(input)), describe({charKey('q')}));
    for (TerminalInput::Millis at = 0; at < 768; ++at) { // 3 MB
      input.feed(block, at);
      input.decideIfDue(at);
    }
    EXPECT_FALSE(input.hasKey()) << ending.what;
    EXPECT_TRUE(input.waitingForMore()) << ending.what;
    run(input, ending.after);
    EXPECT_EQ(describe(drain(input)), describe(ending.keys)) << ending.what;
    EXPECT_FALSE(input.waitingForMore()) << ending.what;
  }
}

TEST(TerminalInput, EscapeDelayFromTheEnvironmentValue) {
  struct DelayCase {
    const char* value;
    int ms;
  };
  const std::vector<DelayCase> cases = {
      {nullptr, vt::defaultEscapeDelayMs},
      {"", vt::defaultEscapeDelayMs},
      {"0", 0},
      {"100", 100},
      {"3000", 3000},
      {"10000", 10000},
      {"99999999", 10000},
      {"-5", vt::defaultEscapeDelayMs},
      {"12ms", vt::defaultEscapeDelayMs},
      {"abc", vt::defaultEscapeDelayMs},
  };
  for (const DelayCase& c : cases)
    EXPECT_EQ(vt::escapeDelayFrom(c.value), c.ms) << (c.value ? c.value : "(unset)");
}

} // namespace

namespace {

// The cursor-shape answer among the first bytes: taken out whole, however it is cut up
// and whatever comes around it, and never decoded as Alt-P and typing; what only looks
// like its beginning is keys, at once or once the Esc delay has run out.
TEST(TerminalInput, TheCursorShapeAnswerIsTakenOutOfTheKeys) {
  const std::string answer = E + "P1$r5 q" + E + "\\";
  const struct {
    const char* what;
    std::vector<Step> steps;
    Keys keys;
    int shape; // -2: no answer taken
  } cases[] = {
      {"alone", {read(1000, answer)}, {}, 5},
      {"before a key", {read(1000, answer + "v")}, {charKey('v')}, 5},
      {"after a key", {read(1000, "v" + answer)}, {charKey('v')}, 5},
      {"in three reads",
       {read(1000, E + "P1"), read(1010, "$r2 "), read(1020, "q" + E + "\\v")},
       {charKey('v')},
       2},
      {"cut just after Esc", {read(1000, "v" + E), read(1010, answer.substr(1))}, {charKey('v')}, 5},
      {"the terminal cannot tell", {read(1000, E + "P0$r" + E + "\\")}, {}, -1},
      {"a lone Esc held, then Esc", {read(1000, E), quiet(1030)}, {charKey(27)}, -2},
      {"Alt-P then a letter", {read(1000, E + "P"), read(1010, "x"), quiet(1040)},
       {scanKey(25), charKey('x')}, -2},
      {"an arrow key", {read(1000, E + "[A")}, {scanKey(72)}, -2},
  };
  for (const auto& c : cases) {
    TerminalInput input(25, true);
    input.lookForShapeReply();
    run(input, c.steps);
    EXPECT_EQ(describe(drain(input)), describe(c.keys)) << c.what;
    int shape = -2;
    const bool answered = input.takeShapeReply(shape);
    EXPECT_EQ(answered, c.shape != -2) << c.what;
    if (answered) {
      EXPECT_EQ(shape, c.shape) << c.what;
    }
    EXPECT_FALSE(input.takeShapeReply(shape)) << c.what << ": taken once";
    EXPECT_FALSE(input.waitingForMore()) << c.what;
  }
  // Not looked for, the same bytes are keys as ever.
  TerminalInput input(25, true);
  input.feed(E + "P", 1000);
  input.decideIfDue(1030);
  int shape = 0;
  EXPECT_FALSE(input.takeShapeReply(shape));
  EXPECT_EQ(describe(drain(input)), describe({scanKey(25)}));
}

} // namespace
