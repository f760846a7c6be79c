// Start-up checks and saving, through the whole program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

constexpr uint8_t altX = screen::scan::altX, f2 = screen::scan::f2;

// Whatever a case names in `args`, its `bytes` are written to ROSTER.CHR, so a case that names
// another file tests a name that is not there. `message` is compared with the whole of standard
// error, closing newline included.
struct StartCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<uint8_t> bytes;
  bool readOnly;
  std::string message;
};

// `advice` follows the full stop directly, so a caller that gives one must begin it with a space,
// as DirectoryIsRefused does.
std::string refusal(const std::string& typed, const std::string& why,
                    const std::string& advice = "") {
  return "vantor: Can't access " + typed + ": " + why + "." + advice + "\n";
}

// What a read-only roster gets: how to make it writable, not "Can't access".
std::string readOnly(const std::string& typed) {
  return "vantor: " + typed + " is read-only; make it writable with chmod u+w " + typed +
         " (vantor --list and --export read it as it is)\n";
}

// Standard error names the roster as typed and says why; the screen is never reached.
TEST(StartUp, RefusedRostersReportAndExitWithoutDrawing) {
  // `none` holds two full-size but empty slots. It is refused with the same words as a file of no
  // bytes or of 93, one byte short of a 94-byte record.
  const auto one = samples::rosterFile({CharacterBuilder("Ann").build()});
  const auto none = samples::rosterFile({samples::emptyRecord(), samples::emptyRecord()});
  std::vector<StartCase> cases = {
      {"read-only", {}, one, true, readOnly("ROSTER.CHR")},
      {"read-only, typed in lower case", {"roster.chr"}, one, true, readOnly("roster.chr")},
      {"missing", {"party.chr"}, one, false, refusal("party.chr", "No such file or directory")},
      {"missing in a directory", {"/tmp/x/missing.chr"}, one, false,
       refusal("/tmp/x/missing.chr", "No such file or directory")},
      {"through a file", {"ROSTER.CHR/x"}, one, false, refusal("ROSTER.CHR/x", "Not a directory")},
      {"empty", {}, {}, false, "vantor: There are no characters in ROSTER.CHR.\n"},
      {"short", {}, std::vector<uint8_t>(93, 'x'), false,
       "vantor: There are no characters in ROSTER.CHR.\n"},
      {"all slots empty", {}, none, false, "vantor: There are no characters in ROSTER.CHR.\n"},
      {"all slots empty, found by letter case", {"Roster.chr"}, none, false,
       "vantor: There are no characters in Roster.chr.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("ROSTER.CHR", c.bytes);
    // The mode changes after the write, because an ordinary user could not fill a file that is
    // already 0444.
    if (c.readOnly) chmod((dir.path() / "ROSTER.CHR").c_str(), 0444);
    ScriptedBackend backend;
    const auto result = testsupport::runProgram(backend, c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.errors, c.message) << c.what;
    // The two checks differ: the first says that the display was not opened, the second that no
    // frame was shown.
    EXPECT_FALSE(backend.opened()) << c.what;
    EXPECT_EQ(backend.presents(), 0) << c.what;
  }
}

TEST(StartUp, MissingFileIsNamedAsTypedButShownInUpperCase) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  ScriptedBackend backend;
  // The directory games does not exist yet, and the ROSTER.CHR in the current directory must not
  // be taken in its place. The second argument must change neither the status nor the message.
  auto result = testsupport::runProgram(backend, {"games/roster.chr", "ignored"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, refusal("games/roster.chr", "No such file or directory"));

  std::filesystem::create_directory(dir.path() / "games");
  dir.write("games/roster.chr", samples::rosterFile({CharacterBuilder("Bo").build()}));
  screen::TextScreen shown{};
  ScriptedBackend second;
  // Keys and calls are queued here and take effect in this order inside runProgram. The screen has
  // to be copied by a call during the run, after Esc has been handled and before Alt-X quits.
  second.esc().call([&] { shown = testsupport::liveScreen(); }).scan(altX);
  result = testsupport::runProgram(second, {"games/roster.chr"});
  EXPECT_EQ(result.status, 0);
  // The name ends at column 78. GAMES/ROSTER.CHR has 16 characters, so it fills columns 63 to 78.
  EXPECT_EQ(rowText(shown, 3, 63, 78), "GAMES/ROSTER.CHR");
}

TEST(StartUp, DirectoryIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "ROSTER.CHR");
  ScriptedBackend backend;
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, refusal("ROSTER.CHR", "Is a directory",
                                    " Name the roster file in it, as ROSTER.CHR/ROSTER.CHR."));
}

