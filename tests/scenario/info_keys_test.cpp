// The information screens through the whole program: the title at start-up, Shift-F10,
// Alt-A and Alt-G, and the closing key acting in the main loop afterwards.
#include <gtest/gtest.h>

#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using screen::charKey;
using screen::scanKey;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

class InfoKeys : public ::testing::Test {
protected:
  void SetUp() override {
    records = {CharacterBuilder("Ann").build(), samples::emptyRecord(),
               CharacterBuilder("Bo").build()};
    dir.write("ROSTER.CHR", samples::rosterFile(records));
  }
  testsupport::RunResult run(ScriptedBackend& backend) { return testsupport::runProgram(backend); }
  // The main screen with nothing open, as the main loop shows it after Esc.
  screen::TextScreen mainScreen() {
    screen::TextScreen shown{};
    ScriptedBackend backend;
    backend.esc().call([&] { shown = liveScreen(); }).scan(scan::altX);
    run(backend);
    return shown;
  }
  static bool titleOpen(const screen::TextScreen& s) {
    return charAt(s, 24, 8) == 0xC9 && rowText(s, 11, 27, 54) == "Bard's Tale Construction Set";
  }
  static bool authorInfoOpen(const screen::TextScreen& s) {
    return rowText(s, 2, 34, 44) == "AUTHOR INFO" && charAt(s, 38, 4) == 0xC2;
  }
  static bool gameVersionOpen(const screen::TextScreen& s) {
    return rowText(s, 9, 35, 46) == "GAME VERSION";
  }
  TempDir dir;
  std::vector<roster::CharacterRecord> records;
};

TEST_F(InfoKeys, StartupTitleWithAKeyAlreadyWaitingMakesOnePass) {
  screen::TextScreen shown{};
  ScriptedBackend backend;
  backend.call([&] { shown = liveScreen(); }).esc().scan(scan::altX);
  const auto result = run(backend);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.exhausted);
  EXPECT_EQ(backend.polls(), 1); // the main loop itself never polls
  EXPECT_TRUE(titleOpen(shown)) << testsupport::screenDump(shown);
  for (int x = 27; x <= 54; ++x) EXPECT_EQ(attrAt(shown, x, 11), 0x70) << x;
  EXPECT_EQ(screen::windowDepth(), 0u);
}

TEST_F(InfoKeys, StartupTitleAnimatesUntilTheKeyArrives) {
  ScriptedBackend backend;
  backend.key(charKey(27), 37).scan(scan::altX);
  EXPECT_EQ(run(backend).status, 0);
  EXPECT_EQ(backend.polls(), 38);
}

// Keys that are not commands only close the box: the main screen is back cell for cell
// and nothing else happened.
TEST_F(InfoKeys, NonCommandKeysOnlyClose) {
  const screen::TextScreen expected = mainScreen();
  ASSERT_FALSE(titleOpen(expected));
  struct Case {
    const char* what;
    std::vector<screen::KeyPress> opening; // after the start-up title is closed by Esc
    screen::KeyPress closing;
  };
  const std::vector<Case> cases = {
      {"title by Enter", {}, charKey(13)},
      {"title by z", {}, charKey('z')},
      {"title by F10", {}, scanKey(scan::f10)},
      {"Shift-F10 title by Esc", {charKey(27), scanKey(scan::shiftF10)}, charKey(27)},
      {"author info by Enter", {charKey(27), scanKey(scan::altA)}, charKey(13)},
      {"game version by Esc", {charKey(27), scanKey(scan::altG)}, charKey(27)},
      {"game version by Down", {charKey(27), scanKey(scan::altG)}, scanKey(scan::down)},
  };
  for (const auto& c : cases) {
    screen::TextScreen shown{};
    ScriptedBackend backend;
    for (const auto& k : c.opening) backend.key(k);
    backend.key(c.closing, 2).call([&] { shown = liveScreen(); }).scan(scan::altX);
    const auto result = run(backend);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(backend.keysLeft(), 0u) << c.what;
    EXPECT_EQ(shown, expected) << c.what << "\n" << testsupport::screenDump(shown);
    EXPECT_FALSE(roster::roster().modified) << c.what;
    EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(records)) << c.what;
  }
}

