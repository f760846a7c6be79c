// Dispatch from the parsed options to what they ask for. The roster commands share the
// editor's start-up checks, so all refuse the same rosters with the same words.
#include "cli/command_line.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "cli/options.h"
#include "cli/stdio_buffer.h"
#include "cli/roster_commands.h"
#include "editor/main_screen.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "roster/titles.h"

namespace cli {
namespace {

// Unknown options and misuse both end here. The reason and the pointer to --help go to the error
// stream alone, and the caller passes the 2 on as the exit status: `vantor --foo` prints "vantor:
// unknown option '--foo'", then the hint.
int usageError(const std::string& problem, std::ostream& errors) {
  errors << "vantor: " << problem << "\nTry 'vantor --help' for more information.\n";
  return 2;
}

} // namespace

// Neighbouring literals are joined at compile time, and + splices the platform's words in between.
// The line breaks are fixed in the literals, so a longer word from the platform widens its own
// line and nothing is wrapped again. parseOptions does not read this text: an option added or
// changed there has to be described here by hand.
std::string usageText() {
  return "Usage: vantor [OPTION]... [FILE]\n"
         "Edit the characters of a Bard's Tale Construction Set roster file in a\n"
         "full-screen editor. FILE is the roster, ROSTER.CHR when it is not given.\n"
         "\n"
         "  -b, --backup       keep the roster as it is on disk as FILE~ before the\n"
         "                     first save or --import (the ending is\n"
         "                     " +
         platform::environmentVariable("SIMPLE_BACKUP_SUFFIX") + " if set)\n"
         "      --colours=pc|terminal|contrast\n"
         "                     the PC's own colours where the terminal can show them\n"
         "                     (the default, also set by " +
         platform::environmentVariable("VANTOR_COLOURS") + "), the\n"
         "                     terminal's theme colours, or the PC's made plainer:\n"
         "                     every text at least 4.5:1, each colour as it was meant\n"
         "  -l, --list         print the roster's characters as a table and exit\n"
         "      --long         with --list: every value of every character, one to a\n"
         "                     line that names the character (for diffs and git);\n"
         "                     objects by name when one object file is beside FILE\n"
         "      --objects ITM  with --list --long: name the objects from this file\n"
         "      --export       print the roster as JSON on standard output and exit\n"
         "      --import JSON  write the characters of the JSON document (a file, or -\n"
         "                     for standard input; UTF-8, or UTF-16 with its byte-order\n"
         "                     mark) into the roster, which is created if it does not\n"
         "                     exist; nothing is written unless the whole document is\n"
         "                     valid and each slot it names still holds the character\n"
         "                     it was exported from. One line on standard error says\n"
         "                     what was written\n"
         "      --replace      with --import: the roster becomes exactly the document's\n"
         "                     characters, every slot it does not name emptied\n"
         "      --force        with --import: write even a file that is not a whole\n"
         "                     roster (which cuts it to its records) or does not look\n"
         "                     like one (*.ITM, records with no race or class of the\n"
         "                     game), and a document older than the roster\n"
         "  -q, --quiet        with --import: say nothing when all went well\n"
         "      --mouse        use the mouse inside GNU screen too, where it is off\n"
         "                     (screen then holds a lone Esc back until the next key)\n"
         "      --no-mouse     leave the mouse to the " +
         platform::terminalWord() + " (to select and copy\n"
         "                     text); VANTOR_MOUSE=0 does the same\n"
         "  -h, --help         show this help and exit\n"
         "  -V, --version      show the editor's name and version and exit\n"
         "  --                 end of options: the next argument is FILE, even if it\n"
         "                     starts with \"-\"\n"
         "\n"
         "Options may also follow FILE. In the editor, F1 shows the keys of every screen;\n"
         "F2 saves; Ctrl-Z undoes the last change to the roster and Ctrl-Y redoes it, on\n"
         "the main screen and on the character sheet. Object files (*.ITM) are read\n"
         "from the roster's directory. A click does what the key under it does; the\n"
         "wheel moves a list's bar and the right button is Esc. " + platform::moreHelp() + "\n"
         "\n"
         "Exit status: 0 when all went well, 1 when the roster cannot be used, the JSON\n"
         "document is wrong or the output cannot be written, 2 for an unknown or misused\n"
         "option or when the editor has no " + platform::terminalWord() + " to run in.\n";
}

std::string versionText() {
  // The titles are set before they are read, because this path returns without ever starting the
  // editor.
  roster::setTitleTexts();
  return roster::titles().editorTitle + "\n" + roster::titles().versionText + "\n";
}

// The full dispatcher: the overload without `in` always ends here, the shortest one for everything
// but the editor. Every action except edit returns from inside the switch, so an Action added
// without a case of its own would drop out of it and start the editor.
int runCommandLine(std::span<const std::string> args, screen::Backend& backend, std::istream& in,
                   std::ostream& out, std::ostream& errors) {
  const Options options = parseOptions(args);
  // Set before the switch because importRoster is handed no backup choice, although --backup
  // covers imports too: the flag travels in the shared roster state. Assigning it when the option
  // is absent also clears what an earlier call in the same process left there.
  roster::roster().backupOnSave = options.backup;
  switch (options.action) {
  case Action::help:
    out << usageText();
    // The status comes from finishOutput and is not a plain 0, since help that could not be
    // written has to count as a failure.
    return finishOutput(out, errors);
  case Action::version:
    out << versionText();
    return finishOutput(out, errors);
  case Action::list:
    // parseOptions has made sure that objectFile is filled only when longList is set; an empty one
    // means that --objects was not given.
    return listRoster(options.files, out, errors, options.longList, options.objectFile);
  case Action::exportJson:
    return exportRoster(options.files, out, errors);
  case Action::importJson:
    // No `out` is passed: what an import has to say goes to `errors`. The braces fill three flags
    // by position and all three are bool in Options, so a changed order would still compile and
    // swap, say, force and quiet.
    return importRoster(options.importSource, options.files, in, errors,
                        {options.replace, options.force, options.quiet});
  case Action::unknownOption:
    return usageError("unknown option '" + options.unknown + "'", errors);
  case Action::misuse:
    return usageError(options.problem, errors);
  case Action::edit:
    break;
  }
  // Has to come before runEditor, which is what opens the backend.
  if (options.noMouse) backend.refuseMouse();
  return editor::runEditor(options.files, backend, errors);
}

int runCommandLine(std::span<const std::string> args, screen::Backend& backend, std::ostream& out,
                   std::ostream& errors) {
  // The stream keeps a pointer to this buffer, so the buffer is declared first and destroyed last.
  StdioBuffer inFile(stdin);
  std::istream in(&inFile);
  return runCommandLine(args, backend, in, out, errors);
}

int runCommandLine(std::span<const std::string> args, screen::Backend& backend) {
  // The first stream built builds the C++ locale with every facet of it, code and memory
  // the editor's way to its first frame has no use for. So that way builds none, and the
  // others get streams over C's standard files, which is what std::cout and std::cerr
  // are made of (written through at once, stdout's buffer flushed at exit): the same
  // output, the same errors, built only here.
  const Options options = parseOptions(args);
  // A faulty command line never arrives here as edit, since parseOptions turns a misuse into an
  // action of its own. For the other actions the dispatcher parses the arguments a second time,
  // with the same result, because parseOptions depends on nothing but them.
  if (options.action == Action::edit) {
    // These two settings repeat what the dispatcher does ahead of its own runEditor call. One
    // added there for the editor is needed here too, or this way in would miss it.
    roster::roster().backupOnSave = options.backup;
    if (options.noMouse) backend.refuseMouse();
    // This overload of runEditor hands its message back as a string, which spares an ostream; when
    // it is empty, fputs prints nothing.
    std::string problem;
    const int status = editor::runEditor(options.files, backend, problem);
    std::fputs(problem.c_str(), stderr);
    return status;
  }
  StdioBuffer outFile(stdout), errorFile(stderr);
  std::ostream out(&outFile);
  std::ostream errors(&errorFile);
  // Four arguments pick the overload that adds standard input, and that one calls the dispatcher.
  return runCommandLine(args, backend, out, errors);
}

} // namespace cli
