// The size notice's text and its word wrapping.
#include "vt/size_notice.h"

#include <algorithm>

namespace vt {
namespace {

// The blanks inside "80 x 25" and "W x H", which a narrow terminal must not break.
constexpr char keepTogether = '\x01';

std::string sizeNotice(int width, int height, bool utf8) {
  const std::string times = keepTogether + std::string(utf8 ? "\u00D7" : "x") + keepTogether;
  if (width >= 80 && height == 24) return "Make the window one row taller (80" + times + "25)";
  return "vantor needs a terminal of at least 80" + times + "25; this one is " +
         std::to_string(width) + times + std::to_string(height);
}

// The text broken at blanks into lines of at most `width` characters (UTF-8 aware).
std::vector<std::string> wrapWords(const std::string& text, int width) {
  auto columns = [](const std::string& s) {
    return int(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    std::string& line = lines.back();
    if (line.empty() || columns(line) + 1 + columns(word) <= width)
      line += (line.empty() ? "" : " ") + word;
    else
      lines.push_back(word);
    start = end + 1;
  }
  for (std::string& line : lines) std::replace(line.begin(), line.end(), keepTogether, ' ');
  return lines;
}

} // namespace

std::vector<std::string> sizeNoticeLines(int width, int height, bool utf8,
                                         std::string_view second) {
  std::vector<std::string> lines = wrapWords(sizeNotice(width, height, utf8), width);
  if (!second.empty())
    for (std::string& line : wrapWords(std::string(second), width)) lines.push_back(line);
  if (int(lines.size()) > height) lines.resize(std::size_t(std::max(height, 0)));
  return lines;
}

std::string sizeNoticeQuitLine(std::string_view keptIn) {
  if (keptIn.empty()) return "Q quits";
  return "Q quits; unsaved changes are kept in " + std::string(keptIn);
}

} // namespace vt
