// Option parsing. Kept apart from running anything so that every command line can be
// checked as a table of cases.
#include "cli/options.h"

#include <array>
#include <string_view>

namespace cli {
namespace {

struct Known {
  std::string_view shortForm, longForm;
  Action action;
};

constexpr std::array<Known, 3> knownOptions = {{
    {"-l", "--list", Action::list},
    {"-h", "--help", Action::help},
    {"-V", "--version", Action::version},
}};

bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

} // namespace

Options parseOptions(std::span<const std::string> args) {
  Options options;
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (arg == "--") {
      ++next;
      break;
    }
    if (!looksLikeOption(arg)) {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "-b" || arg == "--backup") {
      options.backup = true;
      continue;
    }
    Action action = Action::unknownOption;
    for (const Known& known : knownOptions)
      if (arg == known.shortForm || arg == known.longForm) action = known.action;
    if (action == Action::unknownOption) return {action, {}, arg};
    if (action != Action::list) return {action, {}, {}};
    options.action = Action::list;
  }
  options.files.insert(options.files.end(), args.begin() + std::ptrdiff_t(next), args.end());
  return options;
}

} // namespace cli
