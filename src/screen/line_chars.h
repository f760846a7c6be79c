// Code page 437's line-drawing characters by shape, for frames and the rules drawn
// across them. Codes only: the platform decides how each one looks on a terminal.
#pragma once

#include <cstdint>

namespace screen::line {

// Single lines.
constexpr uint8_t horizontal = 0xC4;  // ─
constexpr uint8_t vertical = 0xB3;    // │
constexpr uint8_t topLeft = 0xDA;     // ┌
constexpr uint8_t topRight = 0xBF;    // ┐
constexpr uint8_t bottomLeft = 0xC0;  // └
constexpr uint8_t bottomRight = 0xD9; // ┘

// Junctions of a single line with a single frame edge, named for the side they sit on.
constexpr uint8_t leftTee = 0xC3;   // ├
constexpr uint8_t rightTee = 0xB4;  // ┤
constexpr uint8_t topTee = 0xC2;    // ┬
constexpr uint8_t bottomTee = 0xC1; // ┴

// Double lines.
constexpr uint8_t doubleHorizontal = 0xCD;  // ═
constexpr uint8_t doubleVertical = 0xBA;    // ║
constexpr uint8_t doubleTopLeft = 0xC9;     // ╔
constexpr uint8_t doubleTopRight = 0xBB;    // ╗
constexpr uint8_t doubleBottomLeft = 0xC8;  // ╚
constexpr uint8_t doubleBottomRight = 0xBC; // ╝

} // namespace screen::line
