// Option parsing. Kept apart from running anything so that every command line can be
// checked as a table of cases.
#include "cli/options.h"

namespace cli {

Options parseOptions(std::span<const std::string> args) {
  Options options;
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (arg == "-h" || arg == "--help") return {Action::help, {}};
    if (arg == "-V" || arg == "--version") return {Action::version, {}};
    if (arg == "-l" || arg == "--list") {
      options.action = Action::list;
    } else if (arg == "--") {
      ++next;
      break;
    } else {
      break;
    }
  }
  options.files.assign(args.begin() + std::ptrdiff_t(next), args.end());
  return options;
}

} // namespace cli
