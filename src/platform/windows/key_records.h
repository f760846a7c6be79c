// The Windows console's key and mouse records as the editor's key presses. Pure: the record is
// copied out of the system's own struct by the backend, so that the translation is tested
// on any system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/text_screen.h"

namespace platform::console {

// KEY_EVENT_RECORD's fields, with the values the system gives them.
struct KeyRecord {
  bool down = true;
  uint16_t repeat = 1;
  uint16_t virtualKey = 0;
  uint16_t scanCode = 0;
  char16_t unicodeChar = 0;
  uint32_t controlKeys = 0; // dwControlKeyState
};

// dwControlKeyState's bits.
namespace control {
constexpr uint32_t rightAlt = 0x01, leftAlt = 0x02, rightCtrl = 0x04, leftCtrl = 0x08,
                   shift = 0x10, numLock = 0x20, scrollLock = 0x40, capsLock = 0x80,
                   enhanced = 0x100;
} // namespace control

// The virtual keys the translation looks at by name.
namespace vk {
constexpr uint16_t back = 0x08, tab = 0x09, enter = 0x0D, shift = 0x10, control = 0x11,
                   menu = 0x12, pause = 0x13, capital = 0x14, escape = 0x1B, space = 0x20,
                   prior = 0x21, next = 0x22, end = 0x23, home = 0x24, left = 0x25, up = 0x26,
                   right = 0x27, down = 0x28, insert = 0x2D, del = 0x2E, lwin = 0x5B,
                   rwin = 0x5C, apps = 0x5D, f1 = 0x70, f12 = 0x7B, numLock = 0x90,
                   scroll = 0x91;
} // namespace vk

// What is left over between records: the first half of a character outside the Basic
// Multilingual Plane, and whether the keys pressed while Alt is held are keypad digits
// (whose character then comes as Alt goes up).
struct KeyTranslator {
  char16_t highSurrogate = 0;
  bool altKeypadDigits = false;
};

// Appends the key presses one record makes (its repeat count of them) to `out`. Returns
// how many typed characters were refused: those code page 437 lacks, and those it places
// on a control code (♪ is 13, ← is 27), which would otherwise act as Enter or Esc.
std::size_t translateKey(KeyTranslator& translator, const KeyRecord& record,
                         std::vector<screen::KeyPress>& out);

// MOUSE_EVENT_RECORD's fields, with the values the system gives them.
struct MouseRecord {
  int16_t x = 0, y = 0;     // dwMousePosition: the buffer's cell, from 0
  uint32_t buttons = 0;     // dwButtonState: the wheel's signed distance in the high word
  uint32_t controlKeys = 0; // dwControlKeyState
  uint32_t flags = 0;       // dwEventFlags
};

// dwButtonState's buttons and dwEventFlags' kinds of event.
namespace mouse {
constexpr uint32_t left = 0x01, right = 0x02, middle = 0x04;
constexpr uint32_t moved = 0x01, doubleClick = 0x02, wheeled = 0x04, horizontalWheel = 0x08;
constexpr int wheelNotch = 120; // WHEEL_DELTA
} // namespace mouse

// The buttons held after the last record: the console reports the whole state, and a
// press is a button that was up before.
struct MouseTranslator {
  uint32_t held = 0;
};

// Appends the reports one record makes: a press of each button that went down (Windows'
// own double click marks the second press of one as doubled), a notch for each wheel
// step; nothing for a move, a release or the sideways wheel, which no screen acts on. The
// place is the cell of the 80 x 25 screen drawn with its top left corner at the buffer's
// (left, top), 0 and 0 outside it.
void translateMouse(MouseTranslator& translator, const MouseRecord& record, int left, int top,
                    std::vector<screen::KeyPress>& out);

} // namespace platform::console
