// console_text NAME OUT: writes the text of the console window that the program NAME
// (vantor.exe) runs on to OUT as UTF-8, one line a row with its trailing blanks dropped;
// exits 1 when there is no such program or console. What a test reads of a console window
// that no terminal shows, as a double-click makes one.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {

DWORD processNamed(const wchar_t* name) {
  const HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(all, &entry); more && !found;
       more = Process32NextW(all, &entry))
    if (lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(all);
  return found;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const DWORD process = processNamed(argv[1]);
  FreeConsole();
  if (!process || !AttachConsole(process)) return 1;
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 1;
  std::wstring text;
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    std::wstring line(std::size_t(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, line.data(), DWORD(line.size()), COORD{0, row}, &read);
    line.resize(read);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L"\n";
  }
  FreeConsole();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string utf8(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr,
                      nullptr);
  std::FILE* out = _wfopen(argv[2], L"wb");
  if (!out) return 1;
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
