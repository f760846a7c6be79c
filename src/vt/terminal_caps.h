// What the terminal can do, filled once at start (from terminfo, or built in where there
// is none) into one table indexed by an enum of our own: the rest of the backend asks this
// table, never terminfo. Strings are kept without their padding marks ("$<5>"), which
// only tputs understands.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace vt {

// clang-format off
enum class Cap : std::size_t {
  cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr, clear, el, ech, rep,
  sgr0, bold, dim, rev, smul, blink, setaf, setab, smacs, rmacs, enacs, acsc,
  civis, cnorm, smcup, rmcup, Ss, Se, smkx, rmkx, bel,
  kmous, // read only to know the terminal reports the mouse
  csr, ind, ri, indn, rin, // a scrolling region and its scrolls
  count
};
// clang-format on

struct TerminalCaps {
  std::array<std::string, std::size_t(Cap::count)> text{}; // empty: the terminal has none
  bool bce = false;  // erasing fills with the current background colour
  bool am = false;   // writing the last column wraps
  bool xenl = false; // ... only at the next character (so the last cell is safe)
  bool directColour = false; // 24-bit colour: terminfo's RGB, or tmux's Tc
  int colours = 0;
  int pairs = 0;

  const std::string& operator[](Cap c) const { return text[std::size_t(c)]; }
  std::string& operator[](Cap c) { return text[std::size_t(c)]; }
  bool has(Cap c) const { return !(*this)[c].empty(); }
  // The capability with its parameters filled in, as tiparm fills them; empty when it is
  // absent.
  std::string format(Cap c, int p1) const;
  std::string format(Cap c, int p1, int p2) const;
  // format(...).size() without formatting, where the capability is a plain form (its
  // bytes, the parameters as decimals); false where only tiparm can say.
  bool plainLength(Cap c, int p1, std::size_t& length) const;
  bool plainLength(Cap c, int p1, int p2, std::size_t& length) const;
  // Formats the forms format() does not walk itself (terminfo's stack language), with
  // `count` parameters; none: such a capability formats as nothing.
  std::string (*formatOther)(const std::string& cap, int count, int p1, int p2) = nullptr;
};

} // namespace vt
