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

struct StartCase {
  const char* what;
  std::vector<std::string> args;
  std::vector<uint8_t> bytes;
  bool readOnly;
  std::string message;
};

std::string refusal(const std::string& typed, const std::string& why) {
  return "vantor: Can't access " + typed + ". Make sure it's present and not read-only. (" + why +
         ")\n";
}

// Standard error names the roster as typed and says why; the screen is never reached.
TEST(StartUp, RefusedRostersReportAndExitWithoutDrawing) {
  const auto one = samples::rosterFile({CharacterBuilder("Ann").build()});
  const auto none = samples::rosterFile({samples::emptyRecord(), samples::emptyRecord()});
  std::vector<StartCase> cases = {
      {"read-only", {}, one, true, refusal("ROSTER.CHR", "read-only")},
      {"read-only, typed in lower case", {"roster.chr"}, one, true,
       refusal("roster.chr", "read-only")},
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
    if (c.readOnly) chmod((dir.path() / "ROSTER.CHR").c_str(), 0444);
    ScriptedBackend backend;
    const auto result = testsupport::runProgram(backend, c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.errors, c.message) << c.what;
    EXPECT_FALSE(backend.opened()) << c.what;
    EXPECT_EQ(backend.presents(), 0) << c.what;
  }
}

TEST(StartUp, MissingFileIsNamedAsTypedButShownInUpperCase) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  ScriptedBackend backend;
  auto result = testsupport::runProgram(backend, {"games/roster.chr", "ignored"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, refusal("games/roster.chr", "No such file or directory"));

  std::filesystem::create_directory(dir.path() / "games");
  dir.write("games/roster.chr", samples::rosterFile({CharacterBuilder("Bo").build()}));
  screen::TextScreen shown{};
  ScriptedBackend second;
  second.esc().call([&] { shown = testsupport::liveScreen(); }).scan(altX);
  result = testsupport::runProgram(second, {"games/roster.chr"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(rowText(shown, 3, 63, 78), "GAMES/ROSTER.CHR");
}

TEST(StartUp, DirectoryIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "ROSTER.CHR");
  ScriptedBackend backend;
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.errors, refusal("ROSTER.CHR", "Is a directory"));
}

TEST(StartUp, NoDisplayExitsWithStatusTwoAfterTheRosterChecks) {
  TempDir dir;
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
  EXPECT_EQ(roster::roster().currentIndex, 3);
  EXPECT_EQ(roster::roster().recordCount, 3);
}

TEST(Save, WritesOccupiedSlotsInOrderAndDropsTheRest) {
  TempDir dir;
  const auto a = CharacterBuilder("Ann").build(), b = CharacterBuilder("Bo").build(),
             d = CharacterBuilder("Dee").build();
  auto bytes = samples::rosterFile({a, b, samples::emptyRecord(), d});
  bytes.resize(bytes.size() + 50, 0xEE); // a trailing partial record
  dir.write("ROSTER.CHR", bytes);
  ScriptedBackend backend;
  backend.esc().scan(f2).scan(f2).scan(altX);
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({a, b, d}));
  EXPECT_EQ(roster::roster().recordCount, 4); // memory keeps its slots
  EXPECT_FALSE(roster::isOccupied(3));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"}); // no temporary left
}

TEST(Save, HundredRecordsAtMostAreRead) {
  TempDir dir;
  std::vector<roster::CharacterRecord> records;
  for (int i = 0; i < 103; ++i) records.push_back(CharacterBuilder("C" + std::to_string(i)).build());
  dir.write("ROSTER.CHR", samples::rosterFile(records));
  ScriptedBackend backend;
  backend.esc().scan(f2).scan(altX);
  testsupport::runProgram(backend);
  EXPECT_EQ(roster::roster().recordCount, 100);
  records.resize(100);
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(records));
}

TEST(Save, KeepsPermissionBits) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  chmod((dir.path() / "ROSTER.CHR").c_str(), 0640);
  ScriptedBackend backend;
  backend.esc().scan(f2).scan(altX);
  testsupport::runProgram(backend);
  struct stat st {};
  stat((dir.path() / "ROSTER.CHR").c_str(), &st);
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
  backend.scan(f2).call([&] { errorShown = testsupport::liveScreen(); }).ch(' ');
  backend.call([&] { afterwards = testsupport::liveScreen(); });
  backend.scan(altX).ch('n');
  const auto result = testsupport::runProgram(backend);
  EXPECT_EQ(result.status, 0);
  const std::string message = " Can't save ROSTER.CHR: Permission denied.";
  const int x1 = (80 - int(message.size())) / 2 - 1;
  EXPECT_EQ(rowText(errorShown, 12, x1 + 1, x1 + int(message.size())), message);
  EXPECT_EQ(rowText(errorShown, 25, 1, 14), " Press any key");
  EXPECT_EQ(testsupport::charAt(afterwards, 67, 3), '*');
  EXPECT_EQ(rowText(afterwards, 25, 1, 10), " F2-Save  ");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"}); // no temporary left
  EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({CharacterBuilder("Ann").build()}));
}

} // namespace
