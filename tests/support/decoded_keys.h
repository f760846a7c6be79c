// What the key decoder makes of bytes a terminal sent, for the tests that compare keys
// with the bytes that stand for them.
#pragma once

#include <string>
#include <vector>

#include "screen/text_screen.h"

namespace testsupport {

// Every key the bytes give once no more bytes come (the wait for the rest of an escape
// sequence over).
std::vector<screen::KeyPress> decodeAll(const std::string& bytes, bool utf8 = true);

} // namespace testsupport
