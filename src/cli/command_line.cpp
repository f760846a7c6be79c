// Dispatch from the parsed options to what they ask for. The listing shares the editor's
// start-up checks, so both refuse the same rosters with the same words.
#include "cli/command_line.h"

#include <ostream>

#include "cli/options.h"
#include "cli/roster_list.h"
#include "editor/main_screen.h"
#include "roster/roster.h"
#include "roster/titles.h"

namespace cli {
namespace {

// Output that never arrived (a full disk, a closed pipe) must not look like success.
int finishOutput(std::ostream& out, std::ostream& errors) {
  out.flush();
  if (out) return 0;
  errors << "vantor: cannot write to standard output\n";
  return 1;
}

int listRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors) {
  if (!editor::startRoster(files, errors)) return 1;
  out << rosterTable();
  return finishOutput(out, errors);
}

} // namespace

std::string usageText() {
  return "Usage: vantor [OPTION]... [FILE]\n"
         "Edit the characters of a Bard's Tale Construction Set roster file in a\n"
         "full-screen editor. FILE is the roster, ROSTER.CHR when it is not given.\n"
         "\n"
         "  -b, --backup   keep the roster as it is on disk as FILE~ before the\n"
         "                 first save (the ending is $SIMPLE_BACKUP_SUFFIX if set)\n"
         "  -l, --list     print the roster's characters as a table and exit\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the editor's name and version and exit\n"
         "  --             end of options: the next argument is FILE, even if it\n"
         "                 starts with \"-\"\n"
         "\n"
         "Options may also follow FILE. In the editor, F1 shows the keys of every screen;\n"
         "Ctrl-Z undoes the last change to the roster and Ctrl-Y redoes it, on the main\n"
         "screen and on the character sheet.\n"
         "\n"
         "Exit status: 0 when all went well, 1 when the roster cannot be used or the\n"
         "output cannot be written, 2 for an unknown option or when the editor has no\n"
         "terminal to run in.\n";
}

std::string versionText() {
  roster::setTitleTexts();
  return roster::titles().editorTitle + "\n" + roster::titles().versionText + "\n";
}

int runCommandLine(std::span<const std::string> args, screen::Backend& backend, std::ostream& out,
                   std::ostream& errors) {
  const Options options = parseOptions(args);
  switch (options.action) {
  case Action::help:
    out << usageText();
    return finishOutput(out, errors);
  case Action::version:
    out << versionText();
    return finishOutput(out, errors);
  case Action::list:
    return listRoster(options.files, out, errors);
  case Action::unknownOption:
    errors << "vantor: unknown option '" << options.unknown << "'\n"
           << usageText().substr(0, usageText().find('\n') + 1);
    return 2;
  case Action::edit:
    break;
  }
  roster::roster().backupOnSave = options.backup;
  return editor::runEditor(options.files, backend, errors);
}

} // namespace cli
