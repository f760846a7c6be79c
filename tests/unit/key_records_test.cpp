// The Windows console's key records as key presses: one table of records and the key each
// must give, checked against the key the terminal's bytes for the same key give on Linux,
// then the records that give nothing, the refused characters, and the ones that come in
// two (surrogates, Alt and the keypad).
#include "platform/windows/key_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoded_keys.h"
#include "vt/key_table.h"

namespace {

using platform::console::KeyRecord;
using platform::console::KeyTranslator;
using platform::console::translateKey;
using screen::charKey;
using screen::KeyPress;
using screen::scanKey;
using Keys = std::vector<KeyPress>;
namespace control = platform::console::control;
namespace vk = platform::console::vk;

// Runs hand-built console records through the translators and compares the resulting key presses,
// in order, with the expected list. The key half builds records with key() and plays a list of
// them through translated(), and the mouse half does the same with mouseAt() and clicks(). Both
// players create a fresh translator for each call, so whatever it remembers (half a character, a
// held Alt, the buttons down) passes between records of one list and never between expectations.
// Where a terminal sends bytes for the same input, these are decoded too and must give an equal
// result, which ties the two input paths together.
constexpr uint32_t shift = control::shift, ctrl = control::leftCtrl, alt = control::leftAlt,
                   ext = control::enhanced, altGr = control::rightAlt | control::leftCtrl;

// Leaves down and repeat at the struct's defaults, which the tests rely on as one press. A test
// that needs a release or a repeat sets that field on the returned record.
KeyRecord key(uint16_t virtualKey, uint16_t scan, char16_t ch, uint32_t controlKeys = 0) {
  KeyRecord r;
  r.virtualKey = virtualKey;
  r.scanCode = scan;
  r.unicodeChar = ch;
  r.controlKeys = controlKeys;
  return r;
}

// Records that depend on each other must go in one call, in the order the console sends them. The
// refused count is the sum over the whole list and is assigned rather than added, so a variable
// reused for a second call holds the second total only.
Keys translated(const std::vector<KeyRecord>& records, std::size_t* refused = nullptr) {
  KeyTranslator t;
  Keys out;
  std::size_t n = 0;
  for (const KeyRecord& r : records) n += translateKey(t, r, out);
  if (refused) *refused = n;
  return out;
}


// One expected key serves both checks. A nullptr in xtermBytes skips the terminal check for that
// row, so such a row tests the console side alone.
struct Case {
  const char* name;
  KeyRecord record;
  KeyPress expected;
  const char* xtermBytes; // what xterm sends for the key, or nullptr
};

// The console records of a US keyboard as Windows gives them.
const Case cases[] = {
  {"F1", key(vk::f1, 0x3B, 0), scanKey(59), "\x1bOP"},
  {"F2", key(vk::f1 + 1, 0x3C, 0), scanKey(60), "\x1bOQ"},
  {"F10", key(vk::f1 + 9, 0x44, 0), scanKey(68), "\x1b[21~"},
  {"F12", key(vk::f12, 0x58, 0), scanKey(134), "\x1b[24~"},
  {"Shift-F10", key(vk::f1 + 9, 0x44, 0, shift), scanKey(93), "\x1b[21;2~"},
  {"Ctrl-F1", key(vk::f1, 0x3B, 0, ctrl), scanKey(94), "\x1b[1;5P"},
  {"Alt-F2", key(vk::f1 + 1, 0x3C, 0, alt), scanKey(105), "\x1b[1;3Q"},
  {"Home", key(vk::home, 0x47, 0, ext), scanKey(71), "\x1b[H"},
  {"Up", key(vk::up, 0x48, 0, ext), scanKey(72), "\x1b[A"},
  {"PgUp", key(vk::prior, 0x49, 0, ext), scanKey(73), "\x1b[5~"},
  {"Left", key(vk::left, 0x4B, 0, ext), scanKey(75), "\x1b[D"},
  {"Right", key(vk::right, 0x4D, 0, ext), scanKey(77), "\x1b[C"},
  {"End", key(vk::end, 0x4F, 0, ext), scanKey(79), "\x1b[F"},
  {"Down", key(vk::down, 0x50, 0, ext), scanKey(80), "\x1b[B"},
  {"PgDn", key(vk::next, 0x51, 0, ext), scanKey(81), "\x1b[6~"},
  {"Insert", key(vk::insert, 0x52, 0, ext), scanKey(82), "\x1b[2~"},
  {"Delete", key(vk::del, 0x53, 0, ext), scanKey(83), "\x1b[3~"},
  {"Ctrl-PgUp", key(vk::prior, 0x49, 0, ctrl | ext), scanKey(132), "\x1b[5;5~"},
  {"Ctrl-PgDn", key(vk::next, 0x51, 0, ctrl | ext), scanKey(118), "\x1b[6;5~"},
  {"Ctrl-Left", key(vk::left, 0x4B, 0, ctrl | ext), scanKey(115), "\x1b[1;5D"},
  {"Alt-Up", key(vk::up, 0x48, 0, alt | ext), scanKey(152), "\x1b[1;3A"},
  {"keypad Home, Num Lock off", key(vk::home, 0x47, 0), scanKey(71), nullptr},
  {"Shift-Tab", key(vk::tab, 0x0F, u'\t', shift), scanKey(15), "\x1b[Z"},
  {"Alt-X", key('X', 0x2D, u'x', alt), scanKey(45), "\x1bx"},
  {"Alt-Shift-X", key('X', 0x2D, u'X', alt | shift), scanKey(45), "\x1bX"},
  {"Alt-A", key('A', 0x1E, u'a', alt), scanKey(30), "\x1b" "a"},
  {"Alt-G", key('G', 0x22, u'g', alt), scanKey(34), "\x1bg"},
  {"Alt-Q", key('Q', 0x10, u'q', alt), scanKey(16), "\x1bq"},
  {"Alt-1", key('1', 0x02, u'1', alt), scanKey(120), "\x1b" "1"},
  {"Alt-Backspace", key(vk::back, 0x0E, 8, alt), scanKey(14), "\x1b\x7f"},
  {"Alt-Enter", key(vk::enter, 0x1C, u'\r', alt), scanKey(28), "\x1b\r"},
  // The right Alt alone (no AltGr on a US keyboard) is Alt too.
  {"right Alt-X", key('X', 0x2D, u'x', control::rightAlt), scanKey(45), nullptr},
  // Another layout's letter under Alt: the key's own name.
  {"Alt with a Cyrillic letter", key('X', 0x2D, u'\u0447', alt), scanKey(45), nullptr},
  {"a", key('A', 0x1E, u'a'), charKey('a'), "a"},
  {"Shift-a", key('A', 0x1E, u'A', shift), charKey('A'), "A"},
  {"Enter", key(vk::enter, 0x1C, u'\r'), charKey(13), "\r"},
  {"Esc", key(vk::escape, 0x01, 0x1B), charKey(27), nullptr},
  {"Backspace", key(vk::back, 0x0E, 8), charKey(8), "\x7f"},
  {"Tab", key(vk::tab, 0x0F, u'\t'), charKey(9), "\t"},
  {"Ctrl-A", key('A', 0x1E, 1, ctrl), charKey(1), "\x01"},
  {"Ctrl-C, a key like any other", key('C', 0x2E, 3, ctrl), charKey(3), "\x03"},
  {"Ctrl-Backspace", key(vk::back, 0x0E, 0x7F, ctrl), charKey(8), nullptr},
  {"Ctrl-2", key('2', 0x03, 0, ctrl), scanKey(3), nullptr},
  {"keypad 7, Num Lock on", key(0x67, 0x47, u'7', control::numLock), charKey('7'), nullptr},
  {"e acute", key(0xDE, 0x28, u'\u00e9'), charKey(130), "\xc3\xa9"},
  {"box drawing typed", key(0, 0, u'\u2554'), charKey(201), "\xe2\x95\x94"},
  // AltGr is the right Alt with the left Ctrl: what it types is a character.
  {"AltGr-Q at sign (German)", key('Q', 0x10, u'@', altGr), charKey('@'), nullptr},
  {"AltGr-E euro-less: the pound sign", key('4', 0x05, u'\u00a3', altGr), charKey(156), nullptr},
  // Wine's console names Esc, Enter, Tab and Backspace without their characters.
  {"Esc without its character", key(vk::escape, 0x01, 0), charKey(27), nullptr},
  {"Enter without its character", key(vk::enter, 0x1C, 0), charKey(13), nullptr},
  {"Backspace without its character", key(vk::back, 0x0E, 0), charKey(8), nullptr},
};

// Each row is played alone, so no row can lean on the state left by another. Shift-F10, for
// example, must give scan 93 from scan code 0x44 with the shift bit, and 93 again from Esc [21;2~.
TEST(KeyRecords, EachRecordGivesItsKeyAsTheTerminalBytesDo) {
  for (const Case& c : cases) {
    EXPECT_EQ(translated({c.record}), Keys{c.expected}) << c.name;
    // Tested before decoding because the nullptr rows have no bytes to pass on.
    if (c.xtermBytes) {
      EXPECT_EQ(testsupport::decodeAll(c.xtermBytes), Keys{c.expected}) << c.name << " (terminal)";
    }
  }
}

// An empty list here means silence, not refusal: these records carry no character, and modifiers
// or locks must not reach the program as keys of their own.
TEST(KeyRecords, KeysThatTypeNothingGiveNothing) {
  const std::vector<KeyRecord> nothing = {
    key(vk::shift, 0x2A, 0, shift), key(vk::control, 0x1D, 0, ctrl), key(vk::menu, 0x38, 0, alt),
    key(vk::capital, 0x3A, 0, control::capsLock), key(vk::numLock, 0x45, 0, ext),
    key(vk::lwin, 0x5B, 0, ext),
    key(0xDE, 0x28, 0), // a dead key, whose accent comes with the next key
  };
  // One record a call, so a key that wrongly types something is named by its virtual key in the
  // failure.
  for (const KeyRecord& r : nothing) EXPECT_EQ(translated({r}), Keys{}) << r.virtualKey;
  // The release still carries its 'a', so only the down flag can tell it from a press. If releases
  // counted, each letter would be typed twice.
  KeyRecord up = key('A', 0x1E, u'a');
  up.down = false;
  EXPECT_EQ(translated({up}), Keys{});
}

// The accent is not combined by the translator: the second record already holds the finished é,
// which is 130 in code page 437. What is checked is that the dead key before it adds nothing and
// does not swallow it.
TEST(KeyRecords, ADeadKeyThenALetterIsTheComposedCharacter) {
  EXPECT_EQ(translated({key(0xDE, 0x28, 0), key('E', 0x12, u'\u00e9')}), Keys{charKey(130)});
}

// The first two characters have no code in the page at all. The other three have one, but passing
// it on would make a typed ♪ act as Enter (13) or ← as Esc (27). Either way no key comes out and
// the refusal is counted once.
TEST(KeyRecords, CharactersCodePage437LacksOrPlacesOnControlCodesAreRefused) {
  const struct {
    const char* name;
    char16_t ch;
  } refusedChars[] = {
    {"euro sign", u'\u20ac'}, {"Cyrillic letter", u'\u0447'},
    {"note, code 13 (Enter)", u'\u266a'}, {"left arrow, code 27 (Esc)", u'\u2190'},
    {"house, code 127", u'\u2302'},
  };
  for (const auto& c : refusedChars) {
    std::size_t refused = 0;
    EXPECT_EQ(translated({key(0, 0, c.ch)}, &refused), Keys{}) << c.name;
    EXPECT_EQ(refused, 1u) << c.name;
  }
}

// UTF-16 splits such a character over two records: 0xD83D and 0xDE00 together are U+1F600.
// Counting each half would report two refusals for one typed character.
TEST(KeyRecords, ACharacterBeyondTheBasicPlaneIsRefusedOnceForItsTwoHalves) {
  std::size_t refused = 0;
  EXPECT_EQ(translated({key(0, 0, char16_t(0xD83D)), key(0, 0, char16_t(0xDE00))}, &refused), Keys{});
  EXPECT_EQ(refused, 1u);
  // A lone second half is no character at all, and a first half alone waits.
  EXPECT_EQ(translated({key(0, 0, char16_t(0xDE00))}, &refused), Keys{});
  // The 1 from the pair above is gone because translated() overwrites the count, so this zero
  // belongs to the lone half.
  EXPECT_EQ(refused, 0u);
  // The waiting first half must not hold up or spoil the next key: the 'a' still comes through as
  // itself.
  EXPECT_EQ(translated({key(0, 0, char16_t(0xD83D)), key('A', 0x1E, u'a')}), Keys{charKey('a')});
}

// The character is read from the record of Alt going up, not worked out from the digits: the keys
// here are only 1 and 3, yet é (130) is expected because altUp carries it.
TEST(KeyRecords, AltAndKeypadDigitsGiveTheirCharacterAsAltGoesUp) {
  KeyRecord altUp = key(vk::menu, 0x38, u'\u00e9');
  altUp.down = false;
  // The digits themselves, typed while Alt is held, type nothing, Num Lock on or off.
  EXPECT_EQ(translated({key(0x61, 0x4F, 0, alt | control::numLock),
                        key(0x63, 0x51, 0, alt | control::numLock), altUp}),
            Keys{charKey(130)});
  // With Num Lock off the same two keys arrive as End and PgDn, told from the grey ones only by
  // the missing enhanced bit. With that bit set, End gives its Alt code 159 at once, and the é on
  // the same altUp is then ignored.
  EXPECT_EQ(translated({key(vk::end, 0x4F, 0, alt), key(vk::next, 0x51, 0, alt), altUp}),
            Keys{charKey(130)});
  // The grey navigation keys under Alt are Alt keys of their own.
  EXPECT_EQ(translated({key(vk::end, 0x4F, 0, alt | ext), altUp}), Keys{scanKey(159)});
}

// The press has already given scan 30, so taking the 'a' on the release of Alt as well would type
// a letter after the Alt key. A release character counts after keypad digits, not after an
// ordinary Alt key.
TEST(KeyRecords, AnAltKeysCharacterRepeatedAsAltGoesUpIsNoKey) {
  // Wine's console, as measured: Alt-A's records.
  KeyRecord altUp = key(vk::menu, 0x38, u'a');
  altUp.down = false;
  KeyRecord aUp = key('A', 0x1E, 0);
  aUp.down = false;
  EXPECT_EQ(translated({key(vk::menu, 0x38, 0, alt), key('A', 0x1E, u'a', alt), altUp, aUp}),
            Keys{scanKey(30)});
}

// One record can stand for several presses of a held key, and each of them must come out, or be
// refused, separately.
TEST(KeyRecords, TheRepeatCountRepeatsTheKey) {
  KeyRecord r = key(vk::down, 0x50, 0, ext);
  r.repeat = 3;
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(translated({r}), (Keys{scanKey(80), scanKey(80), scanKey(80)}));
  // A new record also drops the repeat of 3 set above.
  r = key(0, 0, u'\u20ac');
  r.repeat = 2;
  std::size_t refused = 0;
  translated({r}, &refused);
  EXPECT_EQ(refused, 2u);
}

// ---- the mouse -------------------------------------------------------------------------

using platform::console::MouseRecord;
using platform::console::MouseTranslator;
using platform::console::translateMouse;
using Button = screen::MouseReport::Button;
namespace mouse = platform::console::mouse;

// Positions are 0-based console cells. The buttons are the ones held at that moment, not the ones
// that changed, so a release is a record with the bit missing.
MouseRecord mouseAt(int16_t x, int16_t y, uint32_t buttons, uint32_t flags = 0,
                    uint32_t controlKeys = 0) {
  MouseRecord r;
  r.x = x;
  r.y = y;
  r.buttons = buttons;
  r.flags = flags;
  r.controlKeys = controlKeys;
  return r;
}

// Builds an expected report in the screen's own terms: 1-based cells, and modifier bits of 1 for
// Shift, 2 for Alt and 4 for Ctrl.
screen::MouseReport report(Button button, int x, int y, uint8_t modifiers = 0,
                           bool doubled = false) {
  screen::MouseReport m;
  m.button = button;
  m.x = x;
  m.y = y;
  m.modifiers = modifiers;
  m.doubled = doubled;
  return m;
}

// One translator sees the whole list because a press shows only as a button bit that the record
// before it did not have. The left and top arguments are the console cell where the screen's first
// cell lies.
Keys clicks(const std::vector<MouseRecord>& records, int left = 0, int top = 0) {
  MouseTranslator t;
  Keys out;
  for (const MouseRecord& r : records) translateMouse(t, r, left, top, out);
  return out;
}

// The distance sits in the upper 16 bits as a signed number, which leaves the lower half free for
// held buttons to be ORed in. So wheel(-240) is 0xFF10 shifted up, 0xFF100000.
uint32_t wheel(int distance) { return uint32_t(uint16_t(int16_t(distance))) << 16; }

// The wheel row sends +120, -240 and -30, and expects one report up, then two down for the two
// notches, then one for the part of a notch. In the centred row, cell (89, 27) becomes 89 - 10 + 1
// = 80 and 27 - 3 + 1 = 25, the last corner, while presses just outside are still reported, at (0,
// 0).
TEST(MouseRecords, EachRecordSequenceGivesTheReportsAScreenActsOn) {
  struct MouseCase {
    const char* name;
    std::vector<MouseRecord> records;
    int left, top;
    Keys expected;
  };
  const std::vector<MouseCase> cases = {
      {"a left click: the press only, at the 1-based cell",
       {mouseAt(4, 0, mouse::left), mouseAt(4, 0, 0)}, 0, 0,
       {screen::mouseKey(report(Button::left, 5, 1))}},
      {"the right and the middle button",
       {mouseAt(0, 24, mouse::right), mouseAt(0, 24, 0), mouseAt(79, 0, mouse::middle)}, 0, 0,
       {screen::mouseKey(report(Button::right, 1, 25)),
        screen::mouseKey(report(Button::middle, 80, 1))}},
      {"moves, with a button held or not, are nothing",
       {mouseAt(3, 3, 0, mouse::moved), mouseAt(3, 3, mouse::left),
        mouseAt(5, 3, mouse::left, mouse::moved), mouseAt(5, 3, 0)}, 0, 0,
       {screen::mouseKey(report(Button::left, 4, 4))}},
      {"a second button pressed while the first is held",
       {mouseAt(2, 2, mouse::left), mouseAt(2, 2, mouse::left | mouse::right)}, 0, 0,
       {screen::mouseKey(report(Button::left, 3, 3)),
        screen::mouseKey(report(Button::right, 3, 3))}},
      {"Windows' double click is the doubled second press",
       {mouseAt(9, 5, mouse::left), mouseAt(9, 5, 0),
        mouseAt(9, 5, mouse::left, mouse::doubleClick), mouseAt(9, 5, 0)}, 0, 0,
       {screen::mouseKey(report(Button::left, 10, 6)),
        screen::mouseKey(report(Button::left, 10, 6, 0, true))}},
      {"Shift, either Alt and either Ctrl as the terminal's modifier bits",
       {mouseAt(0, 0, mouse::left, 0, control::shift | control::rightAlt),
        mouseAt(0, 0, 0), mouseAt(0, 0, mouse::left, 0, control::rightCtrl)}, 0, 0,
       {screen::mouseKey(report(Button::left, 1, 1, 1 | 2)),
        screen::mouseKey(report(Button::left, 1, 1, 4))}},
      {"the wheel: away from the user is up, one report a notch, a fine step is one",
       {mouseAt(6, 6, wheel(120), mouse::wheeled), mouseAt(6, 6, wheel(-240), mouse::wheeled),
        mouseAt(6, 6, wheel(-30), mouse::wheeled)}, 0, 0,
       {screen::mouseKey(report(Button::wheelUp, 7, 7)),
        screen::mouseKey(report(Button::wheelDown, 7, 7)),
        screen::mouseKey(report(Button::wheelDown, 7, 7)),
        screen::mouseKey(report(Button::wheelDown, 7, 7))}},
      {"the wheel with a button held presses nothing again",
       {mouseAt(1, 1, mouse::left), mouseAt(1, 1, mouse::left | wheel(120), mouse::wheeled),
        mouseAt(1, 1, mouse::left)}, 0, 0,
       {screen::mouseKey(report(Button::left, 2, 2)),
        screen::mouseKey(report(Button::wheelUp, 2, 2))}},
      {"the sideways wheel is nothing",
       {mouseAt(1, 1, wheel(120), mouse::horizontalWheel)}, 0, 0, {}},
      {"a larger console: the screen centred at (10, 3), corners in, beyond out",
       {mouseAt(10, 3, mouse::left), mouseAt(10, 3, 0), mouseAt(89, 27, mouse::left),
        mouseAt(89, 27, 0), mouseAt(9, 3, mouse::left), mouseAt(9, 3, 0),
        mouseAt(90, 28, mouse::left)}, 10, 3,
       {screen::mouseKey(report(Button::left, 1, 1)),
        screen::mouseKey(report(Button::left, 80, 25)),
        screen::mouseKey(report(Button::left, 0, 0)),
        screen::mouseKey(report(Button::left, 0, 0))}},
  };
  for (const MouseCase& c : cases)
    EXPECT_EQ(clicks(c.records, c.left, c.top), c.expected) << c.name;
}

// The terminal counts cells from 1 and the console from 0, so column 12, row 7 in the bytes is
// mouseAt(11, 6).
TEST(MouseRecords, AClickIsTheSameReportAsTheTerminalsSgrBytesForIt) {
  // The left button at the screen's (12, 7), as xterm reports it, and as the console does.
  const Keys fromTerminal = testsupport::decodeAll("\x1b[<0;12;7M");
  // Stops the test if the bytes gave no report, since two empty lists would otherwise compare as
  // equal.
  ASSERT_EQ(fromTerminal.size(), 1u);
  EXPECT_EQ(clicks({mouseAt(11, 6, mouse::left)}), fromTerminal);
}

} // namespace

