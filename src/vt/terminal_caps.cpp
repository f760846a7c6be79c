// The terminal's capabilities as one table, and the formatting of their parameters: the
// plain forms walked here, anything else handed to the formatter the table was loaded
// with.
#include "vt/terminal_caps.h"

#include <cstring>
#include <string>

namespace vt {
namespace {

// The forms nearly every terminal's moves and colours take: text, %%, %i, and %p1%d or
// %p2%d. Walked here, as tiparm would walk them, they cost a fraction of its parse;
// pricing the first frame's moves formats and measures thousands. `text` gets each byte
// sent, `number` each parameter's value; false at anything else, which goes to tiparm.
template <class Text, class Number>
bool walkPlain(const std::string& cap, int p1, int p2, int count, Text text, Number number) {
  int params[2] = {p1, p2};
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') {
      text(cap[i]);
      continue;
    }
    const char next = i + 1 < cap.size() ? cap[i + 1] : '\0';
    if (next == '%') {
      text('%');
      i += 1;
    } else if (next == 'i') {
      params[0] += 1;
      params[1] += 1;
      i += 1;
    } else if (next == 'p' && i + 4 < cap.size() && cap[i + 3] == '%' && cap[i + 4] == 'd' &&
               cap[i + 2] >= '1' && cap[i + 2] < char('1' + count)) {
      number(params[cap[i + 2] - '1']);
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

bool formatPlain(const std::string& cap, int p1, int p2, int count, std::string& out) {
  out.clear();
  return walkPlain(
      cap, p1, p2, count, [&](char c) { out += c; }, [&](int n) { out += std::to_string(n); });
}

// std::to_string(n).size(), without the string.
std::size_t decimalLength(int n) {
  std::size_t length = n < 0 ? 2 : 1;
  for (unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n); u >= 10; u /= 10) ++length;
  return length;
}

bool lengthPlain(const std::string& cap, int p1, int p2, int count, std::size_t& length) {
  length = 0;
  return walkPlain(
      cap, p1, p2, count, [&](char) { ++length; }, [&](int n) { length += decimalLength(n); });
}

} // namespace

std::string TerminalCaps::format(Cap c, int p1) const {
  if (!has(c)) return {};
  std::string out;
  if (formatPlain((*this)[c], p1, 0, 1, out)) return out;
  return formatOther ? formatOther((*this)[c], 1, p1, 0) : std::string();
}

std::string TerminalCaps::format(Cap c, int p1, int p2) const {
  if (!has(c)) return {};
  std::string out;
  if (formatPlain((*this)[c], p1, p2, 2, out)) return out;
  return formatOther ? formatOther((*this)[c], 2, p1, p2) : std::string();
}

bool TerminalCaps::plainLength(Cap c, int p1, std::size_t& length) const {
  return lengthPlain((*this)[c], p1, 0, 1, length);
}

bool TerminalCaps::plainLength(Cap c, int p1, int p2, std::size_t& length) const {
  return lengthPlain((*this)[c], p1, p2, 2, length);
}

} // namespace vt
