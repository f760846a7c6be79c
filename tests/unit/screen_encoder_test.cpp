// The screen encoder checked by what a terminal makes of its bytes: a small terminal
// (cursor addressing and relative moves, SGR, erase, repeat, the two character sets,
// wrapping at the last column) replays every update, and the screen it ends with must
// look as the new cells do, every cell's character, colours and attributes, the
// foreground of a blank only where it is seen (seen() below). The capabilities
// are the real terminfo entries of the terminals the editor serves, and made-up ones that
// lack what those have.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/terminfo.h"
#include "vt/colours.h"
#include "vt/cp437.h"
#include "vt/screen_encoder.h"
#include "vt/terminal_caps.h"
#include "screen/text_screen.h"

namespace vt {
namespace {

using screen::Cell;
using screen::TextScreen;

// What one cell of the model terminal holds.
struct ModelCell {
  std::string text = " "; // UTF-8, or the line-drawing letter after "acs:"
  Pen pen{};
  bool operator==(const ModelCell&) const = default;
};

// What a person sees of a cell: all of it, but for a blank's foreground, which shows
// only where an underline or reverse video draws in it. Every comparison of what the
// terminal holds with what it should goes through this.
constexpr int unseen = -2;
ModelCell seen(ModelCell c) {
  if (c.text == " " && (c.pen.attrs & (penUnderline | penReverse)) == 0) c.pen.fg = unseen;
  return c;
}

std::string describe(const ModelCell& c) {
  return "'" + c.text + "' fg " + std::to_string(c.pen.fg) + " bg " + std::to_string(c.pen.bg) +
         " attrs " + std::to_string(c.pen.attrs);
}

// A VT100/ECMA-48 terminal as far as the encoder's output goes. Anything it does not
// know fails the test, so that the encoder cannot rely on what a terminal may ignore.
class ModelTerminal {
public:
  // Only the cells written or erased are held, the rest being `untouched_`: a terminal
  // may be as large as 65535 x 65535.
  ModelTerminal(int rows, int cols, bool bce, bool am)
      : rows_(rows), cols_(cols), bce_(bce), am_(am) {}

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = uint8_t(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i + 1);
      } else if (b == '\r') {
        col_ = 0, pending_ = false, ++i, last_.clear();
      } else if (b == '\n') {
        if (row_ == bottom_)
          scroll(1);
        else
          row_ = std::min(row_ + 1, rows_ - 1);
        pending_ = false, ++i, last_.clear();
      } else if (b == '\b') {
        col_ = std::max(col_ - 1, 0), pending_ = false, ++i, last_.clear();
      } else if (b == 0x0e || b == 0x0f) {
        shifted_ = b == 0x0e, ++i;
      } else if (b == 0x07) {
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        ADD_FAILURE() << "control byte " << int(b);
        ++i;
      } else {
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        print(bytes.substr(i, n));
        i += n;
      }
    }
  }

  const ModelCell& at(int row, int col) const {
    const auto found = cells_.find(key(row, col));
    if (found != cells_.end()) return found->second;
    const auto line = lineFill_.find(row);
    return line == lineFill_.end() ? untouched_ : line->second;
  }
  Pen pen() const { return pen_; }
  // The scrolling region is the whole terminal again.
  bool wholeRegion() const { return top_ == 0 && bottom_ == rows_ - 1; }
  int scrolls() const { return scrolls_; }
  int row() const { return row_; }
  int col() const { return col_; }

