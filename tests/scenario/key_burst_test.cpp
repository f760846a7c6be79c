// Keys that arrive together (a held key's repeats, a paste, keys queued over a slow link)
// are handled before the screen is shown again: a burst gives one frame, and the screen
// after it is the one the same keys give one by one. A frame still comes once the burst
// has gone on for burstFrameMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

std::vector<roster::CharacterRecord> named(int count) {
  std::vector<roster::CharacterRecord> records;
  for (int i = 1; i <= count; ++i)
    records.push_back(CharacterBuilder("N" + std::to_string(i)).level(i).build());
  return records;
}

struct Ending {
  screen::TextScreen shown{};
  screen::Cursor cursor{};
  int burstFrames = 0; // presents from the burst's first key to the run's end
};

// A fake clock: the burst may last as long as the machine takes.
int64_t stoppedClock() { return 0; }

Ending run(const TempDir& dir, const std::vector<screen::KeyPress>& before,
           const std::vector<screen::KeyPress>& burst, bool asBurst) {
  dir.write("ROSTER.CHR", samples::rosterFile(named(100)));
  ScriptedBackend backend;
  backend.setLooksAhead(asBurst);
  int presentsBefore = 0;
  backend.call([] { screen::console().clock = stoppedClock; });
  for (const screen::KeyPress& k : before) backend.key(k);
  // Every key before the burst shown, as a person who waits would see it.
  backend.call([&] {
    presentsBefore = backend.presents();
    screen::presentScreen();
  });
  for (const screen::KeyPress& k : burst) backend.key(k);
  const auto result = testsupport::runProgram(backend);
  EXPECT_TRUE(result.exhausted);
  return {backend.screen(), backend.cursor(), backend.presents() - presentsBefore - 1};
}

std::vector<screen::KeyPress> times(int n, screen::KeyPress k) { return std::vector(n, k); }

TEST(KeyBurst, ABurstGivesOneFrameAndTheScreenTheKeysGiveOneByOne) {
  using screen::charKey;
  using screen::scanKey;
  struct Case {
    const char* what;
    std::vector<screen::KeyPress> before, burst;
  };
  std::vector<screen::KeyPress> mixed;
  for (int i = 0; i < 30; ++i)
    for (uint8_t s : {scan::down, scan::down, scan::up, scan::pgDn}) mixed.push_back(scanKey(s));
  const Case cases[] = {
      {"99 PgDn on the sheet", {charKey(27), charKey('v')}, times(99, scanKey(scan::pgDn))},
      {"the character list scrolled", {charKey(27), scanKey(scan::f3)}, times(60, scanKey(scan::down))},
      {"down, down, up and PgDn in the list", {charKey(27), scanKey(scan::f3)}, mixed},
      // Keys that open and close screens inside the burst: none is lost or reordered.
      {"the sheet opened and paged in the burst",
       {charKey(27)},
       {charKey('v'), scanKey(scan::pgDn), scanKey(scan::pgDn), charKey(27), scanKey(scan::f3),
        scanKey(scan::end), scanKey(scan::up), charKey(13), scanKey(scan::pgUp)}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Ending oneByOne = run(dir, c.before, c.burst, false);
    const Ending together = run(dir, c.before, c.burst, true);
    EXPECT_EQ(testsupport::screenDump(together.shown), testsupport::screenDump(oneByOne.shown))
        << c.what;
    EXPECT_TRUE(together.shown == oneByOne.shown) << c.what; // the colours too
    EXPECT_EQ(together.cursor.x, oneByOne.cursor.x) << c.what;
    EXPECT_EQ(together.cursor.y, oneByOne.cursor.y) << c.what;
    EXPECT_EQ(together.cursor.visible, oneByOne.cursor.visible) << c.what;
    EXPECT_GE(oneByOne.burstFrames, int(c.burst.size())) << c.what;
    EXPECT_LE(together.burstFrames, 2) << c.what;
    EXPECT_GE(together.burstFrames, 1) << c.what; // the end of the burst is shown
  }
}

} // namespace