TEST(StartUp, NoDisplayExitsWithStatusTwoAfterTheRosterChecks) {
  TempDir dir;
  // The roster must be a good one: a refused roster ends with status 1 before the display is
  // opened, and the failure set below would not be reached.
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  ScriptedBackend backend;
  backend.failOpen("needs a terminal");
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "vantor: needs a terminal\n");
}

TEST(StartUp, CurrentIndexIsTheFirstOccupiedSlot) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({samples::emptyRecord(), samples::emptyRecord(),
                                               CharacterBuilder("Cid").build()}));
  ScriptedBackend backend;
  backend.esc().scan(altX);
  testsupport::runProgram(backend);
  // Slots count from 1, so two empty slots before Cid give index 3. The roster is global state and
  // can still be read after the program has returned.
  EXPECT_EQ(roster::roster().currentIndex, 3);
  EXPECT_EQ(roster::roster().recordCount, 3);
}

TEST(Save, WritesOccupiedSlotsInOrderAndDropsTheRest) {
  TempDir dir;
  const auto a = CharacterBuilder("Ann").build(), b = CharacterBuilder("Bo").build(),
             d = CharacterBuilder("Dee").build();
  // The empty slot lies between occupied ones, so the expected file a, b, d shows both that the
  // gap closes and that the order holds.
  auto bytes = samples::rosterFile({a, b, samples::emptyRecord(), d});
  // Four records and 50 bytes make 4 * 94 + 50 = 426 bytes; the save leaves 3 * 94 = 282.
  bytes.resize(bytes.size() + 50, 0xEE); // a trailing partial record
  dir.write("ROSTER.CHR", bytes);
  ScriptedBackend backend;
  // The first save asks before it cuts the tail; the second writes a whole roster.
  backend.esc().scan(f2).ch('y').scan(f2).scan(altX);
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({a, b, d}));
  EXPECT_EQ(roster::roster().recordCount, 4); // memory keeps its slots
  // Dee has not moved down into slot 3: the gap closes in the file, not in memory.
  EXPECT_FALSE(roster::isOccupied(3));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"}); // no temporary left
}

TEST(Save, HundredRecordsAtMostAreRead) {
  TempDir dir;
  std::vector<roster::CharacterRecord> records;
  for (int i = 0; i < 103; ++i) records.push_back(CharacterBuilder("C" + std::to_string(i)).build());
  dir.write("ROSTER.CHR", samples::rosterFile(records));
  ScriptedBackend backend;
  // 103 records are a whole number of records, yet the save would cut the last three, so it asks
  // and the script has to answer Y.
  backend.esc().scan(f2).ch('y').scan(altX);
  testsupport::runProgram(backend);
  EXPECT_EQ(roster::roster().recordCount, 100);
  // Names run from C0 to C102; the first hundred, C0 to C99, are what the file must hold.
  records.resize(100);
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(records));
}