private:
  bool lineSet() const { return (shifted_ ? g1_ : g0_) == '0'; }
  static uint64_t key(int row, int col) { return uint64_t(row) << 32 | uint32_t(col); }

  void print(const std::string& ch) {
    if (pending_) { col_ = 0, row_ = std::min(row_ + 1, rows_ - 1), pending_ = false; }
    ModelCell& c = cells_[key(row_, col_)];
    c.text = lineSet() && ch.size() == 1 && ch[0] >= 0x5f && ch[0] <= 0x7e ? "acs:" + ch : ch;
    c.pen = pen_;
    // tmux, for one, repeats only a single-byte character.
    last_ = ch.size() == 1 ? ch : std::string();
    if (col_ == cols_ - 1) {
      if (am_) pending_ = true;
    } else {
      ++col_;
    }
  }

  void erase(int row, int from, int to) { // [from, to)
    for (int x = from; x < to && x < cols_; ++x) cells_[key(row, x)] = erased();
  }

  ModelCell erased() const {
    ModelCell c;
    c.pen.bg = bce_ ? pen_.bg : -1;
    return c;
  }

  // The region's lines moved up by n (down where negative), blank lines in at the other
  // end; the cursor stays.
  void scroll(int n) {
    ++scrolls_;
    std::unordered_map<uint64_t, ModelCell> moved;
    for (const auto& [k, cell] : cells_) {
      const int r = int(k >> 32), c = int(uint32_t(k));
      if (r < top_ || r > bottom_) {
        moved[k] = cell;
      } else if (r - n >= top_ && r - n <= bottom_) {
        moved[key(r - n, c)] = cell;
      }
    }
    cells_ = std::move(moved);
    std::unordered_map<int, ModelCell> lines;
    for (const auto& [r, fill] : lineFill_)
      if (r < top_ || r > bottom_)
        lines[r] = fill;
      else if (r - n >= top_ && r - n <= bottom_)
        lines[r - n] = fill;
    const int from = n > 0 ? bottom_ - n + 1 : top_, to = n > 0 ? bottom_ : top_ - n - 1;
    for (int r = std::max(from, top_); r <= std::min(to, bottom_); ++r) lines[r] = erased();
    lineFill_ = std::move(lines);
  }

  std::size_t escape(const std::string& s, std::size_t i) {
    if (i >= s.size()) {
      ADD_FAILURE() << "a lone ESC at the end";
      return i;
    }
    if (s[i] == '(' || s[i] == ')') {
      if (i + 1 >= s.size()) return i + 1;
      (s[i] == '(' ? g0_ : g1_) = s[i + 1];
      return i + 2;
    }
    if (s[i] == 'M') { // reverse index, some terminals' cuu1: at the region's top it scrolls
      if (row_ == 0 && top_ != 0) ADD_FAILURE() << "reverse index on the top row";
      if (row_ == top_)
        scroll(-1);
      else
        row_ = std::max(row_ - 1, 0);
      pending_ = false, last_.clear();
      return i + 1;
    }
    if (s[i] != '[') {
      ADD_FAILURE() << "ESC " << s[i];
      return i + 1;
    }
    ++i;
    bool privateMode = false;
    if (i < s.size() && s[i] == '?') privateMode = true, ++i;
    std::vector<int> params;
    std::string number;
    bool any = false;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
      any = true;
      if (s[i] == ';') {
        params.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else {
        number += s[i];
      }
      ++i;
    }
    if (any) params.push_back(number.empty() ? -1 : std::stoi(number));
    if (i >= s.size()) {
      ADD_FAILURE() << "an unfinished CSI";
      return i;
    }
    const char final = s[i];
    csi(final, params, privateMode);
    return i + 1;
  }

  static int param(const std::vector<int>& p, std::size_t k, int otherwise) {
    return k < p.size() && p[k] >= 0 ? (p[k] == 0 && otherwise == 1 ? 1 : p[k]) : otherwise;
  }

  void csi(char final, const std::vector<int>& p, bool privateMode) {
    if (privateMode) {
      ADD_FAILURE() << "a private mode in a screen update: " << final;
      return;
    }
    const bool keepsLast = final == 'b';
    switch (final) {
    case 'H':
      row_ = std::clamp(param(p, 0, 1) - 1, 0, rows_ - 1);
      col_ = std::clamp(param(p, 1, 1) - 1, 0, cols_ - 1);
      break;
    case 'A': row_ = std::max(row_ - param(p, 0, 1), 0); break;
    case 'B': row_ = std::min(row_ + param(p, 0, 1), rows_ - 1); break;
    case 'C': col_ = std::min(col_ + param(p, 0, 1), cols_ - 1); break;
    case 'D': col_ = std::max(col_ - param(p, 0, 1), 0); break;
    case 'G': col_ = std::clamp(param(p, 0, 1) - 1, 0, cols_ - 1); break;
    case 'd': row_ = std::clamp(param(p, 0, 1) - 1, 0, rows_ - 1); break;
    case 'X': erase(row_, col_, col_ + param(p, 0, 1)); break;
    case 'K':
      if (param(p, 0, 0) != 0) ADD_FAILURE() << "EL " << param(p, 0, 0);
      erase(row_, col_, cols_);
      break;
    case 'J':
      // The whole screen only: the clear is the one erase of more than a line.
      if (param(p, 0, 0) == 2 || (param(p, 0, 0) == 0 && row_ == 0 && col_ == 0)) {
        cells_.clear();
        lineFill_.clear();
        untouched_ = erased();
      } else {
        ADD_FAILURE() << "ED " << param(p, 0, 0) << " at " << row_ << ", " << col_;
      }
      break;
    case 'b':
      if (last_.empty()) {
        ADD_FAILURE() << "REP without a character before it";
        break;
      }
      for (int k = param(p, 0, 1); k > 0; --k) print(last_);
      break;
    case 'm': sgr(p); break;
    case 'r': // the region; the cursor goes home
      top_ = std::clamp(param(p, 0, 1) - 1, 0, rows_ - 1);
      bottom_ = std::clamp(param(p, 1, rows_) - 1, 0, rows_ - 1);
      if (top_ >= bottom_) ADD_FAILURE() << "a region of one line or none";
      row_ = col_ = 0;
      break;
    case 'S':
      if (row_ < top_ || row_ > bottom_) ADD_FAILURE() << "SU outside the region";
      scroll(param(p, 0, 1));
      break;
    case 'T':
      if (row_ < top_ || row_ > bottom_) ADD_FAILURE() << "SD outside the region";
      scroll(-param(p, 0, 1));
      break;
    default: ADD_FAILURE() << "CSI " << final; break;
    }
    if (final != 'm' && final != 'b') pending_ = false;
    if (!keepsLast) last_.clear();
  }

  void sgr(std::vector<int> p) {
    if (p.empty()) p.push_back(0);
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int v = p[k] < 0 ? 0 : p[k];
      if (v == 0)
        pen_ = Pen{};
      else if (v == 1)
        pen_.attrs |= penBold;
      else if (v == 2)
        pen_.attrs |= penDim;
      else if (v == 4)
        pen_.attrs |= penUnderline;
      else if (v == 5)
        pen_.attrs |= penBlink;
      else if (v == 7)
        pen_.attrs |= penReverse;
      else if (v >= 30 && v <= 37)
        pen_.fg = v - 30;
      else if (v == 39)
        pen_.fg = -1;
      else if (v >= 40 && v <= 47)
        pen_.bg = v - 40;
      else if (v == 49)
        pen_.bg = -1;
      else if (v >= 90 && v <= 97)
        pen_.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107)
        pen_.bg = v - 100 + 8;
      else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (v == 38 ? pen_.fg : pen_.bg) = p[k + 2];
        k += 2;
      } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
        (v == 38 ? pen_.fg : pen_.bg) = directColourBit | p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
        k += 4;
      } else
        ADD_FAILURE() << "SGR " << v;
    }
  }

  int rows_, cols_;
  bool bce_, am_;
  // Whatever was there before: an update may rely on none of it.
  ModelCell untouched_{"%", Pen{3, 5, penUnderline}};
  std::unordered_map<uint64_t, ModelCell> cells_;
  std::unordered_map<int, ModelCell> lineFill_; // whole lines that scrolled in, erased
  int row_ = 0, col_ = 0;
  int top_ = 0, bottom_ = rows_ - 1, scrolls_ = 0;
  bool pending_ = false;
  Pen pen_{};
  char g0_ = 'B', g1_ = 'B';
  bool shifted_ = false;
  std::string last_;
};

