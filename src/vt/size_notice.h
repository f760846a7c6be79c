// The notice shown in place of the screen while the terminal is smaller than 80 x 25:
// its text and its wrapping, as plain lines. Pure: the backend paints them.
#pragma once

#include <string>
#include <vector>

namespace vt {

// The lines to show, top first, on a terminal `width` columns by `height` rows: broken at
// blanks so that neither a number nor a size ("80 x 25") is split, and no more lines
// than there are rows. `utf8`: the size is written with a multiplication sign, otherwise
// with an x. Lines are UTF-8; a word wider than the terminal stays whole.
std::vector<std::string> sizeNoticeLines(int width, int height, bool utf8);

} // namespace vt
