// Reads the capabilities the backend uses out of terminfo (libtinfo only: setupterm,
// tigetstr, tigetflag, tigetnum, tiparm). The only file that includes <term.h>, whose
// macros would otherwise leak into the rest of the backend.
#include "platform/posix/terminfo.h"

#include <cstring>
#include <string>

#include <term.h>

namespace platform {
namespace {

// terminfo's names for our enum, in its order.
constexpr std::array<const char*, std::size_t(vt::Cap::count)> capNames{
    "cup",   "hpa",   "vpa",   "cuf",   "cub",   "cud",   "cuu",   "cuf1", "cub1",  "cud1",
    "cuu1",  "cr",    "clear", "el",    "ech",   "rep",   "sgr0",  "bold", "dim",   "rev",
    "smul",  "blink", "setaf", "setab", "smacs", "rmacs", "enacs", "acsc", "civis", "cnorm",
    "smcup", "rmcup", "Ss",    "Se",    "smkx",  "rmkx",  "bel",   "kmous",
    "csr",   "ind",   "ri",    "indn",  "rin"};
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

} // namespace

std::string formatWithTiparm(const std::string& cap, int count, int p1, int p2) {
  return count == 1 ? unpadded(tiparm(cap.c_str(), p1)) : unpadded(tiparm(cap.c_str(), p1, p2));
}

std::string formatByTerminfo(const vt::TerminalCaps& caps, vt::Cap c, int p1) {
  if (!caps.has(c)) return {};
  return unpadded(tiparm(caps[c].c_str(), p1));
}

std::string formatByTerminfo(const vt::TerminalCaps& caps, vt::Cap c, int p1, int p2) {
  if (!caps.has(c)) return {};
  return unpadded(tiparm(caps[c].c_str(), p1, p2));
}

bool loadTerminalCaps(const char* term, int fd, vt::TerminalCaps& caps, std::string& error) {
  int status = 0;
  if (setupterm(term, fd, &status) != 0) {
    error = std::string("needs a terminal (TERM \"") + term + "\" is not one this system knows)";
    return false;
  }
  caps = vt::TerminalCaps{};
  caps.formatOther = formatWithTiparm;
  for (std::size_t i = 0; i < capNames.size(); ++i) caps.text[i] = fromTerminfo(capNames[i]);
  caps.bce = tigetflag("bce") > 0;
  caps.am = tigetflag("am") > 0;
  caps.xenl = tigetflag("xenl") > 0;
  caps.directColour = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
  caps.colours = tigetnum("colors");
  caps.pairs = tigetnum("pairs");
  // Everything is copied out: the entry itself is not needed again (tiparm works on the
  // strings alone), and a second load would otherwise leave the first one behind.
  del_curterm(cur_term);
  if (caps.colours < 0) caps.colours = 0;
  if (caps.pairs < 0) caps.pairs = 0;
  // A known entry that cannot place the cursor (dumb, a printing terminal) is named for
  // what it lacks.
  if (!caps.has(vt::Cap::cup)) {
    error = std::string("TERM=") + term + " cannot position the cursor";
    return false;
  }
  return true;
}

} // namespace platform
