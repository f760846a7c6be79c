// Entry point: builds the terminal backend and hands the command line to the editor.
#include <string>
#include <vector>

#include "platform/terminal_backend.h"
#include "roster/main_screen.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::TerminalBackend backend;
  return roster::runEditor(args, backend);
}
