// The command line through the whole program: which options are taken, what is printed,
// which roster is opened and with what exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "cli/command_line.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "screen/console.h"
#include "sample_data.h"

using samples::CharacterBuilder;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

// `nothing` covers both an editor session and a refused command line, since neither writes to
// standard output; the exit status tells the two apart.
enum class Printed { nothing, usage, version, listing };

// One row of the table below. `errors` is compared as a whole, so an empty string demands that
// nothing at all went to the error stream.
struct Case {
  std::vector<std::string> args;
  int status;
  Printed printed;
  std::string opened; // the name of the character loaded, "" when no roster was loaded
  std::string errors;
};

// One roster per name, each holding a single character named after it, so the name
// loaded tells which file was opened.
const std::vector<std::pair<std::string, std::string>> fixtures = {
    {"ROSTER.CHR", "Default"}, {"A.CHR", "Alpha"}, {"B.CHR", "Beta"},
    {"-x", "Dash"},            {"-h", "Aitch"},    {"--", "Dashes"}};

struct Outcome {
  // Stays -1 when the script runs out, because the exception skips the assignment in `run`.
  int status = -1;
  std::string out, errors, opened;
  bool displayOpened = false, exhausted = false;
};

// Runs the program once, in this process. With `out` given, the output goes there and
// `Outcome::out` stays empty, so such callers can judge only the status and the errors.
Outcome run(const std::vector<std::string>& args, std::ostream* out = nullptr) {
  // The roster read further down is reached through a global accessor, so a run that loads nothing
  // could otherwise report the character an earlier run loaded.
  testsupport::resetAll();
  ScriptedBackend backend;
  backend.esc().scan(screen::scan::altX); // close the title screen, then quit
  std::ostringstream captured, errors;
  Outcome o;
  try {
    o.status = cli::runCommandLine(args, backend, out ? *out : captured, errors);
  } catch (const testsupport::ScriptExhausted&) {
    // The program asked for more than the two scripted keys. This is recorded instead of passed
    // on, so the clean-up below still happens.
    o.exhausted = true;
  }
  // The backend is a local of this function, so the screen has to let go of it before the return
  // destroys it.
  screen::attachBackend(nullptr);
  o.out = captured.str();
  o.errors = errors.str();
  o.displayOpened = backend.opened();
  // Records count from 1, and each fixture holds just one, so its name identifies the file. With
  // no record `opened` stays "".
  if (roster::roster().recordCount > 0) o.opened = roster::nameText(1);
  return o;
}

// Labels a failing row. The brackets keep argument boundaries visible: {"-l", "A.CHR"} becomes
// [-l][A.CHR], and no arguments give an empty label.
std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += "[" + a + "]";
  return s;
}

// The start-up message for a roster that cannot be had: the name as typed, and why.
std::string cantAccess(const std::string& typed, const std::string& why = "No such file or directory") {
  // The default reason is the system's wording for ENOENT. Rows expecting this message expect
  // status 1, while the usage errors below go with status 2.
  return "vantor: Can't access " + typed + ": " + why + ".\n";
}

std::string usageError(const std::string& problem) {
  return "vantor: " + problem + "\nTry 'vantor --help' for more information.\n";
}

std::string unknownOption(const std::string& typed) {
  return usageError("unknown option '" + typed + "'");
}

// Quotes the later of the two names, even one that looks like an option: {"A.CHR", "--", "-l"}
// complains about '-l'.
std::string secondFile(const std::string& typed) {
  return usageError("only one FILE may be given: '" + typed + "' is a second");
}

