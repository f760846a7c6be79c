// Entry point: builds the terminal backend and hands the command line over.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/posix/terminal_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::TerminalBackend backend;
  return cli::runCommandLine(args, backend);
}
