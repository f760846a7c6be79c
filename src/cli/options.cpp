// Option parsing. Kept apart from running anything so that every command line can be
// checked as a table of cases.
#include "cli/options.h"

#include <array>
#include <string_view>

namespace cli {
namespace {

struct Known {
  // shortForm is empty for an option that has none. An empty argument would equal it, but
  // parseOptions files such an argument as a name before actionOf is asked.
  std::string_view shortForm, longForm;
  Action action;
};

constexpr std::array<Known, 5> knownOptions = {{
    {"-l", "--list", Action::list},
    {"", "--export", Action::exportJson},
    {"", "--import", Action::importJson},
    {"-h", "--help", Action::help},
    {"-V", "--version", Action::version},
}};

// The length test keeps "-" and the empty string out, so both count as file names; "-5" is taken
// for an option.
bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

// Starts from fresh Options, so whatever was gathered before the stop, files and flags alike, is
// dropped and only the reason is left.
Options stop(Action action, std::string unknown = {}, std::string problem = {}) {
  Options options;
  options.action = action;
  options.unknown = std::move(unknown);
  options.problem = std::move(problem);
  return options;
}

Action actionOf(const std::string& arg) {
  for (const Known& known : knownOptions)
    if (arg == known.shortForm || arg == known.longForm) return known.action;
  return Action::unknownOption;
}

// What can only be told once every argument has been seen.
Options checkWhole(Options options) {
  // The checks run in order and the first that fails is the one reported: `vantor A B --replace`
  // complains about B, not about --replace.
  if (options.files.size() > 1)
    return stop(Action::misuse, {},
                "only one FILE may be given: '" + options.files[1] + "' is a second");
  if (options.replace && options.action != Action::importJson)
    return stop(Action::misuse, {}, "--replace goes with --import only");
  if (options.force && options.action != Action::importJson)
    return stop(Action::misuse, {}, "--force goes with --import only");
  if (options.longList && options.action != Action::list)
    return stop(Action::misuse, {}, "--long goes with --list only");
  if (options.quiet && options.action != Action::importJson)
    return stop(Action::misuse, {}, "--quiet goes with --import only");
  // Only --long is asked for here, because the check above has already tied --long to --list.
  if (!options.objectFile.empty() && !options.longList)
    return stop(Action::misuse, {}, "--objects goes with --list --long only");
  return options;
}

} // namespace

Options parseOptions(std::span<const std::string> args) {
  Options options;
  // Declared outside the loop because the last step needs it: it then stands just after "--", or
  // at args.size() when there was none.
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    // Tested before looksLikeOption, which would accept "--" and let it end as an unknown option.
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
    if (arg == "--replace") {
      options.replace = true;
      continue;
    }
    if (arg == "--force" || arg == "--long") {
      (arg == "--force" ? options.force : options.longList) = true;
      continue;
    }
    if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (arg == "--objects" || arg.starts_with("--objects=")) {
      if (arg == "--objects" && next + 1 == args.size())
        return stop(Action::misuse, {}, "--objects needs an object file (*.ITM)");
      // Both "--objects=" and "--colours=" are 10 characters long, hence substr(10):
      // "--objects=A.ITM" gives "A.ITM". The separate form moves `next` on, so the file is not
      // read again as an argument.
      options.objectFile = arg == "--objects" ? args[++next] : arg.substr(10);
      // Catches "--objects=" with nothing after it as well as an empty argument following
      // "--objects".
      if (options.objectFile.empty())
        return stop(Action::misuse, {}, "--objects needs an object file (*.ITM)");
      continue;
    }
    if (arg == "--no-mouse" || arg == "--mouse") {
      (arg == "--mouse" ? options.mouse : options.noMouse) = true;
      continue;
    }
    if (arg.starts_with("--colours=")) {
      options.colours = arg.substr(10);
      if (options.colours != "pc" && options.colours != "terminal" && options.colours != "contrast")
        return stop(Action::misuse, {},
                    "--colours takes pc, terminal or contrast, not '" + options.colours + "'");
      continue;
    }
    const Action action = actionOf(arg);
    if (action == Action::unknownOption) return stop(action, arg);
    // Returns at once, so `--list --help` shows the help, while `--foo --help` has already stopped
    // at --foo.
    if (action == Action::help || action == Action::version) return stop(action);
    // Needs its own test, as the next one lets the same action through again: --list twice is
    // harmless, but a second --import would replace the first one's document.
    if (action == Action::importJson && options.action == Action::importJson)
      return stop(Action::misuse, {}, "--import can be given once only");
    if (options.action != Action::edit && options.action != action)
      return stop(Action::misuse, {}, "--list, --export and --import cannot be given together");
    if (action == Action::importJson) {
      // "--import --replace JSON" reads as it is meant; a document of that name is
      // still "./--replace".
      if (next + 1 < args.size() && args[next + 1] == "--replace") {
        options.replace = true;
        ++next;
      }
      // Tested after --replace has been stepped over, so `--import --replace` with nothing behind
      // it is refused here and the read below stays within args.
      if (next + 1 == args.size())
        return stop(Action::misuse, {},
                    "--import needs a JSON document: a file, or - for "
                    "standard input");
      options.importSource = args[++next];
    }
    options.action = action;
  }
  // What follows "--" is added unexamined, even if it starts with "-". Without "--" the range is
  // empty and nothing is added.
  options.files.insert(options.files.end(), args.begin() + std::ptrdiff_t(next), args.end());
  return checkWhole(std::move(options));
}

} // namespace cli