// The byte acsc pairs with a line-drawing letter, 0 where it has none.
char acsPair(const TerminalCaps& caps, char letter) {
  if (!caps.has(Cap::smacs) || !caps.has(Cap::rmacs)) return 0;
  const std::string& acsc = caps[Cap::acsc];
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return 0;
}

// What the terminal must hold for a cell, from the code page and colour tables alone.
// Outside the DEC graphics' range (the arrows of some acsc strings) the line-drawing set
// shows the byte as it is.
ModelCell expected(Cell cell, ColourMode mode, bool utf8, const TerminalCaps& caps) {
  ModelCell c;
  const char letter = cp437AcsLetter(cell.ch);
  const char paired = letter ? acsPair(caps, letter) : 0;
  if (utf8) {
    c.text = utf8FromCp437(std::string(1, char(cell.ch)));
  } else if (paired && cp437ToUnicode(cell.ch) != U' ') {
    c.text =
        paired >= 0x5f && paired <= 0x7e ? std::string("acs:") + paired : std::string(1, paired);
  } else {
    c.text = std::string(1, cp437Ascii(cell.ch));
  }
  if (!caps.has(Cap::sgr0)) return c; // nothing could be switched off: the plain form
  const CellLook look = cellLook(cell.attr, mode);
  if (mode != ColourMode::monochrome) {
    const PairColours colours = pairColours(look.pair, mode);
    c.pen.fg = colours.fg;
    c.pen.bg = colours.bg;
  }
  // An attribute the terminal has no string for is left out: the plain form.
  c.pen.attrs = uint8_t((look.bold && caps.has(Cap::bold) ? penBold : 0) |
                        (look.dim && caps.has(Cap::dim) ? penDim : 0) |
                        (look.reverse && caps.has(Cap::rev) ? penReverse : 0) |
                        (look.underline && caps.has(Cap::smul) ? penUnderline : 0) |
                        (look.blink && caps.has(Cap::blink) ? penBlink : 0));
  return c;
}

// --- The screens ---------------------------------------------------------------------

void fill(TextScreen& s, int x, int y, int w, int h, uint8_t ch, uint8_t attr) {
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) s[std::size_t(screen::cellIndex(col, row))] = {ch, attr};
}

void text(TextScreen& s, int x, int y, const std::string& t, uint8_t attr) {
  for (std::size_t i = 0; i < t.size(); ++i)
    s[std::size_t(screen::cellIndex(x + int(i), y))] = {uint8_t(t[i]), attr};
}

// A double frame with its title, as the main screen has.
void frame(TextScreen& s, int x, int y, int w, int h, uint8_t attr) {
  fill(s, x, y, w, h, ' ', attr);
  fill(s, x + 1, y, w - 2, 1, 0xCD, attr);
  fill(s, x + 1, y + h - 1, w - 2, 1, 0xCD, attr);
  fill(s, x, y + 1, 1, h - 2, 0xBA, attr);
  fill(s, x + w - 1, y + 1, 1, h - 2, 0xBA, attr);
  text(s, x, y, "\xC9", attr);
  text(s, x + w - 1, y, "\xBB", attr);
  text(s, x, y + h - 1, "\xC8", attr);
  text(s, x + w - 1, y + h - 1, "\xBC", attr);
}

TextScreen mainScreen() {
  TextScreen s{};
  fill(s, 1, 1, 80, 1, ' ', 0x70);
  text(s, 5, 1, "View/Edit", 0x70);
  text(s, 5, 1, "V", 0x74);
  frame(s, 1, 2, 80, 23, 0x17);
  text(s, 27, 2, "Bard's Tale Construction Set", 0x1F);
  text(s, 69, 3, "ROSTER.CHR", 0x17);
  fill(s, 1, 25, 80, 1, ' ', 0x70);
  text(s, 2, 25, "F2", 0x74);
  text(s, 4, 25, "-Save  Alt-X-Quit", 0x70);
  return s;
}

