// Entry point of the browser edition: the page starts the program with the command line
// it chose (the roster's name, -b, --export...) and the program runs it as on any system.
#include <emscripten.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/web/web_backend.h"
#include "roster/roster.h"

// For the page's question before the tab closes: a page cannot wait for the answer of a
// question of the editor's own, so it asks the browser's instead, and only when something
// would be lost.
extern "C" EMSCRIPTEN_KEEPALIVE int vantor_unsaved() { return roster::roster().modified ? 1 : 0; }

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::WebBackend backend;
  return cli::runCommandLine(args, backend);
}
