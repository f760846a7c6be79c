// Terminal bytes to the program's key presses: one table of the escape sequences that
// xterm and its relatives, rxvt, tmux, screen and the Linux console send, and a decoder
// that feeds bytes through it. Pure: no terminal, no clock; the input state machine
// (terminal_input) supplies the bytes and says when the wait for the rest of a sequence
// has run out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"

namespace platform::keys {

enum class Step {
  key,        // bytes [0, length) are one key press
  ignored,    // bytes [0, length) are a sequence of no key the program knows: dropped
  incomplete, // the bytes may be the start of a longer sequence: wait for more
};

struct Decoded {
  Step step = Step::incomplete;
  screen::KeyPress key{};
  std::size_t length = 0;
};

// What the bytes at the start of `bytes` (not empty) are. With `final` no more bytes come
// in time, so nothing is incomplete: a lone Esc is Esc, "Esc [" is Alt+[, a cut sequence
// is dropped. `utf8`: bytes above 127 are UTF-8, otherwise Latin-1.
Decoded decodeOne(std::string_view bytes, bool final, bool utf8);

struct Decoder {
  std::string pending; // bytes of a key not finished yet
  bool utf8 = true;
};

// Adds bytes and appends every key they complete to `out`.
void feed(Decoder& decoder, std::string_view bytes, std::vector<screen::KeyPress>& out);
// The wait for more bytes ran out: decides what is pending.
void timeOut(Decoder& decoder, std::vector<screen::KeyPress>& out);
inline bool waitingForMore(const Decoder& decoder) { return !decoder.pending.empty(); }

// The Linux console sends the same bytes for PgUp and Ctrl-PgUp (and the other
// navigation keys); with its shift state (TIOCLINUX subcode 6) the Ctrl form is found.
screen::KeyPress withConsoleShiftState(screen::KeyPress key, int shiftState);

} // namespace platform::keys
