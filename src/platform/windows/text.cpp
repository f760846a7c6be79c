/*
 * Converts between UTF-8 and UTF-16 with two Windows calls each way: the first, given no buffer,
 * returns the length, and the second fills a string of that length.
 */
#include "platform/windows/text.h"

#include <windows.h>

namespace platform {

std::wstring wideFromUtf8(std::string_view text, bool* ok) {
  if (ok) *ok = true;
  // Empty text leaves here with `ok` true, since the Windows call fails on a length of 0 just as
  // on ill-formed bytes.
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                    nullptr, 0);
  if (n <= 0) {
    if (ok) *ok = false;
    return {};
  }
  std::wstring out(std::size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::string utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

} // namespace platform
