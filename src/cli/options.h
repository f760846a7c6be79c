// The command line as the user types it: the few options vantor knows, anywhere before
// "--", and the file names left for the editor. Pure: no files, no output.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace cli {

// misuse: known options that cannot be followed together, or --import without its
// document; `problem` says why.
enum class Action { edit, list, exportJson, importJson, help, version, unknownOption, misuse };

struct Options {
  Action action = Action::edit;
  // The argument that is no option: the roster, when one is named (never more than one).
  std::vector<std::string> files;
  std::string unknown;      // for unknownOption: the argument as typed
  std::string importSource; // --import's document: a file, or "-" for standard input
  std::string problem;      // for misuse
  bool backup = false;      // -b, --backup: the first save keeps the file on disk as NAME~
  bool replace = false;     // --replace, with --import: the roster becomes the document
  bool force = false;       // --force: --import writes even a file that is no whole roster
  bool longList = false;    // --long: --list shows every value, a block per character
  bool quiet = false;       // -q, --quiet: --import says nothing when all went well
  std::string objectFile;   // --objects FILE: the object file --list --long names objects by
  bool noMouse = false;     // --no-mouse: the terminal keeps the mouse for its selection
  bool mouse = false;       // --mouse: the mouse inside GNU screen too
  std::string colours;      // --colours=pc|terminal|contrast as given; empty when it was not
};

// args: the arguments after the program name, read in order. Options may stand before
// or after the file names, in their exact forms only; "--" ends them, and "-" alone is a
// file name. -h and -V take effect at once, and so does an argument that starts with "-"
// and is no option, or a misuse: nothing after them is looked at. --import takes the
// argument after it as its document, whatever it looks like, but for "--replace", which
// it takes as that option and its document after it. Of --list, --export and
// --import only one may be given (--list and --export as often as one likes, --import once);
// --replace only with --import. A second file name is a misuse, and so are --force or
// --quiet without --import, --long without --list and --objects without --long.
// --objects takes the argument after it (or after "=") as its file.
Options parseOptions(std::span<const std::string> args);

} // namespace cli
