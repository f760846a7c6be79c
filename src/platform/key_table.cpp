// The key table and its decoder. Every escape sequence the program understands is built
// here, once, into one map from bytes to key press; anything else that looks like a
// sequence is dropped whole so that it never types into a field.
#include "platform/key_table.h"

#include <array>
#include <map>

#include "platform/cp437.h"

namespace platform::keys {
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

using Table = std::map<std::string, KeyPress, std::less<>>;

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

Decoded keyOf(KeyPress key, std::size_t length) { return {Step::key, key, length}; }
Decoded ignoredOf(std::size_t length) { return {Step::ignored, {}, length}; }
Decoded incomplete() { return {}; }

// Length of the CSI or SS3 sequence at the start of b: 0 while unfinished; for a byte
// that cannot belong to a sequence, the negative length of what came before it.
long sequenceLength(std::string_view b) {
  std::size_t i = 2;
  if (b[1] == '[' && b.size() > 2 && b[2] == '[') return b.size() >= 4 ? 4 : 0; // Linux F1-F5
  if (b[1] == 'O') {
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  } else {
    while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F && b[i] != '$') ++i;
  }
  if (i == b.size()) return 0;
  const bool finalByte = (b[i] >= 0x40 && b[i] <= 0x7E) || (b[1] == '[' && b[i] == '$');
  return finalByte ? long(i + 1) : -long(i);
}

Decoded decodeSequence(std::string_view b, bool final) {
  const long length = sequenceLength(b);
  if (length < 0) return ignoredOf(std::size_t(-length));
  if (length == 0) {
    if (!final) return incomplete();
    if (b.size() == 2) return keyOf(screen::scanKey(b[1] == '[' ? 26 : 24), 2); // Alt-[ / Alt-O
    return ignoredOf(b.size());
  }
  const Table& table = sequenceTable();
  const auto found = table.find(b.substr(0, std::size_t(length)));
  if (found == table.end()) return ignoredOf(std::size_t(length));
  return keyOf(found->second, std::size_t(length));
}

Decoded decodeEscape(std::string_view b, bool final) {
  if (b.size() == 1) return final ? keyOf(escKey, 1) : incomplete();
  const uint8_t next = uint8_t(b[1]);
  if (next == 0x1B) return keyOf(escKey, 2);
  if (next == '[' || next == 'O') return decodeSequence(b, final);
  KeyPress alt;
  if (altKey(next, alt)) return keyOf(alt, 2);
  if (next >= 0x20 && next < 0x7F) return ignoredOf(2);
  return keyOf(escKey, 1); // Esc, then a control key or a character of its own
}

Decoded fromUnicode(char32_t c, std::size_t length) {
  uint8_t code = 0;
  if (c < 0x80 || !unicodeToCp437(c, code)) return ignoredOf(length);
  return keyOf(screen::charKey(code), length);
}

Decoded decodeUtf8(std::string_view b, bool final) {
  const uint8_t lead = uint8_t(b[0]);
  const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF8) return ignoredOf(1);
  char32_t c = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i == b.size()) return final ? ignoredOf(i) : incomplete();
    const uint8_t part = uint8_t(b[i]);
    if ((part & 0xC0) != 0x80) return ignoredOf(i);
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

} // namespace

Decoded decodeOne(std::string_view bytes, bool final, bool utf8) {
  const uint8_t c = uint8_t(bytes[0]);
  if (c == 0x1B) return decodeEscape(bytes, final);
  if (c < 0x80) return keyOf(singleByteKey(c), 1);
  if (utf8) return decodeUtf8(bytes, final);
  return fromUnicode(c, 1);
}

namespace {

void decodePending(Decoder& d, bool final, std::vector<KeyPress>& out) {
  while (!d.pending.empty()) {
    const Decoded r = decodeOne(d.pending, final, d.utf8);
    if (r.step == Step::incomplete) return;
    if (r.step == Step::key) out.push_back(r.key);
    d.pending.erase(0, r.length);
  }
}

} // namespace

void feed(Decoder& decoder, std::string_view bytes, std::vector<KeyPress>& out) {
  decoder.pending.append(bytes);
  decodePending(decoder, false, out);
}

void timeOut(Decoder& decoder, std::vector<KeyPress>& out) { decodePending(decoder, true, out); }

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

} // namespace platform::keys
