// The key decoder fed raw terminal bytes: one table of byte sequences and the key presses
// they must give, then the cases where the bytes arrive in pieces or the wait runs out.
#include "vt/key_table.h"
#include "vt/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoded_keys.h"

namespace {

using vt::keys::Decoder;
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

using testsupport::decodeAll;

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
      {"\x19", {charKey(25)}}, // Ctrl-Y
      {"\x1a", {charKey(26)}}, // Ctrl-Z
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
      // Esc on its own; a second Esc always starts a key of its own.
      {E, {charKey(27)}},
      {E + E, {charKey(27), charKey(27)}},
      {E + E + E, {charKey(27), charKey(27), charKey(27)}},
      {E + E + "[B", {charKey(27), scanKey(80)}},
      {E + E + "x", {charKey(27), scanKey(45)}},
      {E + E + "OQ", {charKey(27), scanKey(60)}},
      {E + E + E + "[5~", {charKey(27), charKey(27), scanKey(73)}},
      {E + "\x01", {charKey(27), charKey(1)}}, // Esc, then Ctrl-A of its own
      // Numeric keypad in application mode.
      {E + "OM", {charKey(13)}},
      {E + "Oq", {charKey('1')}},
      // UTF-8 typed characters become their code page 437 codes.
      {"\xc3\xa9", {charKey(0x82)}},     // é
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
    vt::keys::feed(d, sequence.substr(0, cut), out);
    EXPECT_TRUE(out.empty()) << "cut at " << cut;
    EXPECT_TRUE(vt::keys::waitingForMore(d)) << "cut at " << cut;
    vt::keys::feed(d, sequence.substr(cut), out);
    EXPECT_EQ(describe(out), describe({scanKey(93)})) << "cut at " << cut;
    EXPECT_FALSE(vt::keys::waitingForMore(d));
  }
}

TEST(KeyTable, SeveralKeysInOneRead) {
  Decoder d;
  Keys out;
  vt::keys::feed(d, E + "OQ" + "v" + E + "[6;5~" + "\r" + E + "x", out);
  // The final Alt-X is complete: nothing waits for more.
  EXPECT_EQ(describe(out), describe({scanKey(60), charKey('v'), scanKey(118), charKey(13),
                                     scanKey(45)}));
  EXPECT_FALSE(vt::keys::waitingForMore(d));
}

