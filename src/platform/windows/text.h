// UTF-8 inside the program, UTF-16 at the Windows calls.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Ill-formed input gives an empty result, and `ok` false where asked.
std::wstring wideFromUtf8(std::string_view text, bool* ok = nullptr);
std::string utf8FromWide(std::wstring_view text);

} // namespace platform