// A file that is no whole roster (any other file, or a roster with bytes after its
// records) is not cut without a word: the save asks first, N keeps the file, and once
// saved the file is a whole roster and no further save asks.
TEST(Save, AFileThatIsNoWholeRosterIsCutOnlyWhenTheUserSaysSo) {
  TempDir dir;
  // 31037 is 330 * 94 + 17, so the text ends in a partial record. It has no zero byte, so no
  // record in it counts as an empty slot and the saved part is an unbroken run from its start.
  samples::Bytes text(31037, 'x');
  for (std::size_t i = 0; i < text.size(); i += 61) text[i] = '\n';
  dir.write("TEXT.CHR", text);
  screen::TextScreen asked{}, afterNo{}, second{};
  ScriptedBackend backend;
  // The call stands between F2 and N, so it sees the question while it is still open.
  backend.esc().scan(f2).call([&] { asked = testsupport::liveScreen(); }).ch('n');
  backend.call([&] { afterNo = testsupport::liveScreen(); });
  backend.scan(f2).ch('y').scan(f2).call([&] { second = testsupport::liveScreen(); });
  backend.scan(altX);
  const auto result = testsupport::runProgram(backend, {"TEXT.CHR"});
  ASSERT_EQ(result.status, 0);
  // The disk question's box, from column 7, one line longer.
  EXPECT_EQ(testsupport::charAt(asked, 7, 5), 0xDA);
  // The corners at columns 7 and 55 leave columns 8 to 54 for text, which is why the rows below
  // are compared over 47 cells, padding included.
  EXPECT_EQ(testsupport::charAt(asked, 55, 8), 0xD9);
  EXPECT_NE(rowText(asked, 5, 7, 55).find("Verify"), std::string::npos);
  EXPECT_EQ(rowText(asked, 6, 8, 54), " TEXT.CHR is not a whole roster (31037 bytes): ");
  // 9400 is 100 records of 94 bytes, the most that are read.
  EXPECT_EQ(rowText(asked, 7, 8, 54), " saving keeps 9400 of them. Save anyway? (Y/N) ");
  EXPECT_EQ(rowText(asked, 25, 1, 58), " Press Y to save anyway, N or Esc to keep the file on disk");
  EXPECT_EQ(rowText(afterNo, 6, 8, 54), std::string(47, ' '));
  EXPECT_EQ(rowText(second, 6, 8, 54), std::string(47, ' ')); // whole now: not asked again
  // Compared with the original text, this shows that the records kept are written back unchanged.
  samples::Bytes kept(text.begin(), text.begin() + 9400);
  EXPECT_EQ(dir.read("TEXT.CHR"), kept);
}

// The game's object file opened as a roster (by a slip of the tab key) is whole records,
// so no size gives it away: the first save asks all the same, N keeps every byte, Y
// writes, and from then on it is the file the user chose to write.
TEST(Save, AFileThatDoesNotLookLikeARosterIsWrittenOnlyWhenTheUserSaysSo) {
  const struct {
    const char* name;
    samples::Bytes file;
    std::string reason;
    // In ODD.CHR, A has a bad race, B a bad class and C neither, hence 2 of 3. The empty slot is
    // not counted and is dropped by the save, so four slots become 3 * 94 = 282 bytes.
    std::size_t savedSize;
  } cases[] = {
      {"WEAPONS.ITM", samples::sampleWeapons(), " its name is an object file's (*.ITM).",
       samples::sampleWeapons().size()},
      {"ODD.CHR",
       samples::rosterFile({CharacterBuilder("A").race(48).build(), samples::emptyRecord(),
                            CharacterBuilder("B").charClass(48).build(),
                            CharacterBuilder("C").build()}),
       " 2 of its 3 characters have no race or class of the game.", 3 * 94},
  };
  // The box's width varies with its text, so a fixed range of columns can take in blanks and the
  // right frame, 0xB3. The cast is needed because a signed char holding that byte would be
  // negative and never equal 0xB3.
  const auto trimmed = [](std::string row) {
    while (!row.empty() && (row.back() == ' ' || uint8_t(row.back()) == 0xB3)) row.pop_back();
    return row;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write(c.name, c.file);
    screen::TextScreen asked{}, second{};
    samples::Bytes afterNo;
    ScriptedBackend backend;
    // R restores the character, which changes the record. WEAPONS.ITM keeps its size when saved,
    // so without that change the last check could not tell a written file from an untouched one.
    backend.esc().ch('r').scan(f2).call([&] { asked = testsupport::liveScreen(); }).ch('n');
    // The file is read during the run, after N and before the second F2, since the later Y
    // overwrites it.
    backend.call([&] { afterNo = dir.read(c.name); });
    backend.scan(f2).ch('y').scan(f2).call([&] { second = testsupport::liveScreen(); });
    backend.scan(altX);
    const auto result = testsupport::runProgram(backend, {c.name});
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(rowText(asked, 5, 7, 70).find("Verify"), std::string::npos);
    EXPECT_EQ(trimmed(rowText(asked, 6, 8, 72)), " " + std::string(c.name) + " does not look like a roster:");
    EXPECT_EQ(trimmed(rowText(asked, 7, 8, 72)), c.reason);
    EXPECT_EQ(trimmed(rowText(asked, 8, 8, 72)), " Save anyway? (Y/N)");
    EXPECT_EQ(rowText(asked, 25, 1, 58), " Press Y to save anyway, N or Esc to keep the file on disk");
    EXPECT_EQ(afterNo, c.file);
    EXPECT_EQ(rowText(second, 5, 7, 72).find("Verify"), std::string::npos); // asked once only
    const samples::Bytes saved = dir.read(c.name);
    EXPECT_EQ(saved.size(), c.savedSize);
    EXPECT_NE(saved, c.file);
  }
}