// A box with a single frame, a shadow and a status line of its own, over `under`.
TextScreen withDialog(TextScreen s) {
  fill(s, 21, 9, 37, 9, ' ', 0x70);
  fill(s, 22, 9, 35, 1, 0xC4, 0x70);
  fill(s, 22, 17, 35, 1, 0xC4, 0x70);
  fill(s, 21, 10, 1, 7, 0xB3, 0x70);
  fill(s, 57, 10, 1, 7, 0xB3, 0x70);
  text(s, 21, 9, "\xDA", 0x70);
  text(s, 57, 9, "\xBF", 0x70);
  text(s, 21, 17, "\xC0", 0x70);
  text(s, 57, 17, "\xD9", 0x70);
  text(s, 28, 9, "CHANGE LEVEL", 0x70);
  text(s, 22, 11, "Enter new amount: ", 0x70);
  fill(s, 58, 10, 2, 8, ' ', 0x08);
  fill(s, 23, 18, 37, 1, ' ', 0x08);
  fill(s, 1, 25, 80, 1, ' ', 0x70);
  text(s, 2, 25, "Enter new level or press Esc", 0x70);
  return s;
}

TextScreen withBar(TextScreen s, int row) {
  fill(s, 31, 7, 14, 7, ' ', 0x70);
  for (int y = 7; y < 14; ++y) text(s, 32, y, "Name " + std::to_string(y), 0x70);
  fill(s, 31, row, 14, 1, ' ', 0x0F);
  text(s, 32, row, "Name " + std::to_string(row), 0x0F);
  return s;
}

// A list of 100 lines in a box over the main screen, 16 on show from `first`, the bar on
// `bar`: its steps move whole lines, which a scrolling region can carry.
TextScreen withList(int first, int bar, int lastRow = 21) {
  TextScreen s = mainScreen();
  const int top = lastRow - 16;
  fill(s, 7, top - 1, 68, 18, ' ', 0x1B);
  fill(s, 8, top - 1, 66, 1, 0xC4, 0x1B);
  fill(s, 8, lastRow + 1, 66, 1, 0xC4, 0x1B);
  fill(s, 7, top, 1, 16, 0xB3, 0x1B);
  fill(s, 74, top, 1, 16, 0xB3, 0x1B);
  for (int i = 0; i < 16; ++i) {
    const int n = first + i;
    const uint8_t attr = n == bar ? 0x0F : 0x1B;
    fill(s, 8, top + i, 66, 1, ' ', attr);
    text(s, 9, top + i, std::to_string(n) + "  Name" + std::to_string(n * 7 % 100) + "  Elf",
         uint8_t(attr ^ (n % 3)));
  }
  return s;
}

// Every code and attribute once, blinking ones and code page 437's graphics included.
TextScreen everything() {
  TextScreen s{};
  for (int i = 0; i < 256 * 7; ++i)
    s[std::size_t(i)] = {uint8_t(i), uint8_t((i * 37 + i / 256) & 0xFF)};
  return s;
}

// Long runs of one cell: blanks of the terminal's own colours, coloured blanks, letters
// and frame characters, where erasing and repeating pay.
TextScreen runs() {
  TextScreen s{};
  fill(s, 1, 1, 80, 25, ' ', 0x07);
  fill(s, 1, 3, 80, 1, ' ', 0x17);
  fill(s, 10, 4, 60, 1, '-', 0x1E);
  fill(s, 5, 5, 70, 1, 0xCD, 0x1E);
  fill(s, 1, 6, 40, 1, ' ', 0x00);
  fill(s, 1, 25, 80, 1, '=', 0x4F);
  fill(s, 1, 24, 80, 1, ' ', 0xC7); // blinking blanks
  return s;
}

TextScreen changed(TextScreen s, const std::function<void(TextScreen&)>& f) {
  f(s);
  return s;
}

struct Step {
  const char* what;
  TextScreen cells;
};

// Each sequence starts from a cleared terminal and replays its updates in turn, each from
// the pen and cursor the one before left.
std::vector<std::vector<Step>> sequences() {
  const TextScreen main = mainScreen();
  return {
      {{"main screen", main},
       {"one cell", changed(main, [](TextScreen& s) { text(s, 67, 3, "*", 0x17); })},
       {"dialog open", withDialog(main)},
       {"dialog close", main},
       {"bar on row 7", withBar(main, 7)},
       {"bar moves down", withBar(main, 8)},
       {"bar to the last row", withBar(main, 13)},
       {"nothing changes", withBar(main, 13)},
       {"back to the main screen", main}},
      {{"every code and attribute", everything()},
       {"runs", runs()},
       {"the last cell of the screen",
        changed(runs(), [](TextScreen& s) { text(s, 80, 25, "#", 0x2E); })},
       {"every code again", everything()},
       {"all blank", TextScreen{}}},
      {{"the list", withList(1, 16)},
       {"the list scrolls a line up", withList(2, 17)},
       {"and another", withList(3, 18)},
       {"three lines", withList(6, 21)},
       {"a page", withList(22, 37)},
       {"a line down", withList(21, 21)},
       {"five lines down", withList(16, 16)},
       {"back to the first", withList(1, 1)},
       // Down to the screen's last row, which the terminal wraps at on its last cell.
       {"a list to the bottom", withList(1, 16, 24)},
       {"which scrolls up", withList(3, 18, 24)},
       {"and down", withList(2, 2, 24)},
       {"the main screen", mainScreen()}},
  };
}