TEST(CommandLine, ArgumentsChooseWhatRunsAndWhichRosterOpens) {
  // The rows name files without a directory, so they depend on this directory being the current
  // one, and it has to outlive the loop.
  TempDir dir;
  // Files called "-x", "-h" and "--" really exist, so {"-x"} ending as an unknown option shows
  // that the form of the argument decides, not whether such a file is there. No "-l" is written,
  // which is why {"--", "-l"} ends in "Can't access".
  for (const auto& [file, name] : fixtures)
    dir.write(file, samples::rosterFile({CharacterBuilder(name).build()}));
  // Arguments count from left to right: {"-h", "--lsit"} prints the usage, {"--lsit", "-h"} is an
  // error, and {"-V", "-h"} prints the version. A second file is reported only once all arguments
  // are read, so {"A.CHR", "B.CHR", "-h"} still prints the usage.
  const std::vector<Case> cases = {
      {{}, 0, Printed::nothing, "Default", ""},
      {{"A.CHR"}, 0, Printed::nothing, "Alpha", ""},
      // One roster at a time: a second name is a usage error, not silently ignored.
      {{"A.CHR", "B.CHR"}, 2, Printed::nothing, "", secondFile("B.CHR")},
      {{"-l", "A.CHR", "B.CHR"}, 2, Printed::nothing, "", secondFile("B.CHR")},
      {{"A.CHR", "--", "B.CHR"}, 2, Printed::nothing, "", secondFile("B.CHR")},
      {{"A.CHR", "B.CHR", "-h"}, 0, Printed::usage, "", ""},
      {{"--force", "A.CHR"}, 2, Printed::nothing, "", usageError("--force goes with --import only")},
      {{"-l", "--force"}, 2, Printed::nothing, "", usageError("--force goes with --import only")},
      {{"-h"}, 0, Printed::usage, "", ""},
      {{"--help"}, 0, Printed::usage, "", ""},
      {{"-h", "-l"}, 0, Printed::usage, "", ""},
      {{"-l", "-h"}, 0, Printed::usage, "", ""},
      {{"-h", "missing"}, 0, Printed::usage, "", ""},
      {{"-h", "--lsit"}, 0, Printed::usage, "", ""},
      {{"-V"}, 0, Printed::version, "", ""},
      {{"--version"}, 0, Printed::version, "", ""},
      {{"-V", "-h"}, 0, Printed::version, "", ""},
      {{"-l"}, 0, Printed::listing, "Default", ""},
      {{"--list", "A.CHR"}, 0, Printed::listing, "Alpha", ""},
      {{"-l", "-l", "B.CHR"}, 0, Printed::listing, "Beta", ""},
      {{"-l", "--"}, 0, Printed::listing, "Default", ""},
      {{"-l", "--", "-x"}, 0, Printed::listing, "Dash", ""},
      // Options after the file count as well, as with getopt_long.
      {{"A.CHR", "-h"}, 0, Printed::usage, "", ""},
      {{"A.CHR", "--list"}, 0, Printed::listing, "Alpha", ""},
      {{"B.CHR", "-l", "A.CHR"}, 2, Printed::nothing, "", secondFile("A.CHR")},
      {{"A.CHR", "--", "-l"}, 2, Printed::nothing, "", secondFile("-l")},
      {{"--", "-h"}, 0, Printed::nothing, "Aitch", ""},
      {{"--", "--"}, 0, Printed::nothing, "Dashes", ""},
      {{"--", "-x"}, 0, Printed::nothing, "Dash", ""},
      {{"--", "-l", "A.CHR"}, 2, Printed::nothing, "", secondFile("A.CHR")},
      {{"--", "-l"}, 1, Printed::nothing, "", cantAccess("-l")},
      // Anything else that starts with "-" before "--" is a usage error.
      {{"-x"}, 2, Printed::nothing, "", unknownOption("-x")},
      {{"-z"}, 2, Printed::nothing, "", unknownOption("-z")},
      {{"-q"}, 2, Printed::nothing, "", usageError("--quiet goes with --import only")},
      {{"-l", "--quiet"}, 2, Printed::nothing, "", usageError("--quiet goes with --import only")},
      {{"--objects", "W.ITM", "-l"}, 2, Printed::nothing, "",
       usageError("--objects goes with --list --long only")},
      {{"-l", "--long", "--objects"}, 2, Printed::nothing, "",
       usageError("--objects needs an object file (*.ITM)")},
      {{"-l", "--long", "--objects="}, 2, Printed::nothing, "",
       usageError("--objects needs an object file (*.ITM)")},
      {{"-lh"}, 2, Printed::nothing, "", unknownOption("-lh")},
      {{"--lsit"}, 2, Printed::nothing, "", unknownOption("--lsit")},
      {{"--list=A.CHR"}, 2, Printed::nothing, "", unknownOption("--list=A.CHR")},
      {{"A.CHR", "--lsit"}, 2, Printed::nothing, "", unknownOption("--lsit")},
      {{"--lsit", "-h"}, 2, Printed::nothing, "", unknownOption("--lsit")},
      {{"-l", "-x", "--", "-x"}, 2, Printed::nothing, "", unknownOption("-x")},
      {{"-"}, 1, Printed::nothing, "", cantAccess("-")},
      {{"missing.chr"}, 1, Printed::nothing, "", cantAccess("missing.chr")},
      {{"-l", "missing.chr"}, 1, Printed::nothing, "", cantAccess("missing.chr")},
      // The colours are the terminal's: the editor runs as ever.
      {{"--colours=terminal", "A.CHR"}, 0, Printed::nothing, "Alpha", ""},
      {{"A.CHR", "--colours=pc", "-l"}, 0, Printed::listing, "Alpha", ""},
      {{"--colours=blue"}, 2, Printed::nothing, "",
       usageError("--colours takes pc, terminal or contrast, not 'blue'")},
      {{"--colours="}, 2, Printed::nothing, "", usageError("--colours takes pc, terminal or contrast, not ''")},
      {{"--colours", "pc"}, 2, Printed::nothing, "", unknownOption("--colours")},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    const std::string what = joined(c.args);
    // Ends the whole test, as a run cut short has no status worth comparing. The checks after it
    // let the remaining rows go on.
    ASSERT_FALSE(o.exhausted) << what;
    EXPECT_EQ(o.status, c.status) << what;
    EXPECT_EQ(o.errors, c.errors) << what;
    EXPECT_EQ(o.opened, c.opened) << what;
    // Only the editor takes over the display, and only after a good roster.
    EXPECT_EQ(o.displayOpened, c.printed == Printed::nothing && c.status == 0) << what;
    switch (c.printed) {
    case Printed::nothing: EXPECT_EQ(o.out, "") << what; break;
    case Printed::usage: EXPECT_EQ(o.out, cli::usageText()) << what; break;
    case Printed::version: EXPECT_EQ(o.out, "Vantor Character Editor\nVersion 1.0\n") << what; break;
    case Printed::listing:
      EXPECT_EQ(o.out.substr(0, 4), "Slot") << what;
      // The blanks on both sides make the name match whole: looking for "Dash" does not accept a
      // row for "Dashes".
      EXPECT_NE(o.out.find("   1  " + c.opened + "  "), std::string::npos) << what << o.out;
      break;
    }
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = cli::usageText();
  // Trailing blanks belong to the search text: they end the option's column, so a longer spelling
  // or an added argument does not match.
  for (const char* option : {"-h, --help", "-V, --version", "-l, --list", "    --export  ",
                             "    --import JSON  ", "    --replace  ", "    --long  ",
                             "    --force  ", "-q, --quiet  ", "    --objects ITM  ",
                             "--colours=pc|terminal|contrast", "--mouse  ", "--  "})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // Compares the first line in full; without a line break the entire text would be compared.
  EXPECT_EQ(usage.substr(0, usage.find('\n')), "Usage: vantor [OPTION]... [FILE]");
}

// A stream that takes nothing, as standard output on a full disk or a closed pipe.
struct RefusingBuffer : std::streambuf {
  // The buffer has no put area, so the first character written already lands here, and the
  // end-of-file result makes the stream go bad.
  int overflow(int) override { return traits_type::eof(); }
};

TEST(CommandLine, OutputThatCannotBeWrittenFails) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("Ann").build()}));
  // "-l" and "--export" need the roster, "-h" and "-V" do not; the failure has to be noticed on
  // both paths.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-l"}, {"--export"}, {"-h"}, {"-V"}}) {
    // A stream stays bad once a write has failed, so each command line gets a fresh one and has to
    // cause the failure itself.
    RefusingBuffer buffer;
    std::ostream refusing(&buffer);
    const Outcome o = run(args, &refusing);
    EXPECT_EQ(o.status, 1) << joined(args);
    EXPECT_EQ(o.errors, "vantor: cannot write to standard output\n") << joined(args);
  }
}

TEST(CommandLine, NoDisplayIsExitStatusTwoAfterTheRosterChecks) {
  TempDir dir;
  const auto bytes = samples::rosterFile({CharacterBuilder("Ann").build()});
  dir.write("ROSTER.CHR", bytes);
  testsupport::resetAll();
  // Set up here and not through `run`, which offers no way to make its backend fail. No keys are
  // scripted, as the editor never gets as far as reading one.
  ScriptedBackend backend;
  backend.failOpen("needs a terminal (standard input and output must be a terminal)");
  std::ostringstream out, errors;
  const std::vector<std::string> none;
  // No arguments means ROSTER.CHR, which is readable here; a missing roster would end with status
  // 1 instead.
  EXPECT_EQ(cli::runCommandLine(none, backend, out, errors), 2);
  // Status 2 is shared with the usage errors, but this message comes without their "Try 'vantor
  // --help'" line.
  EXPECT_EQ(errors.str(), "vantor: needs a terminal (standard input and output must be a terminal)\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(backend.presents(), 0);
  // The roster had been read by the time the display failed, so its bytes and the directory are
  // checked for traces of the attempt.
  EXPECT_EQ(dir.read("ROSTER.CHR"), bytes);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"});
}

} // namespace
