// Entry point of the browser edition: the page starts the program with the command line
// it chose (the roster's name, -b, --export...) and the program runs it as on any system.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "cli/roster_json.h"
#include "editor/main_screen.h"
#include "platform/web/web_backend.h"
#include "roster/history.h"
#include "roster/roster.h"
#include "screen/console.h"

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

namespace {

char* copied(const std::string& text) {
  auto* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
  return out;
}

} // namespace

// The page's Import JSON: the document's characters put into the running editor's roster
// as one step that Ctrl-Z takes back, and saved by F2 like any edit, whichever folder the
// editor runs on. Only while the main screen waits for a key, which shows no record that
// would go stale. Returns, in a buffer from malloc that the page frees, nothing (an empty
// text) when done, "busy" when the editor is elsewhere, else the document's problems one
// a line with the roster as it was.
extern "C" EMSCRIPTEN_KEEPALIVE char* vantor_import(const char* text, int length) {
  if (!editor::atMainScreen()) return copied("busy");
  std::vector<cli::ImportedCharacter> characters;
  std::vector<std::string> problems;
  std::string said;
  roster::beginChange();
  const bool placed = cli::readDocument(std::string_view(text, std::size_t(length)), characters,
                                        problems) &&
                      cli::placeCharacters(characters, problems);
  if (placed) roster::markModified(true);
  roster::endChange();
  screen::presentScreen();
  for (const std::string& line : problems) said += line + "\n";
  return copied(placed ? std::string() : said.empty() ? std::string("not imported\n") : said);
}

// A main that waited for the page returns to nobody: the runtime learns of the end, and
// the page of the status, only through exit.
int main(int argc, char** argv) {
  int status = 0;
  {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The colours are the backend's business; the command line is read again to run it.
    platform::WebBackend backend(cli::parseOptions(args).colours);
    status = cli::runCommandLine(args, backend);
  }
  std::exit(status);
}
