// The key decoder fed raw terminal bytes: one table of byte sequences and the key presses
// they must give, then the cases where the bytes arrive in pieces or the wait runs out.
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::keys::Decoder;
using screen::charKey;
using screen::KeyPress;
using screen::scanKey;
using Keys = std::vector<KeyPress>;

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) out += "ESC ";
    else if (c < 0x20 || c >= 0x7f) out += "\\x" + std::to_string(int(c)) + " ";
    else out += std::string(1, char(c)) + " ";
  }
  return out;
}

std::string describe(const Keys& keys) {
  std::string out;
  for (const KeyPress& k : keys)
    out += k.ch ? "ch " + std::to_string(k.ch) + "; " : "scan " + std::to_string(k.scan) + "; ";
  return out;
}

// Everything the bytes give once no more bytes come.
Keys decodeAll(const std::string& bytes, bool utf8 = true) {
  Decoder d;
  d.utf8 = utf8;
  Keys out;
  platform::keys::feed(d, bytes, out);
  platform::keys::timeOut(d, out);
  return out;
}

struct Case {
  std::string bytes;
  Keys keys;
};

const std::string E = "\x1b";

TEST(KeyTable, SequencesGiveTheirKeys) {
  const std::vector<Case> cases = {
      // Single bytes: characters, and the keys whose bytes differ between terminals.
      {"a", {charKey('a')}},
      {"\x7f", {charKey(8)}},
      {"\x08", {charKey(8)}},
      {"\r", {charKey(13)}},
      {"\x03", {charKey(3)}},
      {"\t", {charKey(9)}},
      {std::string(1, '\0'), {scanKey(3)}},
      // Function keys: xterm SS3, VT220 tilde, Linux console forms.
      {E + "OP", {scanKey(59)}},
      {E + "OQ", {scanKey(60)}},
      {E + "OS", {scanKey(62)}},
      {E + "[11~", {scanKey(59)}},
      {E + "[12~", {scanKey(60)}},
      {E + "[[A", {scanKey(59)}},
      {E + "[[B", {scanKey(60)}},
      {E + "[[E", {scanKey(63)}},
      {E + "[15~", {scanKey(63)}},
      {E + "[21~", {scanKey(68)}},
      {E + "[23~", {scanKey(133)}},
      {E + "[24~", {scanKey(134)}},
      // Modified function keys: xterm parameters, the Linux console and rxvt Shift-F10.
      {E + "[21;2~", {scanKey(93)}},
      {E + "[34~", {scanKey(93)}},
      {E + "[1;2P", {scanKey(84)}},
      {E + "O2P", {scanKey(84)}},
      {E + "[1;5Q", {scanKey(95)}},
      {E + "[1;3S", {scanKey(107)}},
      {E + "[15;5~", {scanKey(98)}},
      {E + "[24;2~", {scanKey(136)}},
      {E + "[21;6~", {scanKey(103)}}, // Ctrl+Shift: Ctrl wins, as on the PC
      {E + "[21;7~", {scanKey(113)}}, // Ctrl+Alt: Alt wins
      // Cursor keys in both keypad modes, Home/End in all their forms.
      {E + "[A", {scanKey(72)}},
      {E + "OA", {scanKey(72)}},
      {E + "[B", {scanKey(80)}},
      {E + "[C", {scanKey(77)}},
      {E + "OD", {scanKey(75)}},
      {E + "[H", {scanKey(71)}},
      {E + "OH", {scanKey(71)}},
      {E + "[1~", {scanKey(71)}},
      {E + "[7~", {scanKey(71)}},
      {E + "[F", {scanKey(79)}},
      {E + "OF", {scanKey(79)}},
      {E + "[4~", {scanKey(79)}},
      {E + "[8~", {scanKey(79)}},
      {E + "[5~", {scanKey(73)}},
      {E + "[6~", {scanKey(81)}},
      {E + "[2~", {scanKey(82)}},
      {E + "[3~", {scanKey(83)}},
      {E + "[1;2A", {scanKey(72)}}, // Shift-Up is Up on the PC
      // Ctrl forms: xterm parameters and rxvt's ^ suffix.
      {E + "[5;5~", {scanKey(132)}},
      {E + "[6;5~", {scanKey(118)}},
      {E + "[5^", {scanKey(132)}},
      {E + "[6^", {scanKey(118)}},
      {E + "[1;5H", {scanKey(119)}},
      {E + "[1;5F", {scanKey(117)}},
      {E + "[1;5D", {scanKey(115)}},
      {E + "Od", {scanKey(115)}},
      {E + "[3;5~", {scanKey(147)}},
      {E + "[1;3A", {scanKey(152)}},
      {E + "[Z", {scanKey(15)}},
      // Alt+letter in either case, Alt+digit, Alt with punctuation.
      {E + "x", {scanKey(45)}},
      {E + "X", {scanKey(45)}},
      {E + "q", {scanKey(16)}},
      {E + "v", {scanKey(47)}},
      {E + "a", {scanKey(30)}},
      {E + "g", {scanKey(34)}},
      {E + "r", {scanKey(19)}},
      {E + "m", {scanKey(50)}},
      {E + "1", {scanKey(120)}},
      {E + "0", {scanKey(129)}},
      {E + "=", {scanKey(131)}},
      {E + "!", {scanKey(120)}}, // Shift makes no difference to Alt codes
      {E + "\x7f", {scanKey(14)}},
      // Esc on its own, Esc Esc as one Esc.
      {E, {charKey(27)}},
      {E + E, {charKey(27)}},
      {E + E + E, {charKey(27), charKey(27)}},
      {E + "\x01", {charKey(27), charKey(1)}}, // Esc, then Ctrl-A of its own
      // Numeric keypad in application mode.
      {E + "OM", {charKey(13)}},
      {E + "Oq", {charKey('1')}},
      // UTF-8 typed characters become their code page 437 codes.
      {"\xc3\xa9", {charKey(0x82)}}, // é
      {"\xe2\x95\x94", {charKey(0xC9)}}, // ╔
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(decodeAll(c.bytes)), describe(c.keys)) << "bytes: " << printable(c.bytes);
}