TEST_F(InfoKeys, QuitKeysClosingTheTitleQuitAtOnce) {
  for (const auto& closing : {charKey('q'), charKey('Q'), scanKey(scan::altX), scanKey(scan::altQ)}) {
    ScriptedBackend backend;
    backend.key(closing, 3).ch('q'); // a spare key the program must never reach
    const auto result = run(backend);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.exhausted);
    EXPECT_EQ(backend.keysLeft(), 1u) << int(closing.ch) << "/" << int(closing.scan);
  }
}

TEST_F(InfoKeys, F2ClosingTheTitleSaves) {
  ScriptedBackend backend;
  backend.key(scanKey(scan::f2), 5).scan(scan::altX);
  EXPECT_EQ(run(backend).status, 0);
  // A save keeps only the occupied slots: the empty middle one is gone.
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({records[0], records[2]}));
}

TEST_F(InfoKeys, RestoreKeyClosingTheTitleMarks) {
  screen::TextScreen shown{};
  ScriptedBackend backend;
  backend.key(charKey('r'), 1).call([&] { shown = liveScreen(); }).ch('q').esc().scan(scan::altX).ch('n');
  EXPECT_EQ(run(backend).status, 0);
  EXPECT_EQ(charAt(shown, 67, 3), '*');
  EXPECT_FALSE(titleOpen(shown));
}

// The closing key of each box opens the same box again; a second key then closes it.
TEST_F(InfoKeys, EachBoxsOwnKeyShowsItAgain) {
  struct Case {
    const char* what;
    std::vector<screen::KeyPress> opening;
    screen::KeyPress again;
    bool (*isOpen)(const screen::TextScreen&);
  };
  const std::vector<Case> cases = {
      {"title", {}, scanKey(scan::shiftF10), titleOpen},
      {"author info", {charKey(27), scanKey(scan::altA)}, scanKey(scan::altA), authorInfoOpen},
      {"game version", {charKey(27), scanKey(scan::altG)}, scanKey(scan::altG), gameVersionOpen},
  };
  for (const auto& c : cases) {
    screen::TextScreen reopened{};
    std::size_t depth = 0;
    ScriptedBackend backend;
    for (const auto& k : c.opening) backend.key(k);
    backend.key(c.again, 4).call([&] {
      reopened = liveScreen();
      depth = screen::windowDepth();
    });
    backend.key(charKey(27), 2).scan(scan::altX);
    const auto result = run(backend);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_FALSE(result.exhausted) << c.what;
    EXPECT_TRUE(c.isOpen(reopened)) << c.what << "\n" << testsupport::screenDump(reopened);
    EXPECT_EQ(depth, 2u) << c.what; // the main screen and the box
  }
}

TEST_F(InfoKeys, BoxesLeaveMenuStatusAndMarkerAlone) {
  screen::TextScreen during{}, after{};
  ScriptedBackend backend;
  backend.esc().ch('r').scan(scan::altA).call([&] { during = liveScreen(); });
  backend.esc().call([&] { after = liveScreen(); }).ch('q').esc().scan(scan::altX).ch('n');
  EXPECT_EQ(run(backend).status, 0);
  ASSERT_TRUE(authorInfoOpen(during));
  EXPECT_EQ(attrAt(during, 5, 1), 0x74); // hot letters stay red
  EXPECT_EQ(rowText(during, 25, 1, 8), " F2-Save");
  EXPECT_EQ(charAt(after, 67, 3), '*'); // covered by the box while it was open
  EXPECT_TRUE(roster::roster().modified);
}

} // namespace
