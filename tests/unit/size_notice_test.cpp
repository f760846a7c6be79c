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
      {80, 24, false, {"Make the window one row taller (80 x 25)"}},
      {120, 24, true, {"Make the window one row taller (80 \u00d7 25)"}},
      {80, 23, false, {"vantor needs a terminal of at least 80 x 25; this one is 80 x 23"}},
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

// The way out as a paragraph of its own under the notice, wrapped as it is, and left off
// first where the rows run out.
TEST(SizeNotice, TheWayOutFollows) {
  const std::string keeping = vt::sizeNoticeQuitLine("ROSTER.CHR.save");
  EXPECT_EQ(keeping, "Q quits; unsaved changes are kept in ROSTER.CHR.save");
  EXPECT_EQ(vt::sizeNoticeQuitLine(""), "Q quits");
  const struct {
    int width, height;
    Lines lines;
  } cases[] = {
      {80, 24, {"Make the window one row taller (80 x 25)", keeping}},
      {70, 20, {"vantor needs a terminal of at least 80 x 25; this one is 70 x 20", keeping}},
      {30,
       6,
       {"vantor needs a terminal of at", "least 80 x 25; this one is", "30 x 6",
        "Q quits; unsaved changes are", "kept in ROSTER.CHR.save"}},
      {30, 4, {"vantor needs a terminal of at", "least 80 x 25; this one is", "30 x 4",
               "Q quits; unsaved changes are"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(joined(sizeNoticeLines(c.width, c.height, false, keeping)), joined(c.lines))
        << c.width << " x " << c.height;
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
