// Reads the capabilities the backend uses out of terminfo (libtinfo only: setupterm,
// tigetstr, tigetflag, tigetnum, tiparm). The only file that includes <term.h>, whose
// macros would otherwise leak into the rest of the backend.
#include "platform/terminal_caps.h"

#include <cstring>
#include <string>

#include <term.h>

namespace platform {
namespace {

// terminfo's names for our enum, in its order.
constexpr std::array<const char*, std::size_t(Cap::count)> capNames{
    "cup",   "hpa",   "vpa",   "cuf",   "cub",   "cud",   "cuu",   "cuf1", "cub1",  "cud1",
    "cuu1",  "cr",    "clear", "el",    "ech",   "rep",   "sgr0",  "bold", "dim",   "rev",
    "smul",  "blink", "setaf", "setab", "smacs", "rmacs", "enacs", "acsc", "civis", "cnorm",
    "smcup", "rmcup", "Ss",    "Se",    "smkx",  "rmkx",  "bel"};
static_assert(capNames.back() != nullptr, "a name for every capability");

std::string withoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* close = std::strchr(p, '>')) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string fromTerminfo(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return withoutPadding(s);
}

std::string unpadded(const char* s) { return s ? withoutPadding(s) : std::string(); }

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
  return formatByTerminfo(c, p1);
}

std::string TerminalCaps::format(Cap c, int p1, int p2) const {
  if (!has(c)) return {};
  std::string out;
  if (formatPlain((*this)[c], p1, p2, 2, out)) return out;
  return formatByTerminfo(c, p1, p2);
}

bool TerminalCaps::plainLength(Cap c, int p1, std::size_t& length) const {
  return lengthPlain((*this)[c], p1, 0, 1, length);
}

bool TerminalCaps::plainLength(Cap c, int p1, int p2, std::size_t& length) const {
  return lengthPlain((*this)[c], p1, p2, 2, length);
}

std::string TerminalCaps::formatByTerminfo(Cap c, int p1) const {
  if (!has(c)) return {};
  return unpadded(tiparm((*this)[c].c_str(), p1));
}

std::string TerminalCaps::formatByTerminfo(Cap c, int p1, int p2) const {
  if (!has(c)) return {};
  return unpadded(tiparm((*this)[c].c_str(), p1, p2));
}

bool loadTerminalCaps(const char* term, int fd, TerminalCaps& caps, std::string& error) {
  int status = 0;
  if (setupterm(term, fd, &status) != 0) {
    error = std::string("needs a terminal (TERM \"") + term + "\" is not one this system knows)";
    return false;
  }
  caps = TerminalCaps{};
  for (std::size_t i = 0; i < capNames.size(); ++i) caps.text[i] = fromTerminfo(capNames[i]);
  caps.bce = tigetflag("bce") > 0;
  caps.am = tigetflag("am") > 0;
  caps.xenl = tigetflag("xenl") > 0;
  caps.colours = tigetnum("colors");
  caps.pairs = tigetnum("pairs");
  // Everything is copied out: the entry itself is not needed again (tiparm works on the
  // strings alone), and a second load would otherwise leave the first one behind.
  del_curterm(cur_term);
  if (caps.colours < 0) caps.colours = 0;
  if (caps.pairs < 0) caps.pairs = 0;
  // A known entry that cannot place the cursor (dumb, a printing terminal) is named for
  // what it lacks.
  if (!caps.has(Cap::cup)) {
    error = std::string("TERM=") + term + " cannot position the cursor";
    return false;
  }
  return true;
}

} // namespace platform
