// The main screen and the main loop, through the whole program.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/main_screen.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

// Writes a three-record roster into a temporary directory before each test, then drives the
// program with keys queued on a ScriptedBackend. The steps run in order while the program is
// running, so a test that needs to see a screen in mid-run copies it from a call() step. After the
// run, the tests look at the exit status, the saved file and whether the script ran out of keys.
class MainLoop : public ::testing::Test {
protected:
  void SetUp() override {
    // Ann's current values are below their maxima and her condition is set, so Restore has
    // something to change. The empty record between the two characters shows what a save does with
    // a gap.
    records = {CharacterBuilder("Ann").hitPoints(3, 30).spellPoints(1, 9).level(5).curLevel(2)
                   .condition(7).ability(1, 4, 17).ability(5, 0, 12).build(),
               samples::emptyRecord(),
               CharacterBuilder("Bo").build()};
    dir.write("ROSTER.CHR", samples::rosterFile(records));
  }
  testsupport::RunResult run(ScriptedBackend& backend) { return testsupport::runProgram(backend); }
  TempDir dir;
  std::vector<roster::CharacterRecord> records;
};

TEST_F(MainLoop, MainScreenLayout) {
  screen::TextScreen shown{};
  ScriptedBackend backend;
  // The Esc closes the title screen. The copy has to be taken inside the script, because the
  // screen is put back when the program ends.
  backend.esc().call([&] { shown = liveScreen(); }).scan(scan::altX);
  EXPECT_EQ(run(backend).status, 0);
  EXPECT_EQ(rowText(shown, 1), "    View/Edit    Restore    Quit" + std::string(48, ' '));
  // The hot letters are V, R and Q: four blanks put V in column 5, and the words and gaps after it
  // put R in 18 and Q in 29.
  for (int x = 1; x <= 80; ++x)
    EXPECT_EQ(attrAt(shown, x, 1), x == 5 || x == 18 || x == 29 ? 0x74 : 0x70) << x;
  EXPECT_EQ(charAt(shown, 1, 2), 0xC9);
  EXPECT_EQ(charAt(shown, 80, 2), 0xBB);
  // The title has 28 characters, so 26 columns remain on either side and it fills 27 to 54. The
  // frame runs right up to it, with no blank between.
  EXPECT_EQ(rowText(shown, 2, 27, 54), "Bard's Tale Construction Set");
  EXPECT_EQ(attrAt(shown, 27, 2), 0x1F);
  EXPECT_EQ(charAt(shown, 26, 2), 0xCD);
  EXPECT_EQ(attrAt(shown, 26, 2), 0x17);
  for (int y = 3; y <= 23; ++y) {
    EXPECT_EQ(charAt(shown, 1, y), 0xBA);
    EXPECT_EQ(charAt(shown, 80, y), 0xBA);
    EXPECT_EQ(attrAt(shown, 40, y), y == 3 ? 0x17 : 0x10) << y;
  }
  EXPECT_EQ(charAt(shown, 1, 24), 0xC8);
  EXPECT_EQ(charAt(shown, 80, 24), 0xBC);
  // Column 67 is kept for the unsaved marker and is blank here, since nothing has changed yet.
  EXPECT_EQ(rowText(shown, 3, 67, 79), "  ROSTER.CHR ");
  EXPECT_EQ(attrAt(shown, 69, 3), 0x17);
  EXPECT_EQ(rowText(shown, 25, 1, 12), " F2-Save  Al");
  EXPECT_EQ(attrAt(shown, 2, 25), 0x74);
  EXPECT_EQ(attrAt(shown, 4, 25), 0x70);
}

// The hint in the work area's last row, quiet light grey on blue, and the columns each key
// label says it takes, which are where it is drawn.
TEST_F(MainLoop, HintLineNamesTheFirstKeysToKnow) {
  screen::TextScreen shown{};
  ScriptedBackend backend;
  backend.esc().call([&] { shown = liveScreen(); }).scan(scan::altX);
  EXPECT_EQ(run(backend).status, 0);
  const std::string hint = " F1 Help   F3 Characters   Ctrl-Z Undo";
  EXPECT_EQ(rowText(shown, 23, 2, 79), hint + std::string(78 - hint.size(), ' '));
  const auto keys = editor::hintKeys();
  // Stops the test on a wrong count, because the checks below index up to keys[2].
  ASSERT_EQ(keys.size(), 3u);
  for (const editor::HintKey& key : keys) {
    // The cells from first to last must hold exactly the label, so a range one column too wide or
    // too narrow fails here.
    EXPECT_EQ(rowText(shown, editor::hintRow, key.first, key.last), key.label);
    for (int x = key.first; x <= key.last; ++x) EXPECT_EQ(attrAt(shown, x, 23), 0x17) << x;
  }
  EXPECT_EQ(keys[0].scanCode, scan::f1);
  EXPECT_EQ(keys[1].scanCode, 61); // F3
  EXPECT_EQ(keys[2].key, 26);      // Ctrl-Z
}

