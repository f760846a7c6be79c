// Entry point of the browser edition: the page starts the program with the command line
// it chose (the roster's name, -b, --export...) and the program runs it as on any system.
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/web/web_backend.h"
#include "roster/roster.h"

// For the page's question before the tab closes: a page cannot wait for the answer of a
// question of the editor's own, so it asks the browser's instead, and only when something
// would be lost.
extern "C" EMSCRIPTEN_KEEPALIVE int vantor_unsaved() { return roster::roster().modified ? 1 : 0; }

// A main that waited for the page returns to nobody: the runtime learns of the end, and
// the page of the status, only through exit.
int main(int argc, char** argv) {
  int status = 0;
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    platform::WebBackend backend;
    status = cli::runCommandLine(args, backend);
  }
  std::exit(status);
}
