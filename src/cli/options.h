// The command line as the user types it: the few options vantor knows, recognised only
// before the roster's name, and what is left for the editor. Pure: no files, no output.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace cli {

enum class Action { edit, list, help, version };

struct Options {
  Action action = Action::edit;
  // What follows the options: the first names the roster, the rest is ignored.
  std::vector<std::string> files;
};

// args: the arguments after the program name. Options count only in their exact forms and
// only until the first argument that is none of them, which is the roster's name even when
// it starts with "-"; "--" ends them. -h and -V take effect at once: nothing after them is
// looked at.
Options parseOptions(std::span<const std::string> args);

} // namespace cli
