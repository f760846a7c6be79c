// Entry point: builds the terminal backend and hands the command line over. A terminal
// that closes under the editor (or SIGTERM) first has the unsaved changes kept.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "editor/recovery.h"
#include "platform/posix/terminal_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The colours are the terminal's business; the command line is read again to run it.
  const cli::Options options = cli::parseOptions(args);
  platform::TerminalBackend backend(options.colours);
  if (options.mouse) backend.askForMouse();
  backend.setHangUpSave([] { (void)editor::saveUnsavedWork(); });
  backend.setUnsavedWork(editor::unsavedWorkFileName, editor::saveUnsavedWork);
  return cli::runCommandLine(args, backend);
}
