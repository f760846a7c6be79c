// The PC's sixteen colours by name and the attribute byte they make: foreground in the
// low nibble, background in bits 4-6, blink in bit 7. Values only; how a terminal shows
// them is the platform's business.
#pragma once

#include <cstdint>

namespace screen {

// PC order. Backgrounds take the first eight only.
enum Colour : uint8_t {
  black,
  blue,
  green,
  cyan,
  red,
  magenta,
  brown,
  lightGrey,
  darkGrey,
  lightBlue,
  lightGreen,
  lightCyan,
  lightRed,
  lightMagenta,
  yellow,
  white,
};

// The parts of an attribute byte.
constexpr uint8_t foregroundBits = 0x0F, backgroundBits = 0x70, blinkBit = 0x80;

constexpr uint8_t attr(Colour fg, Colour bg) {
  return uint8_t((fg & foregroundBits) | ((bg << 4) & backgroundBits));
}

// Attributes that recur across the program.
constexpr uint8_t plainAttr = attr(lightGrey, black);  // the screen before anything is drawn
constexpr uint8_t dialogAttr = attr(black, lightGrey); // every grey dialog, frame and inside

} // namespace screen