TEST(KeyTable, LoneEscWaitsThenIsEsc) {
  Decoder d;
  Keys out;
  vt::keys::feed(d, E, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(vt::keys::waitingForMore(d));
  vt::keys::timeOut(d, out);
  EXPECT_EQ(describe(out), describe({charKey(27)}));
  EXPECT_FALSE(vt::keys::waitingForMore(d));
}

TEST(KeyTable, EscThenALetterInTimeIsAlt) {
  Decoder d;
  Keys out;
  vt::keys::feed(d, E, out);
  vt::keys::feed(d, "q", out);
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
  EXPECT_EQ(describe(decodeAll(E + "[[" + E + "[A")), describe({scanKey(72)}));
  EXPECT_EQ(describe(decodeAll(E + "[[\r")), describe({charKey(13)}));
  EXPECT_EQ(describe(decodeAll(E + "O" + E)), describe({charKey(27)}));
}

// A second Esc, whenever it comes, is a key of its own: Esc in one read and a sequence in
// the next, or Esc Esc split across reads, never merge.
TEST(KeyTable, SecondEscStartsANewKeyAcrossReads) {
  const std::vector<std::vector<std::string>> reads = {
      {E, E + "[B"},
      {E + E, "[B"},
      {E + E + "[", "B"},
  };
  for (const auto& pieces : reads) {
    Decoder d;
    Keys out;
    for (const std::string& piece : pieces) vt::keys::feed(d, piece, out);
    EXPECT_EQ(describe(out), describe({charKey(27), scanKey(80)})) << printable(pieces[0]);
    EXPECT_FALSE(vt::keys::waitingForMore(d));
  }
}

std::string utf8Of(char32_t c) {
  if (c < 0x80) return std::string(1, char(c));
  if (c < 0x800) return {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  return {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
}

// Code page 437 shows a glyph on every control code (♪ on 13, ← on 27, ○ on 9, ⌂ on 127):
// typed, such a character is refused rather than acting as Enter, Esc, Tab or Delete, and
// what follows is typed.
TEST(KeyTable, TypedCharactersOnControlCodesAreRefused) {
  std::vector<int> controlCodes;
  for (int code = 1; code < 0x20; ++code) controlCodes.push_back(code);
  controlCodes.push_back(0x7F);
  for (int code : controlCodes) {
    const std::string glyph = utf8Of(vt::cp437ToUnicode(uint8_t(code)));
    Decoder d;
    Keys out;
    EXPECT_EQ(vt::keys::feed(d, "a" + glyph + "b", out), 1u) << "code " << code;
    EXPECT_EQ(describe(out), describe({charKey('a'), charKey('b')})) << "code " << code;
  }
  // Outside UTF-8 too: Latin-1 ¶ and § are code page 437's 20 and 21.
  Decoder latin1;
  latin1.utf8 = false;
  Keys out;
  EXPECT_EQ(vt::keys::feed(latin1, "\xb6\xa7\xe9", out), 2u);
  EXPECT_EQ(describe(out), describe({charKey(0x82)}));
  // Refused whether it comes alone, after Esc, or in pieces.
  Decoder d;
  out.clear();
  EXPECT_EQ(vt::keys::feed(d, E + "\xe2\x99", out), 0u); // Esc, half of ♪
  EXPECT_EQ(vt::keys::feed(d, "\xaa", out), 1u);
  EXPECT_EQ(describe(out), describe({charKey(27)}));
}

// Escape sequences longer than any key (a pasted storm, a terminal's long report): dropped
// whole, however long, whichever part they end in; what follows them is decoded afresh.
TEST(KeyTable, SequencesLongerThanAnyKeyAreDroppedWhole) {
  const std::size_t longest = vt::keys::longestSequence();
  struct LongCase {
    const char* what;
    std::string head, body, tail;
    Keys keys;
  };
  const std::vector<LongCase> cases = {
      {"CSI parameters, a final letter", E + "[", "1", "Ax", {charKey('x')}},
      {"CSI parameters with ; and ?", E + "[?", "1;", "c" + E + "x", {scanKey(45)}},
      {"CSI intermediates", E + "[1", " ", "q" + std::string("y"), {charKey('y')}},
      {"CSI ended by rxvt's $", E + "[", "2", "$z", {charKey('z')}},
      {"SS3 parameters", E + "O", "5", "Pv", {charKey('v')}},
      {"cut by Enter", E + "[", "9", "\r", {charKey(13)}},
      {"cut by the next sequence", E + "[", "1", E + "[B", {scanKey(80)}},
      {"cut by a typed character", E + "O", "1", "\xc3\xa9", {charKey(0x82)}},
      {"cut by the wait", E + "[", "1", "", {}},
  };
  for (const LongCase& c : cases) {
    for (std::size_t n : {longest, longest + 1, std::size_t(1000), std::size_t(300000)}) {
      std::string body;
      while (body.size() < n) body += c.body;
      EXPECT_EQ(describe(decodeAll(c.head + body + c.tail)), describe(c.keys))
          << c.what << ", " << n << " bytes";
    }
  }
}

// Pasted in reads of a terminal's size, a sequence that never ends keeps no more bytes
// than the longest key, yields nothing, and the keys after it still decode.
TEST(KeyTable, AnEndlessSequenceKeepsNoMoreThanTheLongestKey) {
  const std::size_t longest = vt::keys::longestSequence();
  for (std::size_t reads : {std::size_t(10), std::size_t(2000)}) {
    Decoder d;
    Keys out;
    vt::keys::feed(d, E + "[", out);
    for (std::size_t i = 0; i < reads; ++i) {
      vt::keys::feed(d, std::string(512, '3'), out);
      ASSERT_LE(d.pending.size(), longest) << "after read " << i;
    }
    EXPECT_TRUE(vt::keys::waitingForMore(d));
    vt::keys::feed(d, "~" + E + "[6~q", out);
    EXPECT_EQ(describe(out), describe({scanKey(81), charKey('q')})) << reads << " reads";
    EXPECT_FALSE(vt::keys::waitingForMore(d));
  }
}

// What decoding costs grows as its input does: a few steps a byte, whatever the input
// and however it is split into reads.
TEST(KeyTable, DecodingCostsAFewStepsAByte) {
  struct Input {
    const char* what;
    std::string head, unit; // the head, then the unit repeated to the size
    std::size_t read;       // bytes a read; 0: all in one
  };
  const std::vector<Input> inputs = {
      {"an endless sequence, terminal-sized reads", E + "[", "1", 512},
      {"an endless sequence, one read", E + "[", "1", 0},
      {"an endless sequence, a byte a read", E + "O", "1", 1},
      {"typed letters in one read", "", "abc", 0},
      {"arrow keys in one read", "", E + "[B", 0},
      {"Esc after Esc in one read", "", E, 0},
      {"Alt letters in small reads", "", E + "x", 7},
      {"sequences longer than any key", "", E + "[1111111111111111111;2~", 0},
      {"typed UTF-8 in one read", "", "\xc3\xa9\xe2\x95\x94", 0},
  };
  constexpr std::size_t stepsPerByte = 4;
  for (const Input& input : inputs) {
    for (std::size_t size : {std::size_t(20000), std::size_t(400000)}) {
      std::string bytes = input.head;
      while (bytes.size() < size) bytes += input.unit;
      Decoder d;
      Keys out;
      const std::size_t read = input.read ? input.read : bytes.size();
      for (std::size_t at = 0; at < bytes.size(); at += read)
        vt::keys::feed(d, std::string_view(bytes).substr(at, read), out);
      vt::keys::timeOut(d, out);
      EXPECT_LE(d.work, stepsPerByte * bytes.size()) << input.what << ", " << size << " bytes";
    }
  }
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
    EXPECT_EQ(vt::keys::withConsoleShiftState(c.key, c.state), c.gives) << c.what;
}

} // namespace