TEST(KeyTable, UnknownSequencesAreDroppedWhole) {
  const std::vector<Case> cases = {
      {E + "[99~x", {charKey('x')}},
      {E + "[1;5Y" + "a", {charKey('a')}},
      {E + "[?1;2c" + "b", {charKey('b')}},   // a device-attributes answer
      {E + "[27;5;13~" + "c", {charKey('c')}}, // modifyOtherKeys
      {E + "[G", {}},                         // keypad 5 on the Linux console
      {E + "OE", {}},
      {"\xe2\x82\xac", {}},                   // € has no code page 437 glyph
      {"\xff", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(decodeAll(c.bytes)), describe(c.keys)) << "bytes: " << printable(c.bytes);
}

TEST(KeyTable, SequencesSplitAcrossReadsStillDecode) {
  const std::string sequence = E + "[21;2~";
  for (std::size_t cut = 1; cut < sequence.size(); ++cut) {
    Decoder d;
    Keys out;
    platform::keys::feed(d, sequence.substr(0, cut), out);
    EXPECT_TRUE(out.empty()) << "cut at " << cut;
    EXPECT_TRUE(platform::keys::waitingForMore(d)) << "cut at " << cut;
    platform::keys::feed(d, sequence.substr(cut), out);
    EXPECT_EQ(describe(out), describe({scanKey(93)})) << "cut at " << cut;
    EXPECT_FALSE(platform::keys::waitingForMore(d));
  }
}

TEST(KeyTable, SeveralKeysInOneRead) {
  Decoder d;
  Keys out;
  platform::keys::feed(d, E + "OQ" + "v" + E + "[6;5~" + "\r" + E + "x", out);
  // The final Alt-X is complete: nothing waits for more.
  EXPECT_EQ(describe(out), describe({scanKey(60), charKey('v'), scanKey(118), charKey(13),
                                     scanKey(45)}));
  EXPECT_FALSE(platform::keys::waitingForMore(d));
}

TEST(KeyTable, LoneEscWaitsThenIsEsc) {
  Decoder d;
  Keys out;
  platform::keys::feed(d, E, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(platform::keys::waitingForMore(d));
  platform::keys::timeOut(d, out);
  EXPECT_EQ(describe(out), describe({charKey(27)}));
  EXPECT_FALSE(platform::keys::waitingForMore(d));
}

TEST(KeyTable, EscThenALetterInTimeIsAlt) {
  Decoder d;
  Keys out;
  platform::keys::feed(d, E, out);
  platform::keys::feed(d, "q", out);
  EXPECT_EQ(describe(out), describe({scanKey(16)}));
}

TEST(KeyTable, WaitRunningOutInsideASequence) {
  // "Esc [" alone is what Alt+[ sends.
  EXPECT_EQ(describe(decodeAll(E + "[")), describe({scanKey(26)}));
  EXPECT_EQ(describe(decodeAll(E + "O")), describe({scanKey(24)}));
  // A sequence cut off by the wait never types its bytes into a field.
  EXPECT_EQ(describe(decodeAll(E + "[21;")), describe({}));
  // A byte that cannot belong to a sequence ends it; what follows is decoded afresh.
  EXPECT_EQ(describe(decodeAll(E + "[2" + E + "[A")), describe({scanKey(72)}));
}

TEST(KeyTable, Latin1LocaleBytes) {
  EXPECT_EQ(describe(decodeAll("\xe9", false)), describe({charKey(0x82)}));
  EXPECT_EQ(describe(decodeAll("\xc3\xa9", true)), describe({charKey(0x82)}));
}

TEST(KeyTable, LinuxConsoleShiftStateGivesCtrlForms) {
  constexpr int ctrl = 1 << 2, shift = 1, alt = 1 << 3;
  const struct {
    const char* what;
    KeyPress key;
    int state;
    KeyPress gives;
  } cases[] = {
      {"Ctrl-PgUp", scanKey(73), ctrl, scanKey(132)},
      {"Ctrl-PgDn", scanKey(81), ctrl, scanKey(118)},
      {"Ctrl-Shift-PgDn", scanKey(81), ctrl | shift, scanKey(118)},
      {"Ctrl-Home", scanKey(71), ctrl, scanKey(119)},
      {"Alt-Up", scanKey(72), alt, scanKey(152)},
      {"Ctrl-F1", scanKey(59), ctrl, scanKey(94)},
      {"PgDn alone", scanKey(81), 0, scanKey(81)},
      {"Shift-PgDn", scanKey(81), shift, scanKey(81)},
      {"a character under Ctrl", charKey('a'), ctrl, charKey('a')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::keys::withConsoleShiftState(c.key, c.state), c.gives) << c.what;
}

} // namespace