TEST(Save, AWholeRosterIsSavedWithoutAQuestion) {
  TempDir dir;
  const auto bytes = samples::rosterFile({CharacterBuilder("Ann").build()});
  dir.write("ROSTER.CHR", bytes);
  screen::TextScreen saved{};
  ScriptedBackend backend;
  // R makes an unsaved change first, so the cleared flag below shows that the save went through.
  // No answer is queued after F2, as no question may come.
  backend.esc().ch('r').scan(f2).call([&] { saved = testsupport::liveScreen(); }).scan(altX);
  ASSERT_EQ(testsupport::runProgram(backend).status, 0);
  EXPECT_EQ(rowText(saved, 6, 8, 54), std::string(47, ' '));
  EXPECT_FALSE(roster::roster().modified);
}

TEST(Save, KeepsPermissionBits) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  // The mode is set outright, so the umask in force when the file was created does not matter.
  chmod((dir.path() / "ROSTER.CHR").c_str(), 0640);
  ScriptedBackend backend;
  backend.esc().scan(f2).scan(altX);
  testsupport::runProgram(backend);
  struct stat st {};
  stat((dir.path() / "ROSTER.CHR").c_str(), &st);
  // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Save, FailureShowsTheErrorBoxAndKeepsTheMarker) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  screen::TextScreen errorShown{}, afterwards{};
  ScriptedBackend backend;
  backend.esc().ch('r');
  // Read-only since the load: the file is still the one read, so no question comes first.
  backend.call([&] { ::chmod((dir.path() / "ROSTER.CHR").c_str(), 0444); });
  // The space is the key that closes the error box; the next call then sees the screen behind it.
  backend.scan(f2).call([&] { errorShown = testsupport::liveScreen(); }).ch(' ');
  backend.call([&] { afterwards = testsupport::liveScreen(); });
  // The failed save leaves the change unsaved, so Alt-X asks about it, and N quits without another
  // try.
  backend.scan(altX).ch('n');
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 0);
  const std::string message = " Can't save ROSTER.CHR: Permission denied.";
  // The box is centred on 80 columns. This message has 42 characters, so x1 = 38 / 2 - 1 = 18 is
  // the left frame and the text fills columns 19 to 60.
  const int x1 = (80 - int(message.size())) / 2 - 1;
  EXPECT_EQ(rowText(errorShown, 12, x1 + 1, x1 + int(message.size())), message);
  EXPECT_EQ(rowText(errorShown, 25, 1, 14), " Press any key");
  // The name ends at column 78, so ROSTER.CHR starts at 69; the marker stands at 67, with one cell
  // between them.
  EXPECT_EQ(testsupport::charAt(afterwards, 67, 3), '*');
  EXPECT_EQ(rowText(afterwards, 25, 1, 10), " F2-Save  ");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"}); // no temporary left
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({CharacterBuilder("Ann").build()}));
}

} // namespace
