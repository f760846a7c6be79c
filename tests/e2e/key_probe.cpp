// A test program around the terminal backend alone: shows "key probe ready" and writes
// every key press it reads to the file named by its argument, one "ch scan" line each,
// until Ctrl-Q (17). The tmux tests send keys to it under each TERM and read the file.
#include <cstdio>
#include <string>

#include "platform/posix/terminal_backend.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) return 2;
  platform::TerminalBackend backend;
  std::string error;
  if (!backend.open(error)) {
    std::fprintf(stderr, "key_probe: %s\n", error.c_str());
    return 2;
  }
  screen::TextScreen cells{};
  const std::string ready = backend.monochrome() ? "key probe ready mono" : "key probe ready";
  for (std::size_t i = 0; i < ready.size(); ++i) cells[i] = {uint8_t(ready[i]), 0x07};
  backend.present(cells, screen::Cursor{1, 2, false, false});
  for (;;) {
    const screen::KeyPress key = backend.waitKey();
    std::fprintf(log, "%d %d\n", key.ch, key.scan);
    std::fflush(log);
    if (key.ch == 17) break;
  }
  backend.close();
  std::fclose(log);
  return 0;
}
