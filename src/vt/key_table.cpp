// The key table and its decoder. Every escape sequence the program understands is built
// here, once, into one map from bytes to key press; anything else that looks like a
// sequence is dropped whole so that it never types into a field.
#include "vt/key_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "vt/cp437.h"

namespace vt::keys {
namespace {

using screen::KeyPress;

constexpr char esc = '\x1b';
constexpr KeyPress escKey{27, 0};

// One PC key with the scan codes of its plain, Shift, Ctrl and Alt forms.
struct PcKey {
  uint8_t plain, shift, ctrl, alt;
};

// clang-format off
constexpr std::array<PcKey, 12> functionKeys{{
  {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
  {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
  {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};
constexpr PcKey home{71, 71, 119, 151}, up{72, 72, 141, 152}, pgUp{73, 73, 132, 153},
                left{75, 75, 115, 155}, right{77, 77, 116, 157}, end{79, 79, 117, 159},
                down{80, 80, 145, 160}, pgDn{81, 81, 118, 161}, insert{82, 82, 146, 162},
                del{83, 83, 147, 163};
constexpr std::array<PcKey, 10> navigationKeys{home, up, pgUp, left, right, end, down, pgDn,
                                               insert, del};

// Keys sent as CSI or SS3 and a final letter; the xterm modifier form is "CSI 1 ; m X".
struct LetterKey {
  char final;
  PcKey key;
};
constexpr std::array<LetterKey, 10> letterKeys{{
  {'A', up}, {'B', down}, {'C', right}, {'D', left}, {'H', home}, {'F', end},
  {'P', functionKeys[0]}, {'Q', functionKeys[1]}, {'R', functionKeys[2]}, {'S', functionKeys[3]},
}};

// Keys sent as "CSI n ~"; modifiers as "CSI n ; m ~" (xterm) or a final $ ^ @ (rxvt).
struct TildeKey {
  int number;
  PcKey key;
};
constexpr PcKey shifted(const PcKey& k) { return {k.shift, k.shift, k.ctrl, k.alt}; }
constexpr std::array<TildeKey, 28> tildeKeys{{
  {1, home}, {2, insert}, {3, del}, {4, end}, {5, pgUp}, {6, pgDn}, {7, home}, {8, end},
  {11, functionKeys[0]}, {12, functionKeys[1]}, {13, functionKeys[2]}, {14, functionKeys[3]},
  {15, functionKeys[4]}, {17, functionKeys[5]}, {18, functionKeys[6]}, {19, functionKeys[7]},
  {20, functionKeys[8]}, {21, functionKeys[9]}, {23, functionKeys[10]}, {24, functionKeys[11]},
  // Shift-F3 to Shift-F10 on the Linux console and rxvt (their Shift-F1/F2 are F11/F12).
  {25, shifted(functionKeys[2])}, {26, shifted(functionKeys[3])},
  {28, shifted(functionKeys[4])}, {29, shifted(functionKeys[5])},
  {31, shifted(functionKeys[6])}, {32, shifted(functionKeys[7])},
  {33, shifted(functionKeys[8])}, {34, shifted(functionKeys[9])},
}};
// clang-format on

// The PC gives Alt precedence over Ctrl, and Ctrl over Shift.
uint8_t withModifiers(const PcKey& key, bool shift, bool ctrl, bool alt) {
  if (alt) return key.alt;
  if (ctrl) return key.ctrl;
  if (shift) return key.shift;
  return key.plain;
}

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8); Meta counts as Alt.
uint8_t withXtermModifier(const PcKey& key, int m) {
  const int bits = m - 1;
  return withModifiers(key, bits & 1, bits & 4, bits & 10);
}

// Looked up once for every key that arrives as a sequence.
using Table = std::unordered_map<std::string, KeyPress>;

void addLetterForms(Table& t) {
  for (const LetterKey& k : letterKeys) {
    const bool functionKey = k.final >= 'P';
    if (!functionKey) t.emplace(std::string{esc, '[', k.final}, screen::scanKey(k.key.plain));
    t.emplace(std::string{esc, 'O', k.final}, screen::scanKey(k.key.plain));
    for (int m = 2; m <= 16; ++m) {
      const KeyPress key = screen::scanKey(withXtermModifier(k.key, m));
      t.emplace(std::string{esc, '['} + "1;" + std::to_string(m) + k.final, key);
      t.emplace(std::string{esc, 'O'} + std::to_string(m) + k.final, key);
    }
  }
}

void addTildeForms(Table& t) {
  for (const TildeKey& k : tildeKeys) {
    const std::string body = std::string{esc, '['} + std::to_string(k.number);
    t.emplace(body + "~", screen::scanKey(k.key.plain));
    t.emplace(body + "$", screen::scanKey(k.key.shift));
    t.emplace(body + "^", screen::scanKey(k.key.ctrl));
    t.emplace(body + "@", screen::scanKey(k.key.ctrl));
    for (int m = 2; m <= 16; ++m)
      t.emplace(body + ";" + std::to_string(m) + "~",
                screen::scanKey(withXtermModifier(k.key, m)));
  }
}

void addOtherForms(Table& t) {
  // Linux console F1-F5.
  for (int i = 0; i < 5; ++i)
    t.emplace(std::string{esc, '[', '[', char('A' + i)}, screen::scanKey(functionKeys[i].plain));
  // rxvt: Shift-arrows as CSI a-d, Ctrl-arrows as SS3 a-d.
  const std::array<PcKey, 4> arrows{up, down, right, left};
  for (int i = 0; i < 4; ++i) {
    t.emplace(std::string{esc, '[', char('a' + i)}, screen::scanKey(arrows[i].shift));
    t.emplace(std::string{esc, 'O', char('a' + i)}, screen::scanKey(arrows[i].ctrl));
  }
  t.emplace(std::string{esc, '[', 'Z'}, screen::scanKey(15)); // Shift-Tab
  // The numeric keypad in application mode types what its keys show.
  t.emplace(std::string{esc, 'O', 'M'}, screen::charKey(13));
  t.emplace(std::string{esc, 'O', 'X'}, screen::charKey('='));
  const std::string_view keypad = "*+,-./0123456789";
  for (std::size_t i = 0; i < keypad.size(); ++i)
    t.emplace(std::string{esc, 'O', char('j' + i)}, screen::charKey(uint8_t(keypad[i])));
}

const Table& sequenceTable() {
  static const Table table = [] {
    Table t;
    addLetterForms(t);
    addTildeForms(t);
    addOtherForms(t);
    return t;
  }();
  return table;
}

// Alt with a character key, sent as Esc and the character: the scan code of the key that
// types it on a US keyboard (Shift makes no difference to the PC's Alt codes).
bool altKey(uint8_t c, KeyPress& out) {
  static constexpr std::string_view row1 = "qwertyuiop", row2 = "asdfghjkl", row3 = "zxcvbnm";
  static constexpr std::string_view digits = "1234567890", shiftedDigits = "!@#$%^&*()";
  static constexpr std::string_view punct = "-=[];'`\\,./", shiftedPunct = "_+{}:\"~|<>?";
  static constexpr std::array<uint8_t, 11> punctScan{130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  const uint8_t lower = c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c;
  std::size_t i;
  if ((i = row1.find(char(lower))) != row1.npos) out = screen::scanKey(uint8_t(16 + i));
  else if ((i = row2.find(char(lower))) != row2.npos) out = screen::scanKey(uint8_t(30 + i));
  else if ((i = row3.find(char(lower))) != row3.npos) out = screen::scanKey(uint8_t(44 + i));
  else if ((i = digits.find(char(c))) != digits.npos) out = screen::scanKey(uint8_t(120 + i));
  else if ((i = shiftedDigits.find(char(c))) != digits.npos) out = screen::scanKey(uint8_t(120 + i));
  else if ((i = punct.find(char(c))) != punct.npos) out = screen::scanKey(punctScan[i]);
  else if ((i = shiftedPunct.find(char(c))) != punct.npos) out = screen::scanKey(punctScan[i]);
  else if (c == 0x7F || c == 0x08) out = screen::scanKey(14);
  else if (c == 0x0D) out = screen::scanKey(28);
  else if (c == 0x09) out = screen::scanKey(165);
  else if (c == ' ') out = screen::charKey(' ');
  else return false;
  return true;
}

// What the bytes at the start of a buffer are.
enum class Step {
  key,        // bytes [0, length) are one key press
  ignored,    // bytes [0, length) are a sequence of no key the program knows: dropped
  refused,    // bytes [0, length) are a typed character that would act as a control key
  overlong,   // bytes [0, length) begin a sequence longer than any key: its rest is dropped
  incomplete, // the bytes may be the start of a longer sequence: wait for more
};

struct Decoded {
  Step step = Step::incomplete;
  KeyPress key{};
  std::size_t length = 0;
  std::size_t examined = 0;                  // bytes looked at to decide
  SequencePart part = SequencePart::none;    // overlong: where its rest stands
};

Decoded keyOf(KeyPress key, std::size_t length) { return {Step::key, key, length, length}; }
Decoded ignoredOf(std::size_t length, std::size_t examined) {
  return {Step::ignored, {}, length, examined};
}
Decoded incomplete(std::size_t examined) { return {Step::incomplete, {}, 0, examined}; }

// What a byte does to the escape sequence it follows.
enum class Role {
  inside,  // belongs to it; the sequence goes on
  final,   // ends it and is its last byte
  foreign, // cannot belong to it: the sequence ends before this byte
};

// The role of byte c after the bytes that left the sequence in `part`, which it updates.
Role advance(SequencePart& part, uint8_t c) {
  switch (part) {
  case SequencePart::ss3Parameters:
    if ((c >= '0' && c <= '9') || c == ';') return Role::inside;
    return c >= 0x40 && c <= 0x7E ? Role::final : Role::foreign;
  case SequencePart::csiParameters:
    if (c >= 0x30 && c <= 0x3F) return Role::inside;
    [[fallthrough]];
  case SequencePart::csiIntermediates:
    // rxvt ends its Shift forms with $, which would otherwise be an intermediate byte.
    if (c >= 0x20 && c <= 0x2F && c != '$') {
      part = SequencePart::csiIntermediates;
      return Role::inside;
    }
    return (c >= 0x40 && c <= 0x7E) || c == '$' ? Role::final : Role::foreign;
  case SequencePart::none: break;
  }
  return Role::foreign;
}

Decoded lookUp(std::string_view sequence, std::size_t examined) {
  const Table& table = sequenceTable();
  const auto found = table.find(std::string(sequence));
  if (found == table.end()) return ignoredOf(sequence.size(), examined);
  return {Step::key, found->second, sequence.size(), examined};
}

// The button byte both mouse forms share: the button in its low two bits (3: let go, in
// the X10 form), Shift 4, Alt 8, Ctrl 16, motion 32, the wheel 64, further buttons 128.
screen::MouseReport mouseReport(int code, int column, int row, bool release) {
  using Button = screen::MouseReport::Button;
  screen::MouseReport m;
  m.modifiers = uint8_t(((code & 4) ? 1 : 0) | ((code & 8) ? 2 : 0) | ((code & 16) ? 4 : 0));
  m.x = column;
  m.y = row;
  m.release = release;
  const int low = code & 3;
  if (code & (32 | 128))
    m.button = Button::other; // a drag or a button past the fifth: no screen acts on it
  else if (code & 64)
    m.button = low == 0 ? Button::wheelUp : low == 1 ? Button::wheelDown : Button::other;
  else if (low == 3) {
    m.button = Button::other; // the X10 form does not say which button was let go
    m.release = true;
  } else
    m.button = low == 0 ? Button::left : low == 1 ? Button::middle : Button::right;
  return m;
}

// The longest SGR mouse report taken whole: three numbers of up to five digits, a
// terminal far wider than any screen. Anything longer is dropped as it arrives.
constexpr std::size_t longestMouseReport = 3 + 3 * 5 + 2 + 1;

// "CSI < b ; x ; y M" (pressed) or "... m" (let go): exactly three decimal numbers of up
// to five digits, the place 1-based. A report malformed in any way is dropped whole, never typed.
Decoded decodeSgrMouse(std::string_view b, bool final) {
  SequencePart part = SequencePart::csiParameters;
  for (std::size_t i = 3; i < b.size(); ++i) {
    if (i == longestMouseReport) return {Step::overlong, {}, i, i, part};
    switch (advance(part, uint8_t(b[i]))) {
    case Role::inside: continue;
    case Role::foreign: return ignoredOf(i, i + 1);
    case Role::final: break;
    }
    const char last = b[i];
    int numbers[3] = {0, 0, 0};
    int count = 0, digits = 0;
    for (std::size_t k = 3; k < i; ++k) {
      const char c = b[k];
      if (c >= '0' && c <= '9' && digits < 5) {
        numbers[count] = numbers[count] * 10 + (c - '0');
        ++digits;
      } else if (c == ';' && digits > 0 && count < 2) {
        ++count;
        digits = 0;
      } else {
        return ignoredOf(i + 1, i + 1);
      }
    }
    const bool wellFormed = digits > 0 && count == 2 && numbers[1] >= 1 && numbers[2] >= 1;
    if (!wellFormed || (last != 'M' && last != 'm')) return ignoredOf(i + 1, i + 1);
    return keyOf(screen::mouseKey(mouseReport(numbers[0], numbers[1], numbers[2], last == 'm')),
                 i + 1);
  }
  return final ? ignoredOf(b.size(), b.size()) : incomplete(b.size());
}

// "CSI M" and three bytes, each 32 more than its value (the place 1-based): what a
// terminal that knows mode 1000 but not 1006 sends. Taken whole, so that its bytes never
// type; one below 33 for the place cannot be a report, and all six are dropped.
Decoded decodeX10Mouse(std::string_view b, bool final) {
  constexpr std::size_t length = 6;
  if (b.size() < length) return final ? ignoredOf(b.size(), b.size()) : incomplete(b.size());
  const int code = uint8_t(b[3]) - 32, column = uint8_t(b[4]) - 32, row = uint8_t(b[5]) - 32;
  if (code < 0 || column < 1 || row < 1) return ignoredOf(length, length);
  return keyOf(screen::mouseKey(mouseReport(code, column, row, false)), length);
}

// A CSI or SS3 sequence at the start of b. Never looks further than the longest key: a
// sequence that goes on past it cannot be a key, and is dropped without keeping its
// bytes, however long it grows.
Decoded decodeSequence(std::string_view b, bool final) {
  if (b[1] == '[' && b.size() > 2 && b[2] == '[') { // Linux console F1-F5
    if (b.size() == 3) return final ? ignoredOf(3, 3) : incomplete(3);
    // Only a final byte ends this form; an Esc or a control key after it is a key of its own.
    const uint8_t last = uint8_t(b[3]);
    if (last >= 0x40 && last <= 0x7E) return lookUp(b.substr(0, 4), 4);
    return ignoredOf(3, 4);
  }
  if (b[1] == '[' && b.size() > 2 && b[2] == '<') return decodeSgrMouse(b, final);
  if (b[1] == '[' && b.size() > 2 && b[2] == 'M') return decodeX10Mouse(b, final);
  SequencePart part = b[1] == 'O' ? SequencePart::ss3Parameters : SequencePart::csiParameters;
  const std::size_t limit = longestSequence();
  for (std::size_t i = 2; i < b.size(); ++i) {
    if (i == limit) return {Step::overlong, {}, i, i, part};
    switch (advance(part, uint8_t(b[i]))) {
    case Role::inside: break;
    case Role::final: return lookUp(b.substr(0, i + 1), i + 1);
    case Role::foreign: return ignoredOf(i, i + 1);
    }
  }
  if (!final) return incomplete(b.size());
  if (b.size() == 2) return keyOf(screen::scanKey(b[1] == '[' ? 26 : 24), 2); // Alt-[ / Alt-O
  return ignoredOf(b.size(), b.size());
}

// After Esc: Alt with a key, an escape sequence, or Esc on its own. A second Esc is never
// part of the first: it starts a key of its own.
Decoded decodeEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? keyOf(escKey, 1) : incomplete(1);
  const uint8_t next = uint8_t(b[1]);
  if (next == '[' || next == 'O') return decodeSequence(b, final);
  KeyPress alt;
  if (altKey(next, alt)) return keyOf(alt, 2);
  if (next >= 0x20 && next < 0x7F) return ignoredOf(2, 2);
  return {Step::key, escKey, 1, 2}; // Esc, then Esc again, a control key or a character
}

// A typed character's code page 437 code. One that code page 437 shows on a control code
// is refused: typed, ♪ would be Enter, ← Esc, ○ Tab and ⌂ Delete.
Decoded fromUnicode(char32_t c, std::size_t length) {
  uint8_t code = 0;
  if (c < 0x80 || !unicodeToCp437(c, code)) return ignoredOf(length, length);
  if (code < 0x20 || code == 0x7F) return {Step::refused, {}, length, length};
  return keyOf(screen::charKey(code), length);
}

Decoded decodeUtf8(std::string_view b, bool final) {
  const uint8_t lead = uint8_t(b[0]);
  const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF8) return ignoredOf(1, 1);
  char32_t c = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i == b.size()) return final ? ignoredOf(i, i) : incomplete(i);
    const uint8_t part = uint8_t(b[i]);
    if ((part & 0xC0) != 0x80) return ignoredOf(i, i + 1);
    c = (c << 6) | (part & 0x3F);
  }
  return fromUnicode(c, length);
}

KeyPress singleByteKey(uint8_t c) {
  switch (c) {
  case 0x00: return screen::scanKey(3); // Ctrl-@, as the PC's Ctrl-2
  case 0x7F:
  case 0x08: return screen::charKey(8);
  case 0x0D: return screen::charKey(13);
  default: return screen::charKey(c);
  }
}

// What the bytes at the start of `bytes` (not empty) are. With `final` no more bytes come
// in time, so nothing is incomplete.
Decoded decodeOne(std::string_view bytes, bool final, bool utf8) {
  const uint8_t c = uint8_t(bytes[0]);
  if (c == 0x1B) return decodeEscape(bytes, final);
  if (c < 0x80) return keyOf(singleByteKey(c), 1);
  if (utf8) return decodeUtf8(bytes, final);
  return fromUnicode(c, 1);
}

// Drops the rest of an overlong sequence from the start of `bytes`: returns how many
// bytes belonged to it, and leaves `part` at none once it has ended.
std::size_t dropOverlong(SequencePart& part, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const Role role = advance(part, uint8_t(bytes[i]));
    if (role == Role::inside) continue;
    part = SequencePart::none;
    return role == Role::final ? i + 1 : i;
  }
  return bytes.size();
}

// Decodes what is pending from its front, then drops what was decided at once, so that
// each byte is looked at a bounded number of times however many keys one read holds.
std::size_t decodePending(Decoder& d, bool final, std::vector<KeyPress>& out) {
  const std::string_view bytes = d.pending;
  std::size_t at = 0, refused = 0;
  while (at < bytes.size()) {
    if (d.dropping != SequencePart::none) {
      const std::size_t dropped = dropOverlong(d.dropping, bytes.substr(at));
      d.work += dropped;
      at += dropped;
      continue;
    }
    const Decoded r = decodeOne(bytes.substr(at), final, d.utf8);
    d.work += r.examined;
    if (r.step == Step::incomplete) break;
    if (r.step == Step::key) out.push_back(r.key);
    if (r.step == Step::refused) ++refused;
    if (r.step == Step::overlong) d.dropping = r.part;
    at += r.length;
  }
  d.work += bytes.size() - at; // the undecided rest moves to the front
  d.pending.erase(0, at);
  return refused;
}

} // namespace