// --- The terminals -------------------------------------------------------------------

struct TermCase {
  std::string name;
  std::function<TerminalCaps()> caps;
};

TerminalCaps fromTerminfo(const char* term) {
  TerminalCaps caps;
  std::string error;
  EXPECT_TRUE(platform::loadTerminalCaps(term, -1, caps, error)) << term << ": " << error;
  return caps;
}

// Only cursor addressing and the reset: every other move, erase and attribute missing.
TerminalCaps bare() {
  TerminalCaps caps;
  caps.formatOther = platform::formatWithTiparm;
  caps[Cap::cup] = "\x1b[%i%p1%d;%p2%dH";
  caps[Cap::clear] = "\x1b[H\x1b[J";
  caps[Cap::sgr0] = "\x1b[m";
  return caps;
}

// Not even a way to clear the screen: every cell is written.
TerminalCaps withoutClear() {
  TerminalCaps caps = bare();
  caps[Cap::clear].clear();
  return caps;
}

// Attributes and colours, but no sgr0 to switch them off.
TerminalCaps withoutReset() {
  TerminalCaps caps = bare();
  caps[Cap::sgr0].clear();
  caps[Cap::rev] = "\x1b[7m";
  caps[Cap::bold] = "\x1b[1m";
  caps[Cap::setaf] = "\x1b[3%p1%dm";
  caps[Cap::setab] = "\x1b[4%p1%dm";
  caps.colours = 8;
  caps.pairs = 64;
  return caps;
}

// Colours, and attributes in strings that are not one plain ECMA-48 SGR, so they cannot
// be combined with others; moves by the one-step forms only; no bce.
TerminalCaps oddStrings() {
  TerminalCaps caps = bare();
  caps[Cap::cuf1] = "\x1b[C";
  caps[Cap::cub1] = "\b";
  caps[Cap::cud1] = "\n";
  caps[Cap::cuu1] = "\x1b[A";
  caps[Cap::cr] = "\r";
  caps[Cap::el] = "\x1b[K";
  caps[Cap::bold] = "\x1b[1m\x1b[1m";
  caps[Cap::rev] = "\x1b[7;7m";
  caps[Cap::setaf] = "\x1b[3%p1%dm";
  caps[Cap::setab] = "\x1b[4%p1%dm";
  caps.colours = 8;
  caps.pairs = 64;
  caps.am = true;
  caps.xenl = true;
  return caps;
}

std::vector<TermCase> terminals() {
  std::vector<TermCase> out;
  for (const char* t :
       {"xterm-256color", "tmux-256color", "screen", "screen-256color", "vt100", "xterm"})
    out.push_back({t, [t] { return fromTerminfo(t); }});
  out.push_back({"only cup", bare});
  out.push_back({"no clear", withoutClear});
  out.push_back({"no sgr0", withoutReset});
  out.push_back({"odd strings", oddStrings});
  return out;
}

ColourMode modeFor(const TerminalCaps& caps) {
  const bool has = caps.colours > 0 && caps.has(Cap::setaf) && caps.has(Cap::setab);
  return chooseColourMode(has, caps.colours, caps.pairs, nullptr);
}

struct Size {
  int rows, cols;
};

void replayAll(const std::string& termName, const TerminalCaps& caps, ColourMode mode, bool utf8,
               Size size) {
  for (const auto& sequence : sequences()) {
    EncoderSetup setup = makeEncoderSetup(caps, mode, utf8);
    placeCells(setup, size.rows, size.cols);
    ModelTerminal terminal(size.rows, size.cols, caps.bce, caps.am);
    TerminalState state;
    std::string bytes;
    encodeClear(setup, state, bytes);
    const TextScreen* shown = nullptr;
    for (const Step& step : sequence) {
      encodeCells(setup, shown, step.cells, state, bytes);
      terminal.feed(bytes);
      const std::string sent = bytes;
      bytes.clear();
      if (shown && *shown == step.cells) { EXPECT_EQ(sent, "") << step.what; }
      int wrong = 0;
      for (int y = 0; y < screen::screenHeight && wrong < 3; ++y)
        for (int x = 0; x < screen::screenWidth && wrong < 3; ++x) {
          const Cell cell = step.cells[std::size_t(y * screen::screenWidth + x)];
          const ModelCell want = expected(cell, mode, utf8, caps);
          const ModelCell& got = terminal.at(setup.top + y, setup.left + x);
          if (seen(got) != seen(want)) {
            ++wrong;
            ADD_FAILURE() << termName << " " << int(mode) << (utf8 ? " utf8" : " plain") << " "
                          << size.cols << "x" << size.rows << ", " << step.what << ": cell ("
                          << x + 1 << ", " << y + 1 << ") code " << int(cell.ch) << " attr "
                          << int(cell.attr) << " shows " << describe(got) << ", not "
                          << describe(want);
          }
        }
      EXPECT_TRUE(terminal.wholeRegion()) << termName << " " << step.what;
      // What the encoder believes of the terminal is what the terminal has.
      if (state.penKnown) { EXPECT_EQ(state.pen, terminal.pen()) << termName << " " << step.what; }
      if (state.row >= 0 && state.col >= 0) {
        EXPECT_EQ(state.row, terminal.row()) << termName << " " << step.what;
        EXPECT_EQ(state.col, terminal.col()) << termName << " " << step.what;
      }
      shown = &step.cells;
    }
  }
}

