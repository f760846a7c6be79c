// The size notice as the lines a too-small terminal shows: the text, where it breaks, and
// that a size is never split across two lines.
#include "vt/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vt::sizeNoticeLines;
using Lines = std::vector<std::string>;

std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : " | ") + line;
  return out;
}

int columns(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(SizeNotice, LinesForTheTerminalsSize) {
  struct Case {
    int width, height;
    bool utf8;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {79,
       25,
       true,
       {"vantor needs a terminal of at least 80 \u00d7 25; this one is 79 \u00d7 25"}},
      {80, 24, false, {"vantor needs a terminal of at least 80 x 25; this one is 80 x 24"}},
      {30,
       6,
       true,
       {"vantor needs a terminal of at", "least 80 \u00d7 25; this one is", "30 \u00d7 6"}},
      {30, 6, false, {"vantor needs a terminal of at", "least 80 x 25; this one is", "30 x 6"}},
      // Two rows: the rest does not fit and is left off.
      {30, 2, true, {"vantor needs a terminal of at", "least 80 \u00d7 25; this one is"}},
      {12,
       9,
       true,
       {"vantor needs", "a terminal", "of at least", "80 \u00d7 25;", "this one is",
        "12 \u00d7 9"}},
      // Too narrow for a size: it stays whole, wider than the terminal.
      {5,
       25,
       false,
       {"vantor", "needs", "a", "terminal", "of at", "least", "80 x 25;", "this", "one", "is",
        "5 x 25"}},
      {40, 0, true, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(joined(sizeNoticeLines(c.width, c.height, c.utf8)), joined(c.lines))
        << c.width << " x " << c.height << (c.utf8 ? " UTF-8" : " ASCII");
}

TEST(SizeNotice, EveryWidthKeepsTheSizesWholeAndTheLinesWithinIt) {
  for (int width = 8; width < 80; ++width) {
    const Lines lines = sizeNoticeLines(width, 25, true);
    const std::string text = joined(lines);
    EXPECT_NE(text.find("80 \u00d7 25;"), std::string::npos) << "width " << width << ": " << text;
    EXPECT_NE(text.find(std::to_string(width) + " \u00d7 25"), std::string::npos)
        << "width " << width << ": " << text;
    for (const std::string& line : lines) {
      EXPECT_LE(columns(line), width) << "width " << width << ": " << text;
      EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ')
          << "width " << width << ": " << text;
    }
  }
}

} // namespace
