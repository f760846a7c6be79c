// The notice shown in place of the screen while the terminal is smaller than 80 x 25:
// its text and its wrapping, as plain lines. Pure: the backend paints them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt {

// The lines to show, top first, on a terminal `width` columns by `height` rows: broken at
// blanks so that neither a number nor a size ("80 x 25") is split, and no more lines
// than there are rows. `utf8`: the size is written with a multiplication sign, otherwise
// with an x. Lines are UTF-8; a word wider than the terminal stays whole.
// Where only one row is missing (80 x 24, the first window of most terminals), the one line
// "Make the window one row taller (80 x 25)" instead. `second`, when given, follows as its
// own paragraph, wrapped the same way (sizeNoticeQuitLine's).
std::vector<std::string> sizeNoticeLines(int width, int height, bool utf8,
                                         std::string_view second = {});

// The way out while the notice is up: "Q quits; unsaved changes are kept in NAME" with the
// name of the file they would be kept in; "Q quits" where there are none.
std::string sizeNoticeQuitLine(std::string_view keptIn);

} // namespace vt