TEST_F(MainLoop, QuitWithoutChangesEndsAtOnceAndRestoresTheStartScreen) {
  ScriptedBackend backend;
  // No answer follows the q. If the program asked about saving, the script would run out and
  // exhausted would be true.
  backend.esc().ch('q');
  const auto result = run(backend);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.exhausted);
  EXPECT_EQ(screen::windowDepth(), 0u);
  EXPECT_EQ(rowText(backend.screen(), 1), std::string(80, ' ')); // the blank start screen
  EXPECT_TRUE(backend.cursor().visible);
  EXPECT_TRUE(backend.closed());
  // The file still has its empty record, which a save would have dropped, so nothing was written.
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(records));
}

TEST_F(MainLoop, RestoreRefillsCurrentValuesAndMarks) {
  ScriptedBackend backend;
  backend.esc().ch('r').scan(scan::f2).scan(scan::altX);
  run(backend);
  const auto saved = dir.read("ROSTER.CHR");
  // Three records were loaded and two come back: the save leaves out the empty one, and Bo moves
  // up to byte 94.
  ASSERT_EQ(saved.size(), 2 * 94u);
  // Builds the expected record from Ann's original, so that a byte Restore should not touch also
  // fails the comparison if it changes.
  auto expected = records[0];
  expected.setCurHP(30);
  expected.setCurSP(9);
  expected.setCurLevel(5);
  expected.setCondition(0);
  expected.setCurAbility(1, 17);
  expected.setCurAbility(5, 12);
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 94),
            std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.end()));
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 94, saved.end()),
            std::vector<uint8_t>(records[2].bytes.begin(), records[2].bytes.end()));
}

TEST_F(MainLoop, MarkerFollowsTheUnsavedChanges) {
  screen::TextScreen marked{}, saved{};
  ScriptedBackend backend;
  // Restore is what makes the roster differ from the file here, this time through Alt-R instead of
  // the letter.
  backend.esc().scan(scan::altR).call([&] { marked = liveScreen(); });
  backend.scan(scan::f2).call([&] { saved = liveScreen(); }).scan(scan::altQ);
  EXPECT_EQ(run(backend).status, 0); // quit right after a save asks nothing
  EXPECT_EQ(charAt(marked, 67, 3), '*');
  EXPECT_EQ(attrAt(marked, 67, 3), 0x17);
  EXPECT_EQ(charAt(saved, 67, 3), ' ');
}

// One answer to the quit question: saved tells whether the file must differ afterwards, quits
// whether the program must end.
struct QuitCase {
  const char* what;
  std::vector<screen::KeyPress> answer;
  bool saved;
  bool quits;
};

TEST_F(MainLoop, QuitQuestionOutcomes) {
  using screen::charKey;
  using screen::scanKey;
  // The question goes by the key's number, whether it came as a character or a scan code: 121 is
  // the code of 'y', 78 that of 'N' and 27 that of Esc. Scan code 72 matches none of them and is
  // ignored.
  const std::vector<QuitCase> cases = {
      {"Y", {charKey('Y')}, true, true},
      {"y", {charKey('y')}, true, true},
      {"n", {charKey('n')}, false, true},
      {"others ignored, then N", {charKey(13), charKey(' '), scanKey(72), charKey('N')}, false, true},
      {"scan code 121 counts as Y", {scanKey(121)}, true, true},
      {"scan code 78 counts as N", {scanKey(78)}, false, true},
      {"Esc goes back", {charKey(27)}, false, false},
      {"scan code 27 goes back", {scanKey(27)}, false, false},
  };
  for (const auto& c : cases) {
    // Cases answered with Y overwrite the file, so every case starts by putting the original back.
    dir.write("ROSTER.CHR", samples::rosterFile(records));
    screen::TextScreen asking{};
    ScriptedBackend backend;
    backend.esc().ch('r').ch('Q').call([&] { asking = liveScreen(); });
    for (const auto& k : c.answer) backend.key(k);
    const auto result = run(backend);
    EXPECT_EQ(rowText(asking, 6, 8, 42), " ROSTER.CHR not saved. Save? (Y/N) ") << c.what;
    // The text is 35 columns wide and the title takes 6 of the line above it. The other 29 are
    // split 14 to the left and 15 to the right. Note that rowText takes the row first, while
    // charAt and attrAt take the column first.
    EXPECT_EQ(rowText(asking, 5, 7, 43), "\xDA" + std::string(14, '\xC4') + "Verify" +
                                             std::string(15, '\xC4') + "\xBF")
        << c.what;
    EXPECT_EQ(attrAt(asking, 7, 5), 0x7F) << c.what;
    EXPECT_EQ(attrAt(asking, 44, 6), 8) << c.what; // shadow
    EXPECT_EQ(attrAt(asking, 5, 1), 0x70) << c.what; // hot letters black while asking
    EXPECT_EQ(rowText(asking, 25, 1, 9), " Press Y ") << c.what;
    // A case that goes back to the main loop has no keys left to end the program, so running out
    // is the expected result there.
    EXPECT_EQ(result.exhausted, !c.quits) << c.what;
    if (c.quits) {
      EXPECT_EQ(result.status, 0) << c.what;
    }
    EXPECT_EQ(dir.read("ROSTER.CHR") != samples::rosterFile(records), c.saved) << c.what;
    // The run stopped in the main loop without ending normally, so the roster and the live screen
    // can still be inspected as they were left.
    if (!c.quits) {
      EXPECT_TRUE(roster::roster().modified) << c.what;
      EXPECT_EQ(attrAt(liveScreen(), 5, 1), 0x74) << c.what;
      EXPECT_EQ(rowText(liveScreen(), 25, 1, 8), " F2-Save") << c.what;
      EXPECT_EQ(charAt(liveScreen(), 67, 3), '*') << c.what;
    }
  }
}