TEST(ScreenEncoder, ReplayedUpdatesGiveTheNewCellsOnEveryTerminal) {
  for (const TermCase& t : terminals()) {
    const TerminalCaps caps = t.caps();
    const ColourMode own = modeFor(caps);
    std::vector<ColourMode> modes{own};
    if (own != ColourMode::monochrome) {
      modes.push_back(ColourMode::monochrome); // NO_COLOR
      modes.push_back(ColourMode::direct);     // COLORTERM=truecolor
      if (caps.colours >= 256) modes.push_back(ColourMode::cube);
    }
    for (const ColourMode mode : modes)
      for (const bool utf8 : {true, false})
        // Beyond 4095 rows and columns too, up to the largest a terminal can report.
        for (const Size size : {Size{25, 80}, Size{31, 100}, Size{8300, 80}, Size{65535, 65535}})
          replayAll(t.name, caps, mode, utf8, size);
  }
}

// A blank drawn again in another foreground is sent only where that foreground shows:
// under an underline or in reverse video. Pens the colour tables never give (a colour
// with an underline) are set by hand.
TEST(ScreenEncoder, ABlanksForegroundIsSentOnlyWhereItShows) {
  struct Case {
    const char* what;
    Pen from, to;
    bool sent;
  };
  const Case cases[] = {
      {"plain", {2, 4, 0}, {3, 4, 0}, false},
      {"to the terminal's own", {2, 4, 0}, {-1, 4, 0}, false},
      {"underlined", {2, 4, penUnderline}, {3, 4, penUnderline}, true},
      {"reversed", {2, 4, penReverse}, {3, 4, penReverse}, true},
      {"bold", {2, 4, penBold}, {3, 4, penBold}, false},
      {"another background", {2, 4, 0}, {2, 5, 0}, true},
      {"bold added", {2, 4, 0}, {2, 4, penBold}, true},
  };
  const TerminalCaps caps = fromTerminfo("xterm-256color");
  for (const Case& c : cases) {
    EncoderSetup setup = makeEncoderSetup(caps, ColourMode::sixteen, true);
    setup.pens[1] = c.from;
    setup.pens[2] = c.to;
    TextScreen before{}, after{};
    fill(before, 1, 1, 80, 25, ' ', 1);
    fill(after, 1, 1, 80, 25, ' ', 2);
    ModelTerminal terminal(25, 80, caps.bce, caps.am);
    TerminalState state;
    std::string bytes;
    encodeClear(setup, state, bytes);
    encodeCells(setup, nullptr, before, state, bytes);
    terminal.feed(bytes);
    bytes.clear();
    encodeCells(setup, &before, after, state, bytes);
    terminal.feed(bytes);
    EXPECT_EQ(!bytes.empty(), c.sent) << c.what;
    int wrong = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 80; ++x) wrong += seen(terminal.at(y, x)) != seen(ModelCell{" ", c.to});
    EXPECT_EQ(wrong, 0) << c.what << ", e.g. " << describe(terminal.at(0, 0));
  }
}

// The encoder's moves, pen changes and erasures, replayed: the cursor ends where it was
// sent, whatever it was before, on a terminal of the usual size and on the largest.
TEST(ScreenEncoder, MovesReachTheirCellFromAnywhere) {
  const std::vector<std::pair<int, int>> small{{0, 0},   {0, 79},  {24, 0},  {24, 79}, {12, 40},
                                               {12, 41}, {13, 40}, {11, 35}, {12, 38}, {3, 3}};
  // Past 4095 (where the parameters' formatting once stopped) to the last cell of all.
  const std::vector<std::pair<int, int>> far{{4095, 4095}, {4096, 4096},   {4096, 4097},
                                             {8191, 40},   {40, 8191},     {65534, 0},
                                             {0, 65534},   {65534, 65534}, {65533, 65534}};
  std::vector<std::pair<int, int>> large = small;
  large.insert(large.end(), far.begin(), far.end());
  for (const TermCase& t : terminals())
    for (const auto& [size, targets] :
         {std::pair{Size{25, 80}, small}, std::pair{Size{65535, 65535}, large}}) {
      const TerminalCaps caps = t.caps();
      EncoderSetup setup = makeEncoderSetup(caps, ColourMode::monochrome, true);
      placeCells(setup, size.rows, size.cols);
      for (const auto& from : targets)
        for (const auto& to : targets) {
          ModelTerminal terminal(size.rows, size.cols, caps.bce, caps.am);
          TerminalState state;
          std::string bytes;
          encodeMove(setup, state, from.first, from.second, bytes);
          encodeMove(setup, state, to.first, to.second, bytes);
          terminal.feed(bytes);
          EXPECT_EQ(terminal.row(), to.first) << t.name;
          EXPECT_EQ(terminal.col(), to.second)
              << t.name << " from " << from.first << "," << from.second;
        }
    }
}

