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
#include "platform/files.h"
#include "platform/windows/console_backend.h"
#include "platform/windows/text.h"

namespace {

// A console made for vantor by the shell, as a double-click in Explorer or a drag onto the
// program makes it: alone on it, and started the way the shell starts a program (with a
// window to show). Such a console closes with the program, so a message left there would
// be gone before anyone read it. A program or a shell under Wine that gives vantor a
// console of its own starts it without that, and keeps the next key for itself.
bool consoleMadeForVantor() {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
}

void waitForKeyPress() {
  std::fputs("Press any key to close this window.\n", stderr);
  std::fflush(stderr);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) return;
    if (count == 1 && record.EventType == KEY_EVENT && !record.Event.KeyEvent.bKeyDown) return;
  }
}

std::string currentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(DWORD(folder.size()), folder.data());
  if (length > folder.size()) {
    folder.resize(length);
    length = GetCurrentDirectoryW(length, folder.data());
  }
  folder.resize(length);
  return platform::utf8FromWide(folder);
}

// Started by a double-click in a folder that holds no roster: where it looked and what a
// player does about it, in place of the console user's advice to name a file.
bool explainMissingRoster() {
  if (!platform::isMissing(platform::matchNameIgnoringCase("ROSTER.CHR"))) return false;
  std::string text = "vantor: There is no ROSTER.CHR in " + currentFolder() +
                     ".\n"
                     "Copy vantor.exe into the game's folder, the one DOSBox mounts as C: that\n"
                     "holds ROSTER.CHR, and start it there; or drag ROSTER.CHR onto vantor.exe.\n";
  if (!platform::isMissing("examples\\ROSTER.CHR"))
    text += "To try vantor first, copy vantor.exe into the examples folder here and start\n"
            "it there.\n";
  std::fputs(text.c_str(), stderr);
  return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::utf8FromWide(argv[i]));
  // JSON goes in and out byte for byte, with the same line ends as on every system. The
  // messages too: written in text mode to a console, Wine's C library takes each byte of
  // their UTF-8 for a character of its own ("Zw\xc3\xb6lf" shown as ZwÃ¶lf), and a
  // stream unbuffered on a console hands it one byte a write, which it cannot put
  // together into characters either. Buffered, the text reaches the console whole, as
  // the UTF-8 it is; it goes out at the latest when the program ends or waits for a key.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  std::setvbuf(stderr, nullptr, _IOFBF, 4096);
  // Given back however the program ends: Q under the size notice ends it from the backend.
  static const UINT userCodePage = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  std::atexit([] {
    std::fflush(stdout);
    std::fflush(stderr);
    if (userCodePage != 0) SetConsoleOutputCP(userCodePage);
  });
  platform::armConsoleEvents();
  platform::setCloseSave([] { (void)editor::saveUnsavedWork(); });
  const bool doubleClicked = consoleMadeForVantor();
  int status = 1;
  if (!(doubleClicked && args.empty() && explainMissingRoster())) {
    platform::ConsoleBackend backend;
    backend.setUnsavedWork(editor::unsavedWorkFileName, editor::saveUnsavedWork);
    status = cli::runCommandLine(args, backend);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (status != 0 && doubleClicked) waitForKeyPress();
  return status;
}
