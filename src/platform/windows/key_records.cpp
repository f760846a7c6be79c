// Key records to key presses. The console names the PC's extended keys by virtual key and
// types characters already composed by the keyboard layout (dead keys and AltGr
// included), so the work is telling which of the two a record is.
#include "platform/windows/key_records.h"

#include <algorithm>
#include <utility>

#include "vt/cp437.h"
#include "vt/key_table.h"
#include "vt/mouse_mode.h"

namespace platform::console {
namespace {

using screen::KeyPress;
using vt::keys::PcKeyName;

// The extended key a virtual key names, if any.
bool extendedKey(uint16_t virtualKey, PcKeyName& name) {
  if (virtualKey >= vk::f1 && virtualKey <= vk::f12) {
    name = PcKeyName(virtualKey - vk::f1);
    return true;
  }
  switch (virtualKey) {
  case vk::home: name = PcKeyName::home; return true;
  case vk::up: name = PcKeyName::up; return true;
  case vk::prior: name = PcKeyName::pgUp; return true;
  case vk::left: name = PcKeyName::left; return true;
  case vk::right: name = PcKeyName::right; return true;
  case vk::end: name = PcKeyName::end; return true;
  case vk::down: name = PcKeyName::down; return true;
  case vk::next: name = PcKeyName::pgDn; return true;
  case vk::insert: name = PcKeyName::insert; return true;
  case vk::del: name = PcKeyName::del; return true;
  default: return false;
  }
}

// The keypad's digit keys, with Num Lock on (their own virtual keys) or off (named as the
// extended keys they double as, without the enhanced flag the real ones carry).
bool keypadDigit(const KeyRecord& r) {
  if (r.virtualKey >= 0x60 && r.virtualKey <= 0x69) return true;
  if (r.controlKeys & control::enhanced) return false;
  switch (r.virtualKey) {
  case vk::insert: case vk::end: case vk::down: case vk::next: case vk::left:
  case 0x0C: // keypad 5 without Num Lock
  case vk::right: case vk::home: case vk::up: case vk::prior:
    return true;
  default: return false;
  }
}

// Keys that change others and type nothing themselves.
bool modifierOnly(uint16_t virtualKey) {
  switch (virtualKey) {
  case vk::shift: case vk::control: case vk::menu: case vk::capital: case vk::numLock:
  case vk::scroll: case vk::lwin: case vk::rwin: case vk::apps: case vk::pause:
    return true;
  default: return false;
  }
}

// Alt with a typewriter key: the US key that types the character, or for another layout's
// letter or digit the key's own name.
bool altWith(const KeyRecord& r, KeyPress& out) {
  if (r.unicodeChar > 0 && r.unicodeChar < 0x80 && vt::keys::altCharacterKey(uint8_t(r.unicodeChar), out))
    return true;
  const uint16_t v = r.virtualKey;
  if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9'))
    return vt::keys::altCharacterKey(uint8_t(v), out);
  switch (v) {
  case vk::back: return vt::keys::altCharacterKey(0x08, out);
  case vk::enter: return vt::keys::altCharacterKey(0x0D, out);
  case vk::tab: return vt::keys::altCharacterKey(0x09, out);
  case vk::space: out = screen::charKey(' '); return true;
  default: return false;
  }
}

// A typed character: its code page 437 code. False when the code page lacks it or places
// it on a control code.
bool typed(char32_t c, KeyPress& out) {
  uint8_t code = 0;
  if (!vt::unicodeToCp437(c, code) || code < 0x20 || code == 0x7F) return false;
  out = screen::charKey(code);
  return true;
}

// The one key press of a record without its repeat count: 1 a key, 0 nothing, -1 a
// refused character.
int keyOf(KeyTranslator& t, const KeyRecord& r, KeyPress& out) {
  const bool shift = r.controlKeys & control::shift;
  const bool ctrl = r.controlKeys & (control::leftCtrl | control::rightCtrl);
  const bool alt = r.controlKeys & (control::leftAlt | control::rightAlt);
  // AltGr arrives as the right Alt with the left Ctrl; what it types is a character.
  const bool altGr = (r.controlKeys & control::rightAlt) && (r.controlKeys & control::leftCtrl);
  if (!r.down) {
    // Alt held while digits are typed on the keypad gives its character as Alt goes up;
    // some consoles (Wine's) repeat an Alt key's character there too, which is no key.
    const bool composed = t.altKeypadDigits;
    if (r.virtualKey == vk::menu) t.altKeypadDigits = false;
    if (r.virtualKey != vk::menu || r.unicodeChar == 0 || !composed) return 0;
  } else {
    if (modifierOnly(r.virtualKey)) return 0;
    if (alt && !altGr && keypadDigit(r)) {
      t.altKeypadDigits = true;
      return 0;
    }
    t.altKeypadDigits = false;
    PcKeyName name;
    if (extendedKey(r.virtualKey, name)) {
      // The keypad's keys type digits while Num Lock is on.
      if (r.unicodeChar >= '0' && r.unicodeChar <= '9' && !alt) {
        out = screen::charKey(uint8_t(r.unicodeChar));
        return 1;
      }
      out = screen::scanKey(vt::keys::pcScanCode(name, shift, ctrl, alt && !altGr));
      return 1;
    }
    if (alt && !altGr) return altWith(r, out) ? 1 : 0;
    if (r.virtualKey == vk::tab && shift) {
      out = screen::scanKey(15);
      return 1;
    }
    if (ctrl && !altGr && r.virtualKey == '2') { // Ctrl-@, as the PC's Ctrl-2
      out = screen::scanKey(3);
      return 1;
    }
  }
  char16_t u = r.unicodeChar;
  // Some consoles (Wine's on a terminal) name Esc, Enter, Tab and Backspace by their
  // virtual key alone.
  if (u == 0 && r.down && !ctrl && !alt) {
    switch (r.virtualKey) {
    case vk::escape: u = screen::keyEsc; break;
    case vk::enter: u = screen::keyEnter; break;
    case vk::tab: u = 9; break;
    case vk::back: u = screen::keyBackspace; break;
    default: break;
    }
  }
  if (u == 0) return 0; // a dead key, or a key that types nothing
  if (u >= 0xD800 && u <= 0xDBFF) {
    t.highSurrogate = u;
    return 0;
  }
  if (u >= 0xDC00 && u <= 0xDFFF) {
    const bool paired = t.highSurrogate != 0;
    t.highSurrogate = 0;
    // Beyond the Basic Multilingual Plane: code page 437 has nothing there.
    return paired ? -1 : 0;
  }
  t.highSurrogate = 0;
  if (u < 0x20) {
    out = screen::charKey(uint8_t(u));
    return 1;
  }
  if (u == 0x7F) { // Ctrl-Backspace, which the terminal's Backspace also sends
    out = screen::charKey(screen::keyBackspace);
    return 1;
  }
  return typed(char32_t(u), out) ? 1 : -1;
}

} // namespace

std::size_t translateKey(KeyTranslator& translator, const KeyRecord& record,
                         std::vector<screen::KeyPress>& out) {
  KeyPress key;
  const int got = keyOf(translator, record, key);
  const std::size_t times = record.repeat == 0 ? 1 : record.repeat;
  if (got > 0) out.insert(out.end(), times, key);
  return got < 0 ? times : 0;
}

void translateMouse(MouseTranslator& translator, const MouseRecord& record, int left, int top,
                    std::vector<screen::KeyPress>& out) {
  using Button = screen::MouseReport::Button;
  screen::MouseReport report;
  // The console counts its cells from 0, a terminal's report from 1.
  report.x = record.x + 1;
  report.y = record.y + 1;
  report = vt::onCells(left, top, report);
  const uint32_t k = record.controlKeys;
  report.modifiers = uint8_t(((k & control::shift) ? 1 : 0) |
                             ((k & (control::leftAlt | control::rightAlt)) ? 2 : 0) |
                             ((k & (control::leftCtrl | control::rightCtrl)) ? 4 : 0));
  if (record.flags & mouse::horizontalWheel) return;
  if (record.flags & mouse::wheeled) {
    const int distance = int16_t(uint16_t(record.buttons >> 16));
    if (distance == 0) return;
    // A fine-grained wheel sends steps smaller than a notch: each is still one line.
    const int notches = std::max(1, (distance < 0 ? -distance : distance) / mouse::wheelNotch);
    report.button = distance > 0 ? Button::wheelUp : Button::wheelDown;
    out.insert(out.end(), std::size_t(notches), screen::mouseKey(report));
    return;
  }
  const uint32_t now = record.buttons & (mouse::left | mouse::right | mouse::middle);
  const uint32_t pressed = now & ~translator.held;
  translator.held = now;
  static constexpr std::pair<uint32_t, Button> order[] = {
      {mouse::left, Button::left}, {mouse::right, Button::right}, {mouse::middle, Button::middle}};
  for (const auto& [bit, button] : order) {
    if (!(pressed & bit)) continue;
    report.button = button;
    report.doubled = (record.flags & mouse::doubleClick) != 0;
    out.push_back(screen::mouseKey(report));
  }
}

} // namespace platform::console