// The shortest update pays: one changed cell next to the cursor costs its character
// alone, and a bar move on xterm no more than the cells and a move for each row.
TEST(ScreenEncoder, SmallChangesCostFewBytes) {
  const TerminalCaps caps = fromTerminfo("xterm-256color");
  EncoderSetup setup = makeEncoderSetup(caps, ColourMode::sixteen, true);
  const TextScreen before = withBar(mainScreen(), 7), after = withBar(mainScreen(), 8);
  TerminalState state;
  std::string bytes;
  encodeClear(setup, state, bytes);
  encodeCells(setup, nullptr, before, state, bytes);
  const std::size_t full = bytes.size();
  bytes.clear();
  encodeCells(setup, &before, after, state, bytes);
  // Two rows of 14 cells: the text, a move to each row, one pen change for each.
  EXPECT_LE(bytes.size(), 2u * (14 + 8 + 10)) << bytes;
  EXPECT_LT(bytes.size() * 20, full);
  // Never a reset at the end: the next update starts from the pen this one left.
  EXPECT_EQ(bytes.find("\x1b[m", bytes.size() - 4), std::string::npos);
}

// A pen change in each colour mode is one SGR with only what changes: the colour forms of
// 256 and direct colour joined to the attributes like the others.
TEST(ScreenEncoder, PenChangesAreOneSgrInEveryColourMode) {
  const TerminalCaps caps = fromTerminfo("xterm-256color");
  const struct {
    ColourMode mode;
    const char* first;  // 0x1F: white on blue, from the reset pen
    const char* second; // then 0x1E: only the foreground changes, to yellow
    const char* third;  // then 0x70: black on light grey
  } cases[] = {
      {ColourMode::sixteen, "\x1b[0;97;44m", "\x1b[93m", "\x1b[30;47m"},
      {ColourMode::cube, "\x1b[0;38;5;231;48;5;19m", "\x1b[38;5;227m",
       "\x1b[38;5;16;48;5;248m"},
      {ColourMode::direct, "\x1b[0;38;2;255;255;255;48;2;0;0;170m", "\x1b[38;2;255;255;85m",
       "\x1b[38;2;0;0;0;48;2;170;170;170m"},
  };
  for (const auto& c : cases) {
    const EncoderSetup setup = makeEncoderSetup(caps, c.mode, true);
    TerminalState state;
    state.row = state.col = 0;
    std::string bytes;
    TextScreen screen{};
    for (const auto& [attr, want] :
         {std::pair{0x1F, c.first}, std::pair{0x1E, c.second}, std::pair{0x70, c.third}}) {
      const TextScreen before = screen;
      screen[0] = {'A', uint8_t(attr)};
      bytes.clear();
      encodeCells(setup, &before, screen, state, bytes);
      EXPECT_EQ(bytes, std::string(want) + "A") << int(c.mode) << " attr " << attr;
      state.row = state.col = 0;
    }
  }
}

TEST(ScreenEncoder, MissingCupIsRefused) {
  TerminalCaps caps;
  std::string error;
  EXPECT_FALSE(platform::loadTerminalCaps("dumb", -1, caps, error));
  EXPECT_EQ(error, "TERM=dumb cannot position the cursor");
  EXPECT_FALSE(platform::loadTerminalCaps("no-such-terminal-anywhere", -1, caps, error));
  EXPECT_NE(error.find("is not one this system knows"), std::string::npos) << error;
}

// format fills the plain forms itself, and the encoder counts their length without
// formatting them: for every capability of every terminal, and for forms that must be left
// to tiparm (conditions, arithmetic, %c, widths), both are tiparm's.
TEST(ScreenEncoder, CapabilitiesAreFormattedAsTiparmFormatsThem) {
  const std::vector<std::pair<Cap, std::string>> forms = {
      {Cap::cup, "\x1b[%i%p1%d;%p2%dH"},
      {Cap::cup, "\x1b[%p2%d;%p1%dR%%"},
      {Cap::cup, "\x1b=%p1%' '%+%c%p2%' '%+%c"},
      {Cap::cup, "\x1b[%i%p1%02d;%p2%03dH"},
      {Cap::rep, "%p1%c\x1b[%p2%{1}%-%db"},
      {Cap::hpa, "\x1b[%i%p1%dG%"},
      {Cap::setaf, "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
      {Cap::setab, "\x1b[4%p1%dm"},
      {Cap::ech, "%p1%d%i%p1%dX"},
  };
  std::vector<TermCase> cases = terminals();
  for (const auto& [cap, text] : forms) {
    TerminalCaps caps;
    caps.formatOther = platform::formatWithTiparm;
    caps[cap] = text;
    cases.push_back({"form " + text, [caps] { return caps; }});
  }
  const Cap oneParameter[] = {Cap::hpa, Cap::vpa, Cap::cuf,   Cap::cub,  Cap::cud,
                              Cap::cuu, Cap::ech, Cap::setaf, Cap::setab};
  const Cap twoParameters[] = {Cap::cup, Cap::rep};
  const int values[] = {0, 1, 7, 8, 9, 15, 16, 79, 99, 100, 255};
  for (const TermCase& t : cases) {
    const TerminalCaps caps = t.caps();
    const EncoderSetup setup = makeEncoderSetup(caps, ColourMode::sixteen, true);
    for (Cap c : oneParameter)
      for (int v : values) {
        const std::string want = platform::formatByTerminfo(caps, c, v);
        EXPECT_EQ(caps.format(c, v), want) << t.name << ", capability " << int(c) << " with " << v;
        EXPECT_EQ(setup.formatLength(c, v), want.size())
            << t.name << ", length of capability " << int(c) << " with " << v;
      }
    for (Cap c : twoParameters)
      for (int v : values)
        for (int w : {0, 1, 24, 99, 100}) {
          const std::string want = platform::formatByTerminfo(caps, c, v, w);
          EXPECT_EQ(caps.format(c, v, w), want)
              << t.name << ", capability " << int(c) << " with " << v << ", " << w;
          EXPECT_EQ(setup.formatLength(c, v, w), want.size())
              << t.name << ", length of capability " << int(c) << " with " << v << ", " << w;
        }
  }
}

} // namespace
} // namespace vt