// Y to the quit question with a save that fails: the program must not end and take the
// changes with it. It stays in the main loop with the marker; a later save can succeed.
TEST_F(MainLoop, QuitWithAFailedSaveStaysInTheMainLoop) {
  screen::TextScreen afterError{};
  ScriptedBackend backend;
  backend.esc().ch('r').call([&] {
    // Done after the roster has been loaded and restored, so that only the save meets the
    // read-only file.
    std::filesystem::permissions(dir.path() / "ROSTER.CHR", std::filesystem::perms::owner_read);
  });
  // The blank closes the error message. The screen is copied after that, and the file is made
  // writable again for the second attempt.
  backend.ch('q').ch('y').ch(' ').call([&] {
    afterError = liveScreen();
    std::filesystem::permissions(dir.path() / "ROSTER.CHR",
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::owner_write);
  });
  backend.ch('q').ch('y');
  const auto result = run(backend);
  EXPECT_FALSE(result.exhausted);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(charAt(afterError, 67, 3), '*');
  EXPECT_EQ(attrAt(afterError, 5, 1), 0x74); // waiting for a command again
  EXPECT_EQ(rowText(afterError, 25, 1, 8), " F2-Save");
  EXPECT_EQ(screen::windowDepth(), 0u);
  const auto saved = dir.read("ROSTER.CHR");
  // Also guards the index below. Ann's record comes first, so the field's offset within a record
  // is its offset in the file, and 30 is her restored value in place of 3.
  ASSERT_EQ(saved.size(), 2 * 94u); // the second Y saved the restored roster
  EXPECT_EQ(saved[roster::offset::curHP], 30);
}

TEST_F(MainLoop, CtrlCAndOtherKeysEndNothing) {
  ScriptedBackend backend;
  // Alt-X comes last to show that none of the keys before it opened something that would swallow
  // it.
  backend.esc().ch(3).ch('z').scan(scan::f10).scan(scan::altX);
  const auto result = run(backend);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.exhausted);
}

TEST_F(MainLoop, LongFileNamesKeepTheirEndAndLayOut) {
  const std::string name(60, 'r');
  dir.write(name, samples::rosterFile(records));
  screen::TextScreen asking{};
  ScriptedBackend backend;
  // Esc takes back the first quit question, so the second q has to ask again before n can end the
  // run.
  backend.esc().ch('r').ch('q').call([&] { asking = liveScreen(); }).esc().ch('q').ch('n');
  EXPECT_EQ(testsupport::runProgram(backend, {name}).status, 0);
  // A name of 60 letters is cut to 46 columns: three dots and its last 43 characters, in capitals.
  // It then fills columns 33 to 78, with the marker two columns before it, as for a short name.
  const std::string shown = "..." + std::string(43, 'R');
  EXPECT_EQ(rowText(asking, 3, 33, 78), shown);
  EXPECT_EQ(charAt(asking, 31, 3), '*');
  // The line has 70 columns: a leading blank, 46 for the name and 23 for the rest, which makes 77
  // the last one.
  EXPECT_EQ(rowText(asking, 6, 8, 8 + 46 + 23), " " + shown + " not saved. Save? (Y/N)");
}

} // namespace