uint8_t pcScanCode(PcKeyName key, bool shift, bool ctrl, bool alt) {
  const auto i = std::size_t(key);
  const PcKey& k = i < functionKeys.size() ? functionKeys[i] : navigationKeys[i - functionKeys.size()];
  return withModifiers(k, shift, ctrl, alt);
}

bool altCharacterKey(uint8_t c, KeyPress& out) { return altKey(c, out); }

std::size_t longestSequence() {
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const auto& entry : sequenceTable()) n = std::max(n, entry.first.size());
    return n;
  }();
  return longest;
}

std::size_t feed(Decoder& decoder, std::string_view bytes, std::vector<KeyPress>& out) {
  decoder.pending.append(bytes);
  decoder.work += bytes.size();
  return decodePending(decoder, false, out);
}

void timeOut(Decoder& decoder, std::vector<KeyPress>& out) {
  decodePending(decoder, true, out);
  // A sequence too long to be a key, cut off: what comes after the wait is typed afresh.
  decoder.dropping = SequencePart::none;
}

KeyPress withConsoleShiftState(KeyPress key, int shiftState) {
  constexpr int shiftBit = 1 << 0, ctrlBit = 1 << 2, altBit = 1 << 3;
  if (key.ch != 0 || !(shiftState & (ctrlBit | altBit))) return key;
  for (const PcKey& k : navigationKeys)
    if (k.plain == key.scan)
      return screen::scanKey(withModifiers(k, shiftState & shiftBit, shiftState & ctrlBit,
                                           shiftState & altBit));
  for (int i = 0; i < 10; ++i)
    if (functionKeys[i].plain == key.scan && (shiftState & ctrlBit))
      return screen::scanKey(functionKeys[i].ctrl);
  return key;
}

} // namespace vt::keys
