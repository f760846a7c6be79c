// File names in the locale's encoding on the screen: the roster's name on the main
// screen and the object files offered, in code page 437 where it has the character and
// "?" where it has not, while the files themselves are opened by their real names.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "objects/catalogue.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

class FileNames : public ::testing::Test {
protected:
  void SetUp() override {
    previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_CTYPE, previous.c_str()); }
  std::string previous;
  TempDir dir;
};

// The work area's first line, where the name stands right-aligned up to column 78.
std::string shownName(const screen::TextScreen& s, std::size_t length) {
  return rowText(s, 3, int(79 - length), 78);
}

TEST_F(FileNames, RosterNameShowsInCodePage437) {
  struct Case {
    const char* what;
    std::string directory, typed, shown;
  };
  const std::vector<Case> cases = {
      {"umlauts in the directory", "\u00E4\u00F6\u00FC", "\u00E4\u00F6\u00FC/roster.chr",
       "\x84\x94\x81/ROSTER.CHR"},
      {"a character the code page lacks", "\u20AC", "\u20AC/Roster.chr", "?/ROSTER.CHR"},
      {"mixed", "caf\u00E9-\u65E5", "caf\u00E9-\u65E5/ROSTER.CHR", "CAF\x82-?/ROSTER.CHR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directory(c.directory);
    samples::writeFile(c.directory + "/ROSTER.CHR",
                       samples::rosterFile({CharacterBuilder("Ann").build()}));
    screen::TextScreen main{};
    ScriptedBackend backend;
    backend.esc().call([&] { main = liveScreen(); }).ch('r').scan(scan::f2).scan(scan::altX);
    const auto result = testsupport::runProgram(backend, {c.typed});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(shownName(main, c.shown.size()), c.shown);
    EXPECT_EQ(rowText(main, 3, 2, int(78 - c.shown.size())), std::string(77 - c.shown.size(), ' '));
    // Saved under its real name: Restore set the condition to 0 and F2 wrote it there.
    EXPECT_EQ(roster::roster().rosterPath, c.directory + "/ROSTER.CHR");
    EXPECT_FALSE(roster::roster().modified);
  }
}

TEST_F(FileNames, ObjectFilesAreOfferedInCodePage437AndOpenedByTheirNames) {
  const std::string umlauts = "\u00E4\u00F6\u00FC.ITM";
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  dir.write(umlauts, samples::objectFile({{"Umlaut Blade"}}));
  dir.write("\u20AC.itm", samples::objectFile({{"Euro Shield"}}));
  // The chooser lists the files in the directory's order.
  int place = 0;
  for (const auto& entry : platform::listCurrentDirectory()) {
    if (entry.name == umlauts) break;
    if (objects::isObjectFileName(entry.name)) ++place;
  }
  screen::TextScreen chooser{}, objectList{};
  ScriptedBackend backend;
  backend.esc().ch('v').ch('o').call([&] { chooser = liveScreen(); });
  for (int k = 0; k < place; ++k) backend.scan(scan::down);
  backend.enter();                                         // that file: the slot list
  backend.enter().call([&] { objectList = liveScreen(); }); // slot 1: the object list
  backend.esc().esc().esc().scan(scan::altX);
  const auto result = testsupport::runProgram(backend);
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_FALSE(result.exhausted);

  std::string offered, listed;
  for (int y = 1; y <= 25; ++y) {
    offered += rowText(chooser, y) + "\n";
    listed += rowText(objectList, y) + "\n";
  }
  EXPECT_NE(offered.find("\x84\x94\x81.ITM"), std::string::npos) << offered;
  EXPECT_NE(offered.find("?.itm"), std::string::npos) << offered;
  EXPECT_EQ(offered.find("\xC3"), std::string::npos) << "UTF-8 bytes on the screen\n" << offered;
  EXPECT_NE(listed.find("Umlaut Blade"), std::string::npos) << listed;
}

} // namespace
