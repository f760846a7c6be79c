// The bytes that bring a terminal from the cells it shows to the next cells: a pure
// function of the capabilities, what the terminal shows (cells, cursor, pen, character
// set) and the new cells. No terminal here; the backend writes what this builds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vt/colours.h"
#include "vt/terminal_caps.h"
#include "screen/text_screen.h"

namespace vt {

// Video attributes of a pen.
enum : uint8_t { penBold = 1, penDim = 2, penReverse = 4, penUnderline = 8, penBlink = 16 };

// The terminal's drawing colours and attributes: the colours as terminalColour gives them
// (ANSI 0-15, 256-colour indices, direct colours), -1 for the terminal's own.
struct Pen {
  int fg = -1, bg = -1;
  uint8_t attrs = 0;
  bool operator==(const Pen&) const = default;
};

// How one code page 437 code is sent: its bytes, and whether it is a letter of the
// line-drawing set (sent between smacs and rmacs).
struct Glyph {
  std::array<char, 4> bytes{};
  uint8_t length = 1;
  bool lines = false;
  bool blank = false; // a space: looks the same in either character set
};

// What the encoder believes the terminal shows besides the cells.
struct TerminalState {
  bool penKnown = false; // false: the pen must be reset before it is relied on
  Pen pen{};
  int charset = -1;       // -1 unknown, 0 the normal set, 1 the line-drawing set
  int row = -1, col = -1; // the cursor, 0-based on the whole terminal; -1: unknown
};

struct EncoderSetup {
  TerminalCaps caps;
  ColourMode mode = ColourMode::monochrome;
  bool utf8 = true;
  int rows = screen::screenHeight, cols = screen::screenWidth; // the terminal's size
  int top = 0, left = 0;                                       // where the 80 x 25 cells sit on it

  // Derived once from the above by makeEncoderSetup.
  std::array<Pen, 256> pens{};     // by attribute byte
  std::array<Glyph, 256> glyphs{}; // by character code
  struct SgrPart {
    std::string raw;   // the capability as it is
    std::string param; // its ECMA-48 parameter where it is "ESC [ n m", else empty
  };
  SgrPart reset;
  bool resetLeavesNormalSet = false; // sgr0 also selects the normal character set
  std::array<SgrPart, 5> attrs;      // bold, dim, reverse, underline, blink
  // By PC colour: the terminal colour a pen holds for it, and the strings that set it.
  std::array<int, 16> colours{};
  std::array<SgrPart, 16> fg, bg;
  std::string repTail;      // what follows a character to repeat it ("ESC [ %d b"), if known
  bool usesLineSet = false; // some code is drawn from the line-drawing set

  // The capability with its parameters (tiparm), kept once asked for: every run prices
  // a move several ways, and tiparm parses its string each time. Empty where absent.
  const std::string& format(Cap c, int p1) const;
  const std::string& format(Cap c, int p1, int p2) const;
  // The length of format(c, p1[, p2]): counted, not formatted, where the capability is a
  // plain form (its bytes, with the parameters as decimals). Moves are priced several ways
  // for every run, and only the cheapest is ever sent.
  std::size_t formatLength(Cap c, int p1) const;
  std::size_t formatLength(Cap c, int p1, int p2) const;

private:
  // Small single parameters by value; the rest by both parameters, each of any size a
  // terminal can have (its rows and columns go up to 65535).
  mutable std::array<std::vector<std::string>, std::size_t(Cap::count)> formatted1_;
  mutable std::array<std::unordered_map<uint64_t, std::string>, std::size_t(Cap::count)> formatted_;
};

EncoderSetup makeEncoderSetup(const TerminalCaps& caps, ColourMode mode, bool utf8);
// Centres the cells on a terminal of rows x cols (at the top left when it is smaller).
void placeCells(EncoderSetup& setup, int rows, int cols);

// True when the terminal shows both cells alike: the same bytes in the same pen (two
// attributes that monochrome shows alike, say, or two characters with one ASCII
// stand-in), or blanks that differ in a foreground no one sees (without an underline or
// reverse video to draw in it).
bool sameOnScreen(const EncoderSetup& setup, screen::Cell a, screen::Cell b);

// enacs where the line-drawing set is used, sgr0 and clear: the terminal blank in its
// own colours, the cursor home.
void encodeClear(const EncoderSetup& setup, TerminalState& state, std::string& out);

// The update from `shown` (nullptr: a screen just cleared) to `next`, appended to out.
// It leaves the pen as the last cell needed it: no reset at the end.
void encodeCells(const EncoderSetup& setup, const screen::TextScreen* shown,
                 const screen::TextScreen& next, TerminalState& state, std::string& out);

// The cheapest move of the cursor to (row, col) of the whole terminal.
void encodeMove(const EncoderSetup& setup, TerminalState& state, int row, int col,
                std::string& out);

} // namespace vt