namespace vt {
namespace {

// A list's step by whole lines is a scroll of the region where that is shorter than
// drawing the lines again, and drawn where the terminal has no region or nothing
// moves by whole lines. (That the scrolled screen is right, replayAll shows.)
TEST(ScreenEncoder, ListStepsScrollTheRegionWhereThatIsShorter) {
  enum class Scrolls { yes, no, whereShorter };
  struct Case {
    const char* what;
    TextScreen from, to;
    Scrolls scrolls;
  };
  const Case cases[] = {
      {"a line up", withList(1, 16), withList(2, 17), Scrolls::yes},
      {"three lines up", withList(3, 18), withList(6, 21), Scrolls::whereShorter},
      {"a line down", withList(22, 22), withList(21, 21), Scrolls::yes},
      {"a page: no line stays", withList(1, 16), withList(17, 32), Scrolls::no},
      {"the bar alone", withList(1, 3), withList(1, 4), Scrolls::no},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "vt100"}) {
    const TerminalCaps caps = fromTerminfo(term);
    TerminalCaps without = caps;
    without[Cap::csr].clear();
    for (const Size size : {Size{25, 80}, Size{31, 100}})
      for (const Case& c : cases) {
        auto encode = [&](const TerminalCaps& k) {
          EncoderSetup setup = makeEncoderSetup(k, modeFor(k), true);
          placeCells(setup, size.rows, size.cols);
          TerminalState state;
          std::string bytes;
          encodeClear(setup, state, bytes);
          encodeCells(setup, nullptr, c.from, state, bytes);
          bytes.clear();
          encodeCells(setup, &c.from, c.to, state, bytes);
          return bytes;
        };
        const std::string scrolled = encode(caps), drawn = encode(without);
        const std::string region = caps.format(Cap::csr, 0, size.rows - 1);
        const bool sent = scrolled.find(region) != std::string::npos;
        const std::string where = std::string(term) + " " + std::to_string(size.cols) + "x" +
                                  std::to_string(size.rows) + " " + c.what;
        if (c.scrolls == Scrolls::yes) { EXPECT_TRUE(sent) << where; }
        if (c.scrolls == Scrolls::no) { EXPECT_FALSE(sent) << where; }
        if (sent) {
          EXPECT_LT(scrolled.size(), drawn.size()) << where;
        } else {
          EXPECT_EQ(scrolled, drawn) << where;
        }
      }
  }
}

} // namespace
} // namespace vt

namespace vt {
namespace {

std::size_t count(const std::string& bytes, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
    ++n;
  return n;
}

// A first frame whose blanks are mostly of one background clears in it where the terminal
// erases in the pen's background and the cells fill it, and only where that is shorter.
// (That the screen is right, replayAll shows.)
TEST(ScreenEncoder, AFirstFrameClearsInTheBackgroundOfMostOfItsBlanks) {
  struct Case {
    const char* term;
    Size size;
    bool again; // a second clear, in the blanks' background
  };
  const Case cases[] = {
      {"xterm-256color", {25, 80}, true},
      {"xterm", {25, 80}, true},
      {"xterm-256color", {31, 100}, false}, // the colour would stay beside the cells
      {"tmux-256color", {25, 80}, false},   // no bce
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = fromTerminfo(c.term);
    const EncoderSetup plain = makeEncoderSetup(caps, modeFor(caps), true);
    for (const TextScreen& cells : {mainScreen(), withList(1, 16)}) {
      EncoderSetup setup = plain;
      placeCells(setup, c.size.rows, c.size.cols);
      TerminalState state;
      std::string bytes;
      encodeClear(setup, state, bytes);
      encodeCells(setup, nullptr, cells, state, bytes);
      EXPECT_EQ(count(bytes, caps[Cap::clear]), c.again ? 2u : 1u) << c.term;
      if (!c.again) continue;
      TerminalCaps noBce = caps;
      noBce.bce = false;
      EncoderSetup without = makeEncoderSetup(noBce, modeFor(noBce), true);
      placeCells(without, c.size.rows, c.size.cols);
      TerminalState other;
      std::string drawn;
      encodeClear(without, other, drawn);
      encodeCells(without, nullptr, cells, other, drawn);
      EXPECT_LT(bytes.size(), drawn.size()) << c.term;
    }
  }
}

} // namespace
} // namespace vt
