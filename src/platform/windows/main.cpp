// Entry point: the arguments arrive as UTF-16 and go on as UTF-8; the console shows UTF-8
// while the program runs; the console backend and the command line do the rest.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "editor/recovery.h"
#include "platform/windows/console_backend.h"
#include "platform/windows/text.h"

namespace {

// Started from Explorer, the program is alone on a console that closes with it: a message
// it leaves would be gone before anyone read it.
bool aloneOnConsole() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void waitForKeyPress() {
  std::fputs("Press any key to close this window.\n", stderr);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) return;
    if (count == 1 && record.EventType == KEY_EVENT && !record.Event.KeyEvent.bKeyDown) return;
  }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::utf8FromWide(argv[i]));
  // JSON goes in and out byte for byte, with the same line ends as on every system.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  const UINT userCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  platform::armConsoleEvents();
  platform::setCloseSave([] { (void)editor::saveUnsavedWork(); });
  int status = 0;
  {
    platform::ConsoleBackend backend;
    status = cli::runCommandLine(args, backend);
  }
  std::fflush(stdout);
  if (status != 0 && aloneOnConsole()) waitForKeyPress();
  if (userCodePage != 0) SetConsoleOutputCP(userCodePage);
  return status;
}
