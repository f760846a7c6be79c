// Entry point of the browser edition: the page starts the program with the command line
// it chose (the roster's name, -b, --export...) and the program runs it as on any system.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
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

// For the page to keep when the tab goes with changes unsaved: the bytes a save would
// write now, in a buffer from malloc that the page frees, and their number in *length;
// null when nothing is unsaved. A page being closed cannot wait for the folder, so the
// editor's own save of unsaved work, which writes through it, cannot run then.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* vantor_unsaved_bytes(int* length) {
  *length = 0;
  if (!roster::roster().modified) return nullptr;
  const std::vector<uint8_t> bytes = roster::rosterBytes();
  auto* out = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!out) return nullptr;
  std::copy(bytes.begin(), bytes.end(), out);
  *length = int(bytes.size());
  return out;
}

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
