// The screen update as bytes, after tmux's tty.c: the cheapest cursor move of several, a
// pen change that sends only what changes (one combined SGR where the terminal's strings
// are ECMA-48's), blanks erased and runs repeated where that is shorter, and the
// line-drawing set switched only where the character set changes.
#include "vt/screen_encoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "vt/cp437.h"

namespace vt {
namespace {

constexpr int width = screen::screenWidth;

// "ESC [ digits;... m" gives its parameters; anything else gives nothing.
std::string ecmaParam(const std::string& s) {
  if (s.size() < 4 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return {};
  const std::string inner = s.substr(2, s.size() - 3);
  if (inner.empty() || inner.front() == ';' || inner.back() == ';') return {};
  for (char c : inner)
    if (!(c >= '0' && c <= '9') && c != ';') return {};
  return inner;
}

EncoderSetup::SgrPart part(const std::string& raw) { return {raw, ecmaParam(raw)}; }

// acsc pairs a VT100 line-drawing letter with the byte this terminal wants for it.
char acsByte(const std::string& acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return 0;
}

Glyph glyphFor(uint8_t code, const EncoderSetup& s) {
  Glyph g;
  const char32_t u = cp437ToUnicode(code);
  g.blank = u == U' ';
  if (s.utf8) {
    const std::string bytes = utf8FromCp437(std::string(1, char(code)));
    std::copy_n(bytes.begin(), std::min(bytes.size(), g.bytes.size()), g.bytes.begin());
    g.length = uint8_t(bytes.size());
    return g;
  }
  const char letter = cp437AcsLetter(code);
  const char mapped = letter && s.caps.has(Cap::smacs) && s.caps.has(Cap::rmacs)
                          ? acsByte(s.caps[Cap::acsc], letter)
                          : 0;
  g.bytes[0] = mapped ? mapped : cp437Ascii(code);
  g.lines = mapped != 0;
  g.length = 1;
  return g;
}

Pen penFor(uint8_t attr, ColourMode mode) {
  const CellLook look = cellLook(attr, mode);
  Pen p;
  if (mode != ColourMode::monochrome) {
    const PairColours c = pairColours(look.pair, mode);
    p.fg = c.fg;
    p.bg = c.bg;
  }
  p.attrs = uint8_t((look.bold ? penBold : 0) | (look.dim ? penDim : 0) |
                    (look.reverse ? penReverse : 0) | (look.underline ? penUnderline : 0) |
                    (look.blink ? penBlink : 0));
  return p;
}

// A blank shows its background alone: its foreground is seen only where an underline or
// reverse video draws in it.
bool foregroundShows(const Glyph& g, const Pen& p) {
  return !g.blank || (p.attrs & (penUnderline | penReverse)) != 0;
}

// True when a cell `want` drawn in pen `p` looks as it should.
bool looksRight(const Glyph& g, const Pen& want, const Pen& p) {
  return foregroundShows(g, want) ? p == want : p.bg == want.bg && p.attrs == want.attrs;
}

// An erase (ech, el) leaves cells blank in the current background with the terminal's
// own foreground and no attributes (tmux's grid keeps exactly that): a blank without
// attributes in that background, whatever its foreground, since none is seen.
bool erases(const Glyph& g, const Pen& want, bool bce) {
  return g.blank && want.attrs == 0 && (want.bg < 0 || bce);
}

std::string decimal(int n) { return std::to_string(n); }

// The capabilities that move the cursor along one axis. The one-step form forward is
// sent up to `forwardSteps` times: along a line once only (cuf1 is often as long as cuf).
struct Axis {
  Cap forwardOne, forward, backOne, back, absolute;
  int forwardSteps;
};
constexpr Axis alongLine{Cap::cuf1, Cap::cuf, Cap::cub1, Cap::cub, Cap::hpa, 1};
constexpr Axis alongColumn{Cap::cud1, Cap::cud, Cap::cuu1, Cap::cuu, Cap::vpa, 4};

class Writer {
public:
  Writer(const EncoderSetup& s, TerminalState& st, std::string& out) : s_(s), st_(st), out_(out) {}

  // The pen change as bytes, without sending it.
  std::string penChange(const Pen& to) const {
    const Pen& from = st_.pen;
    if (st_.penKnown && from == to) return {};
    const bool reset = !st_.penKnown || (from.attrs & ~to.attrs) != 0 ||
                       (to.fg < 0 && from.fg >= 0) || (to.bg < 0 && from.bg >= 0);
    std::string params, raw, head;
    auto add = [&](const EncoderSetup::SgrPart& p) {
      if (!p.param.empty()) {
        if (!params.empty()) params += ';';
        params += p.param;
      } else {
        raw += p.raw;
      }
    };
    Pen base = from;
    if (reset) {
      base = Pen{};
      if (!s_.reset.param.empty())
        params = "0";
      else
        head = s_.reset.raw;
    }
    for (int i = 0; i < 5; ++i) {
      const uint8_t bit = uint8_t(1 << i);
      if ((to.attrs & bit) && !(base.attrs & bit)) add(s_.attrs[std::size_t(i)]);
    }
    if (to.fg >= 0 && to.fg != base.fg) add(s_.fg[slot(to.fg)]);
    if (to.bg >= 0 && to.bg != base.bg) add(s_.bg[slot(to.bg)]);
    std::string out = head;
    if (params == "0")
      out += "\x1b[m";
    else if (!params.empty())
      out += "\x1b[" + params + "m";
    return out + raw;
  }

  // The PC colour whose strings set a pen's colour (the first of those that share it).
  std::size_t slot(int colour) const {
    std::size_t i = 0;
    while (i + 1 < s_.colours.size() && s_.colours[i] != colour) ++i;
    return i;
  }

  void setPen(const Pen& to) { setPen(to, penChange(to)); }

  // `change` is penChange(to), worked out already.
  void setPen(const Pen& to, const std::string& change) {
    if (change.empty()) return;
    const bool rawReset = !st_.penKnown || (st_.pen.attrs & ~to.attrs) != 0 ||
                          (to.fg < 0 && st_.pen.fg >= 0) || (to.bg < 0 && st_.pen.bg >= 0);
    out_ += change;
    if (rawReset && s_.reset.param.empty() && s_.resetLeavesNormalSet) st_.charset = 0;
    st_.pen = to;
    st_.penKnown = true;
  }

  std::string charsetChange(const Glyph& g) const {
    if (g.blank) return st_.charset < 0 && !s_.utf8 ? s_.caps[Cap::rmacs] : std::string();
    const int want = g.lines ? 1 : 0;
    if (st_.charset == want) return {};
    if (s_.utf8 && st_.charset < 0) return {}; // never switched away in a UTF-8 locale
    return s_.caps[want ? Cap::smacs : Cap::rmacs];
  }

  void setCharset(const Glyph& g) {
    out_ += charsetChange(g);
    if (!g.blank)
      st_.charset = g.lines ? 1 : 0;
    else if (st_.charset < 0)
      st_.charset = s_.utf8 ? st_.charset : 0;
  }

  // Writes k copies of a cell at the cursor, which is at terminal column `col`.
  void writeRun(const Glyph& g, const Pen& want, const std::string& penChange, int col, int k,
                bool useRep) {
    setPen(want, penChange);
    setCharset(g);
    if (useRep) {
      out_.append(g.bytes.data(), g.length);
      out_ += repeatTail(k - 1);
    } else {
      for (int i = 0; i < k; ++i) out_.append(g.bytes.data(), g.length);
    }
    advance(col + k);
  }

  std::string repeatTail(int n) const {
    if (s_.repTail.empty() || n < 1) return {};
    return "\x1b[" + decimal(n) + "b";
  }

  void advance(int col) {
    // The last column leaves the cursor waiting to wrap: its place is then unknown.
    if (col >= s_.cols)
      st_.col = -1;
    else
      st_.col = col;
  }

  // The length of the cheapest move to (row, col) of the whole terminal; moveTo sends it.
  std::size_t moveLength(int row, int col) const { return plan(row, col).size; }

  void moveTo(int row, int col) {
    appendMove(plan(row, col), out_);
    st_.row = row;
    st_.col = col;
  }

  const EncoderSetup& s_;
  TerminalState& st_;
  std::string& out_;

private:
  // One part of a relative move: a capability with its parameter, or a one-step form
  // sent `n` times.
  struct Step {
    Cap cap = Cap::count; // count: nothing to send
    int n = 0;
    bool repeated = false;
    std::size_t size = 0;
  };
  struct Plan {
    bool cup = true;
    Step cr, vertical, horizontal;
    std::size_t size = 0;
  };

  Plan plan(int row, int col) const;
  bool along(const Axis& axis, int from, int to, Step& out) const;
  Step counted(Cap c, int n) const { return {c, n, false, s_.formatLength(c, n)}; }
  Step oneStep(Cap c, int n) const { return {c, n, true, s_.caps[c].size() * std::size_t(n)}; }

  void appendStep(const Step& step, std::string& out) const {
    if (step.cap == Cap::count) return;
    if (step.repeated) {
      for (int i = 0; i < step.n; ++i) out += s_.caps[step.cap];
    } else {
      out += s_.format(step.cap, step.n);
    }
  }

  void appendMove(const Plan& p, std::string& out) const {
    if (p.cup) {
      out += s_.format(Cap::cup, p.vertical.n, p.horizontal.n);
      return;
    }
    appendStep(p.cr, out);
    appendStep(p.vertical, out);
    appendStep(p.horizontal, out);
  }
};

// The shortest way from `from` to `to` along an axis: the one-step form, the counted form
// or the absolute one, the first of equal lengths kept. False when the terminal has none.
bool Writer::along(const Axis& axis, int from, int to, Step& out) const {
  out = Step{};
  if (from == to) return true;
  const TerminalCaps& c = s_.caps;
  bool any = false;
  auto take = [&](const Step& candidate) {
    if (candidate.size > 0 && (!any || candidate.size < out.size)) {
      out = candidate;
      any = true;
    }
  };
  const bool forward = to > from;
  const int n = forward ? to - from : from - to;
  const Cap one = forward ? axis.forwardOne : axis.backOne;
  if (n <= (forward ? axis.forwardSteps : 4) && c.has(one)) take(oneStep(one, n));
  if (const Cap steps = forward ? axis.forward : axis.back; c.has(steps)) take(counted(steps, n));
  if (c.has(axis.absolute)) take(counted(axis.absolute, to));
  return any;
}

// The cheapest of: nothing, cup, and relative moves (each part by its one-step form, its
// counted form or hpa/vpa, after a carriage return or not). Only lengths are compared:
// the move is built once, from the plan.
Writer::Plan Writer::plan(int row, int col) const {
  const bool known = st_.row >= 0 && st_.col >= 0;
  if (known && st_.row == row && st_.col == col) return Plan{false, {}, {}, {}, 0};
  Plan best;
  best.vertical.n = row;
  best.horizontal.n = col;
  best.size = s_.formatLength(Cap::cup, row, col);
  if (!known) return best;
  Step v, h;
  if (along(alongColumn, st_.row, row, v)) {
    if (along(alongLine, st_.col, col, h) && v.size + h.size < best.size)
      best = Plan{false, {}, v, h, v.size + h.size};
    const std::size_t cr = s_.caps[Cap::cr].size();
    if (cr > 0 && along(alongLine, 0, col, h) && cr + v.size + h.size < best.size)
      best = Plan{false, {Cap::cr, 1, true, cr}, v, h, cr + v.size + h.size};
  }
  return best;
}

class RowEncoder {
public:
  RowEncoder(const EncoderSetup& s, TerminalState& st, std::string& out, const screen::Cell* next,
             const std::array<bool, width>& need, int row)
      : s_(s), w_(s, st, out), next_(next), need_(need), row_(row) {}

  void run() {
    int x = nextNeeded(0);
    while (x < width) {
      reach(x);
      int k = 1;
      while (x + k < width && need_[std::size_t(x + k)] && sameOnScreen(s_, next_[x + k], next_[x]))
        ++k;
      // The very last cell of a terminal that wraps there at once is left alone: writing
      // it would scroll the whole screen.
      if (lastCellScrolls(x + k - 1)) --k;
      if (k > 0) group(x, k);
      x = nextNeeded(x + std::max(k, 1));
    }
  }

private:
  int nextNeeded(int from) const {
    while (from < width && !need_[std::size_t(from)]) ++from;
    return from;
  }

  int column(int x) const { return s_.left + x; }

  bool lastCellScrolls(int x) const {
    return s_.caps.am && !s_.caps.xenl && row_ == s_.rows - 1 && column(x) == s_.cols - 1;
  }

  // Brings the cursor to cell x: by a move, or by writing again the unchanged cells
  // between, when they need neither a pen nor a character set of their own and are
  // shorter.
  void reach(int x) {
    TerminalState& st = w_.st_;
    const std::size_t move = w_.moveLength(row_, column(x));
    if (move == 0) return;
    if (st.row == row_ && st.col >= s_.left && st.col < column(x)) {
      std::string gap;
      bool fits = true;
      for (int g = st.col - s_.left; g < x && fits; ++g) {
        const Glyph& glyph = s_.glyphs[next_[g].ch];
        const Pen& want = s_.pens[next_[g].attr];
        fits = st.penKnown && looksRight(glyph, want, st.pen) && w_.charsetChange(glyph).empty() &&
               (glyph.blank || st.charset >= 0 || s_.utf8);
        gap.append(glyph.bytes.data(), glyph.length);
        if (gap.size() >= move) fits = false;
      }
      if (fits) {
        w_.out_ += gap;
        st.col = column(x);
        return;
      }
    }
    w_.moveTo(row_, column(x));
  }

  // k equal cells from x: written out, repeated, or erased, whichever is shortest with
  // the move to the next cell that needs writing.
  void group(int x, int k) {
    TerminalState& st = w_.st_;
    const Glyph& g = s_.glyphs[next_[x].ch];
    // One character other than a blank can only be written: nothing to price.
    if (k == 1 && !g.blank) {
      const Pen& want = s_.pens[next_[x].attr];
      w_.writeRun(g, want, w_.penChange(want), column(x), 1, false);
      return;
    }
    // Blanks whose foreground is not seen are written in whichever pen of their background
    // and attributes is the cheapest to set, and erased in whichever of their background is.
    std::string pen, erasePen;
    const Pen want = cheapestPen(g, s_.pens[next_[x].attr], pen);
    Pen erased = want;
    if (erases(g, want, s_.caps.bce)) erased = cheapestPen(g, Pen{want.fg, want.bg, 0}, erasePen);
    const int after = nextNeeded(x + k);
    auto moveCost = [&](int from) {
      if (after >= width) return std::size_t(0);
      TerminalState probe = st;
      probe.row = row_;
      probe.col = column(from) >= s_.cols ? -1 : column(from);
      return Writer(s_, probe, w_.out_).moveLength(row_, column(after));
    };
    const std::size_t penCost = pen.size();
    const std::size_t setup = penCost + w_.charsetChange(g).size();
    const std::size_t afterRun = moveCost(x + k);
    const std::size_t literal = setup + std::size_t(k) * g.length + afterRun;
    std::size_t rep = SIZE_MAX;
    // Single bytes only: tmux, for one, repeats nothing after a UTF-8 character.
    if (k >= 2 && !s_.repTail.empty() && g.length == 1)
      rep = setup + g.length + w_.repeatTail(k - 1).size() + afterRun;
    std::size_t erase = SIZE_MAX, clearLine = SIZE_MAX;
    const bool erasable = erases(g, want, s_.caps.bce);
    const std::size_t fromHere = erasable ? moveCost(x) : 0;
    if (erasable && s_.caps.has(Cap::ech))
      erase = erasePen.size() + s_.formatLength(Cap::ech, k) + fromHere;
    // el reaches the terminal's right edge: only when the cells do too.
    if (erasable && s_.caps.has(Cap::el) && x + k == width && column(width) == s_.cols)
      clearLine = erasePen.size() + s_.caps[Cap::el].size() + fromHere;
    const std::size_t best = std::min({literal, rep, erase, clearLine});
    if (best == literal || (best != erase && best != clearLine && best != rep)) {
      w_.writeRun(g, want, pen, column(x), k, false);
    } else if (best == rep) {
      w_.writeRun(g, want, pen, column(x), k, true);
    } else {
      w_.setPen(erased, erasePen);
      w_.out_ += best == erase ? s_.format(Cap::ech, k) : s_.caps[Cap::el];
    }
  }

  // `want`, or where its foreground is not seen, the pen with its background and
  // attributes whose change from the terminal's pen is the shortest: in want's own
  // foreground, the terminal's default or the one the terminal has (want's where equal).
  Pen cheapestPen(const Glyph& g, const Pen& want, std::string& change) const {
    change = w_.penChange(want);
    if (change.empty() || foregroundShows(g, want)) return want;
    Pen best = want;
    for (const int fg : {-1, w_.st_.penKnown ? w_.st_.pen.fg : -1}) {
      const Pen other{fg, want.bg, want.attrs};
      if (other == best) continue;
      std::string otherChange = w_.penChange(other);
      if (otherChange.size() < change.size()) {
        best = other;
        change = std::move(otherChange);
      }
    }
    return best;
  }

  const EncoderSetup& s_;
  Writer w_;
  const screen::Cell* next_;
  const std::array<bool, width>& need_;
  int row_;
};

} // namespace

EncoderSetup makeEncoderSetup(const TerminalCaps& caps, ColourMode mode, bool utf8) {
  EncoderSetup s;
  s.caps = caps;
  s.mode = mode;
  s.utf8 = utf8;
  for (int i = 0; i < 256; ++i) {
    s.pens[std::size_t(i)] = penFor(uint8_t(i), mode);
    s.glyphs[std::size_t(i)] = glyphFor(uint8_t(i), s);
    s.usesLineSet = s.usesLineSet || s.glyphs[std::size_t(i)].lines;
  }
  // sgr0 often selects the normal character set as well; without that part it may be
  // ECMA-48's reset, which then combines with what follows it.
  std::string reset = caps[Cap::sgr0];
  const std::string& rmacs = caps[Cap::rmacs];
  if (!rmacs.empty()) {
    if (const std::size_t at = reset.find(rmacs); at != std::string::npos) {
      reset.erase(at, rmacs.size());
      s.resetLeavesNormalSet = true;
    }
  }
  s.reset.raw = caps[Cap::sgr0];
  // Not `= "0"`, which GCC 12 at -O2 takes for an overlapping copy (-Wrestrict).
  if (reset == "\x1b[m" || reset == "\x1b[0m") s.reset.param.assign(1, '0');
  const Cap attrCaps[5] = {Cap::bold, Cap::dim, Cap::rev, Cap::smul, Cap::blink};
  uint8_t shown = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    s.attrs[i] = part(caps[attrCaps[i]]);
    if (caps.has(attrCaps[i])) shown |= uint8_t(1 << i);
  }
  // An attribute the terminal has no string for is not part of any pen: such cells are
  // drawn in the plain form, and look alike to the comparison.
  for (Pen& pen : s.pens) pen.attrs &= shown;
  // Without sgr0 nothing set could be switched off again: the plain form throughout.
  if (!caps.has(Cap::sgr0)) s.pens.fill(Pen{});
  for (std::size_t c = 0; c < 16; ++c) {
    const int colour = terminalColour(int(c), mode);
    s.colours[c] = colour;
    if (mode == ColourMode::direct) {
      // ECMA-48's own form, which every terminal that takes 24-bit colour reads: terminfo's
      // direct entries would send 0-7 as the theme's colours.
      const std::string rgb = std::to_string(colour >> 16 & 0xFF) + ';' +
                              std::to_string(colour >> 8 & 0xFF) + ';' +
                              std::to_string(colour & 0xFF);
      s.fg[c] = part("\x1b[38;2;" + rgb + "m");
      s.bg[c] = part("\x1b[48;2;" + rgb + "m");
      continue;
    }
    s.fg[c] = part(caps.format(Cap::setaf, colour));
    if (c < 8 || mode == ColourMode::cube) s.bg[c] = part(caps.format(Cap::setab, colour));
  }
  // rep as "the character, then ESC [ n-1 b": the tail then repeats any character.
  const std::string rep = caps.format(Cap::rep, 'x', 5);
  if (rep == "x\x1b[4b") s.repTail = "\x1b[b";
  return s;
}

namespace {
// Single parameters up to here are kept by value; pricing the moves of an 80 x 25 screen
// on a terminal of ordinary size asks for these again and again.
constexpr int keptByValue = 4096;
// The key of a capability's result with one parameter among those with two.
constexpr uint64_t oneParameter = 0xFFFFFFFFu;
} // namespace

const std::string& EncoderSetup::format(Cap c, int p1) const {
  static const std::string none;
  if (!caps.has(c) || p1 < 0) return none;
  if (p1 < keptByValue) {
    std::vector<std::string>& kept = formatted1_[std::size_t(c)];
    if (kept.size() <= std::size_t(p1)) kept.resize(std::size_t(p1) + 1);
    std::string& s = kept[std::size_t(p1)];
    if (s.empty()) s = caps.format(c, p1);
    return s;
  }
  std::string& s = formatted_[std::size_t(c)][uint64_t(p1) << 32 | oneParameter];
  if (s.empty()) s = caps.format(c, p1);
  return s;
}

const std::string& EncoderSetup::format(Cap c, int p1, int p2) const {
  static const std::string none;
  if (!caps.has(c) || p1 < 0 || p2 < 0) return none;
  std::string& s = formatted_[std::size_t(c)][uint64_t(p1) << 32 | uint64_t(p2)];
  if (s.empty()) s = caps.format(c, p1, p2);
  return s;
}

std::size_t EncoderSetup::formatLength(Cap c, int p1) const {
  std::size_t length = 0;
  if (p1 >= 0 && caps.plainLength(c, p1, length)) return length;
  return format(c, p1).size();
}

std::size_t EncoderSetup::formatLength(Cap c, int p1, int p2) const {
  std::size_t length = 0;
  if (p1 >= 0 && p2 >= 0 && caps.plainLength(c, p1, p2, length)) return length;
  return format(c, p1, p2).size();
}

void placeCells(EncoderSetup& setup, int rows, int cols) {
  setup.rows = rows;
  setup.cols = cols;
  const bool fits = rows >= screen::screenHeight && cols >= screen::screenWidth;
  setup.top = fits ? (rows - screen::screenHeight) / 2 : 0;
  setup.left = fits ? (cols - screen::screenWidth) / 2 : 0;
}

bool sameOnScreen(const EncoderSetup& setup, screen::Cell a, screen::Cell b) {
  if (a == b) return true;
  const Glyph& ga = setup.glyphs[a.ch];
  const Glyph& gb = setup.glyphs[b.ch];
  if (ga.length != gb.length || ga.lines != gb.lines || ga.bytes != gb.bytes) return false;
  return looksRight(ga, setup.pens[a.attr], setup.pens[b.attr]);
}

void encodeClear(const EncoderSetup& setup, TerminalState& state, std::string& out) {
  // The line-drawing set may need enabling (screen's and tmux's shift into G1, which
  // enacs makes the DEC set); a repaint after a stop or a resize enables it again.
  if (setup.usesLineSet) out += setup.caps[Cap::enacs];
  out += setup.caps[Cap::sgr0];
  out += setup.caps[Cap::clear];
  state.penKnown = setup.caps.has(Cap::sgr0);
  state.pen = Pen{};
  if (setup.resetLeavesNormalSet || setup.utf8) state.charset = 0;
  const bool homes = setup.caps.has(Cap::clear);
  state.row = homes ? 0 : -1;
  state.col = homes ? 0 : -1;
}

namespace {

constexpr int height = screen::screenHeight;
// The rows a scroll brought in: blanks in the background of `bg` (-2: not known).
struct ScrolledIn {
  std::array<bool, height> rows{};
  int bg = -2;
};

bool rowsEqual(const screen::TextScreen& a, int ya, const screen::TextScreen& b, int yb) {
  static_assert(sizeof(screen::Cell) == 2, "cells compare as bytes");
  return std::memcmp(&a[std::size_t(ya * width)], &b[std::size_t(yb * width)],
                     width * sizeof(screen::Cell)) == 0;
}

// The rows of `next` drawn over what the terminal shows, `shown` (nullptr: a screen just
// cleared); a row scrolled in holds the terminal's blanks.
void encodeRows(const EncoderSetup& setup, const screen::TextScreen* shown,
                const ScrolledIn* scrolled, const screen::TextScreen& next, TerminalState& state,
                std::string& out) {
  const screen::Cell cleared{' ', 0x07};
  // Without clear the terminal may show anything: nothing is taken as already there.
  const bool clearedIsPlain = setup.pens[cleared.attr] == Pen{} && setup.caps.has(Cap::clear);
  for (int y = 0; y < height; ++y) {
    const int row = setup.top + y;
    if (row >= setup.rows) break;
    const bool known = !scrolled || !scrolled->rows[std::size_t(y)];
    // Most rows of most updates are as they were: one comparison of the row settles it.
    if (shown && known && rowsEqual(next, y, *shown, y)) continue;
    std::array<bool, width> need{};
    bool any = false;
    for (int x = 0; x < width && setup.left + x < setup.cols; ++x) {
      const screen::Cell cell = next[std::size_t(y * width + x)];
      const Pen& pen = setup.pens[cell.attr];
      const bool same = !known ? scrolled->bg > -2 && erases(setup.glyphs[cell.ch], pen, true) &&
                                     pen.bg == scrolled->bg
                        : shown ? (*shown)[std::size_t(y * width + x)] == cell ||
                                      sameOnScreen(setup, (*shown)[std::size_t(y * width + x)], cell)
                                : clearedIsPlain && sameOnScreen(setup, cleared, cell);
      need[std::size_t(x)] = !same;
      any = any || !same;
    }
    if (any) RowEncoder(setup, state, out, &next[std::size_t(y * width)], need, row).run();
  }
}

// Rows top..bottom of the cells (0-based) scrolled by `by` lines: up (the lines move to
// lower row numbers) when positive, down when negative.
struct Scroll {
  int top = 0, bottom = 0, by = 0;
};

bool canScroll(const EncoderSetup& s) {
  const TerminalCaps& c = s.caps;
  if (!c.has(Cap::csr) || !c.has(Cap::cup)) return false;
  if (s.rows < height || s.cols < width) return false;
  // The lines scroll in erased, in the default background before the scroll (sgr0).
  if (!c.has(Cap::sgr0)) return false;
  return (c.has(Cap::ind) || c.has(Cap::indn)) && (c.has(Cap::ri) || c.has(Cap::rin));
}

// The shift that brings the most changed rows of `next` from rows `shown` already has, as
// one run of whole rows. False where no two rows would be saved.
bool findScroll(const EncoderSetup& s, const screen::TextScreen& shown,
                const screen::TextScreen& next, Scroll& best) {
  int bestRows = 1;
  std::array<bool, height> changed{};
  for (int y = 0; y < height; ++y) changed[std::size_t(y)] = !rowsEqual(next, y, shown, y);
  for (int d = -(height - 2); d <= height - 2; ++d) {
    if (d == 0) continue;
    int runStart = -1, rows = 0;
    for (int y = 0; y <= height; ++y) {
      const int from = y + d;
      const bool ok = y < height && from >= 0 && from < height && rowsEqual(next, y, shown, from);
      if (ok) {
        if (runStart < 0) runStart = y, rows = 0;
        rows += changed[std::size_t(y)] ? 1 : 0;
        continue;
      }
      if (runStart >= 0 && rows > bestRows) {
        bestRows = rows;
        // Up: the run's lines come from below, the lines under it scroll in; down: from
        // above, those over it scroll in.
        best = d > 0 ? Scroll{runStart, y - 1 + d, d} : Scroll{runStart + d, y - 1, d};
      }
      runStart = -1;
    }
  }
  // The last row of a terminal that wraps at once is never written: it cannot be drawn
  // again after a scroll.
  if (bestRows > 1 && s.caps.am && !s.caps.xenl && s.top + best.bottom == s.rows - 1)
    return false;
  return bestRows > 1;
}

// Scrolls the region on the terminal, leaving the region the whole terminal again and
// the cursor unknown (csr may move it).
void sendScroll(const EncoderSetup& s, const Scroll& sc, TerminalState& st, std::string& out) {
  Writer w(s, st, out);
  // Some terminals (tmux, for one) erase the lines they scroll in in the pen's background
  // though their entry has no bce: those lines are erased in the default one. So are the
  // terminal's own blanks beside the cells, which nothing draws again.
  const bool plainBackground = st.penKnown && st.pen.bg < 0;
  if ((!s.caps.bce || s.cols > width) && !plainBackground) w.setPen(Pen{});
  const int top = s.top + sc.top, bottom = s.top + sc.bottom;
  out += s.format(Cap::csr, top, bottom);
  st.row = st.col = -1;
  const bool up = sc.by > 0;
  const int n = up ? sc.by : -sc.by;
  w.moveTo(up ? bottom : top, s.left);
  const Cap one = up ? Cap::ind : Cap::ri, many = up ? Cap::indn : Cap::rin;
  const std::size_t single = s.caps.has(one) ? s.caps[one].size() * std::size_t(n) : SIZE_MAX;
  const std::size_t counted = s.caps.has(many) ? s.formatLength(many, n) : SIZE_MAX;
  if (single <= counted) {
    for (int i = 0; i < n; ++i) out += s.caps[one];
  } else {
    out += s.format(many, n);
  }
  out += s.format(Cap::csr, 0, s.rows - 1);
  st.row = st.col = -1;
}

// What the terminal shows after the scroll: the moved rows, and the rows scrolled in
// unknown.
void applyScroll(const Scroll& sc, screen::TextScreen& cells, ScrolledIn& in) {
  const screen::TextScreen before = cells;
  for (int y = sc.top; y <= sc.bottom; ++y) {
    const int from = y + sc.by;
    if (from < sc.top || from > sc.bottom) {
      in.rows[std::size_t(y)] = true;
      continue;
    }
    std::memcpy(&cells[std::size_t(y * width)], &before[std::size_t(from * width)],
                width * sizeof(screen::Cell));
  }
}

} // namespace

// The background most of the blanks of `next` that an erase could give have, where that
// is not the terminal's own: a clear in it leaves them drawn. -1: none such.
int commonBlankBackground(const EncoderSetup& s, const screen::TextScreen& next) {
  std::unordered_map<int, int> counts;
  int best = -1, most = 0;
  for (const screen::Cell cell : next) {
    const Pen& pen = s.pens[cell.attr];
    if (!erases(s.glyphs[cell.ch], pen, true) || pen.bg < 0) continue;
    if (const int n = ++counts[pen.bg]; n > most) most = n, best = pen.bg;
  }
  return best;
}

// A screen just cleared, drawn after a second clear in the background most of its blanks
// have, where the terminal erases in the pen's background and the cells fill it (a
// terminal larger would keep the colour beside them): whichever is shorter is sent.
bool encodeOnColouredClear(const EncoderSetup& setup, const screen::TextScreen& next,
                           TerminalState& state, std::string& out) {
  if (!setup.caps.bce || !setup.caps.has(Cap::clear) || !setup.caps.has(Cap::sgr0) ||
      setup.rows != height || setup.cols != width || !state.penKnown)
    return false;
  const int bg = commonBlankBackground(setup, next);
  if (bg < 0) return false;
  TerminalState plainState = state;
  std::string plain;
  encodeRows(setup, nullptr, nullptr, next, plainState, plain);
  TerminalState colouredState = state;
  std::string coloured;
  Writer(setup, colouredState, coloured).setPen(Pen{-1, bg, 0});
  coloured += setup.caps[Cap::clear];
  colouredState.row = colouredState.col = 0;
  ScrolledIn cleared;
  cleared.rows.fill(true);
  cleared.bg = bg;
  encodeRows(setup, nullptr, &cleared, next, colouredState, coloured);
  const bool colour = coloured.size() < plain.size();
  out += colour ? coloured : plain;
  state = colour ? colouredState : plainState;
  return true;
}

void encodeCells(const EncoderSetup& setup, const screen::TextScreen* shown,
                 const screen::TextScreen& next, TerminalState& state, std::string& out) {
  if (!shown && encodeOnColouredClear(setup, next, state, out)) return;
  Scroll sc;
  if (!shown || !canScroll(setup) || !findScroll(setup, *shown, next, sc)) {
    encodeRows(setup, shown, nullptr, next, state, out);
    return;
  }
  // Both ways, the shorter sent: a scroll costs its region, its move and the region's
  // reset, and the cursor's place after it.
  TerminalState plainState = state;
  std::string plain;
  encodeRows(setup, shown, nullptr, next, plainState, plain);
  TerminalState scrolledState = state;
  std::string scrolled;
  screen::TextScreen moved = *shown;
  ScrolledIn in;
  applyScroll(sc, moved, in);
  sendScroll(setup, sc, scrolledState, scrolled);
  // The lines come in erased: in the pen's background where the terminal erases so.
  if (!setup.caps.bce)
    in.bg = -1;
  else if (scrolledState.penKnown)
    in.bg = scrolledState.pen.bg;
  encodeRows(setup, &moved, &in, next, scrolledState, scrolled);
  const bool scroll = scrolled.size() < plain.size();
  out += scroll ? scrolled : plain;
  state = scroll ? scrolledState : plainState;
}

void encodeMove(const EncoderSetup& setup, TerminalState& state, int row, int col,
                std::string& out) {
  Writer(setup, state, out).moveTo(row, col);
}

} // namespace vt
