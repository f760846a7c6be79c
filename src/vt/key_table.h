// Terminal bytes to the program's key presses: one table of the escape sequences that
// xterm and its relatives, rxvt, tmux, screen and the Linux console send, and a decoder
// that feeds bytes through it. Pure: no terminal, no clock; the input state machine
// (terminal_input) supplies the bytes and says when the wait for the rest of a sequence
// has run out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_screen.h"

namespace vt::keys {

// Which bytes may come next in an escape sequence too long to be a key, while its rest is
// dropped as it arrives: none when no such sequence is open.
enum class SequencePart : std::uint8_t { none, ss3Parameters, csiParameters, csiIntermediates };

struct Decoder {
  // Bytes of a key not finished yet: never more than the longest sequence of the table.
  std::string pending;
  SequencePart dropping = SequencePart::none;
  bool utf8 = true; // bytes above 127 are UTF-8, otherwise Latin-1
  // Bytes looked at or moved so far: what decoding costs, which must grow with the input
  // and not faster.
  std::size_t work = 0;
};

// Adds bytes and appends every key they complete to `out`. Returns how many typed
// characters were refused: those that code page 437 places on a control code (♪ is 13,
// ← is 27) would otherwise act as Enter or Esc.
std::size_t feed(Decoder& decoder, std::string_view bytes, std::vector<screen::KeyPress>& out);
// The wait for more bytes ran out: decides what is pending. A lone Esc is Esc, "Esc [" is
// Alt+[, a cut sequence is dropped.
void timeOut(Decoder& decoder, std::vector<screen::KeyPress>& out);
inline bool waitingForMore(const Decoder& decoder) {
  return !decoder.pending.empty() || decoder.dropping != SequencePart::none;
}

// The length of the longest escape sequence the table knows.
std::size_t longestSequence();

// The Linux console sends the same bytes for PgUp and Ctrl-PgUp (and the other
// navigation keys); with its shift state (TIOCLINUX subcode 6) the Ctrl form is found.
screen::KeyPress withConsoleShiftState(screen::KeyPress key, int shiftState);

// The PC's keys beyond the typewriter ones, for a platform whose keyboard names its keys
// rather than sending sequences (a console's key records).
enum class PcKeyName : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, pgUp, left, right, end, down, pgDn, insert, del,
};
// The scan code the PC gives the key with these modifiers (Alt before Ctrl before Shift).
std::uint8_t pcScanCode(PcKeyName key, bool shift, bool ctrl, bool alt);
// Alt with the key that types c on a US keyboard, as the PC reports it; false for a
// character no such key types.
bool altCharacterKey(std::uint8_t c, screen::KeyPress& out);

} // namespace vt::keys
