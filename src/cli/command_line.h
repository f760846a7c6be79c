// The program as the command line asks for it: help, version, the --list table, the JSON
// export or import, or the editor. Everything main() does after building the terminal
// backend.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "screen/backend.h"

namespace cli {

// The texts of --help and --version, each ending in a newline.
std::string usageText();
std::string versionText();

// args: the arguments after the program name. Returns the exit status: 0 on success,
// 1 when the roster cannot be used, a JSON document is wrong or the output cannot be
// written, 2 for an unknown or misused option (with the usage line on `errors`) or when
// the editor finds no terminal. The backend is opened only by the editor; `in` is read
// only by --import -.
int runCommandLine(std::span<const std::string> args, screen::Backend& backend, std::istream& in,
                   std::ostream& out, std::ostream& errors);
// The same with standard input as `in`.
int runCommandLine(std::span<const std::string> args, screen::Backend& backend, std::ostream& out,
                   std::ostream& errors);
// The same over the program's standard input, output and error.
int runCommandLine(std::span<const std::string> args, screen::Backend& backend);

} // namespace cli
