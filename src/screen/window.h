// The stack of saved windows: push remembers the cells and console state under a
// rectangle, pop gives them back exactly; frames, titles and shadows for boxes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/line_chars.h"

namespace screen {

struct WindowState {
  uint8_t left, top, right, bottom;
  uint8_t cursorX, cursorY;
  uint8_t attr;
};

// Corners and edges: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right.
using FrameSet = std::array<uint8_t, 8>;
inline constexpr FrameSet singleFrame = {line::topLeft,    line::horizontal, line::topRight,
                                         line::vertical,   line::vertical,   line::bottomLeft,
                                         line::horizontal, line::bottomRight};
inline constexpr FrameSet doubleFrame = {line::doubleTopLeft,    line::doubleHorizontal,
                                         line::doubleTopRight,   line::doubleVertical,
                                         line::doubleVertical,   line::doubleBottomLeft,
                                         line::doubleHorizontal, line::doubleBottomRight};

void saveWindowState(WindowState& state);
void restoreWindowState(const WindowState& state);

void pushWindow(int x1, int y1, int x2, int y2);
void popWindow();
void drawFrame(std::string_view title, const FrameSet& frame, uint8_t titleAttr,
               uint8_t frameAttr);
void openBox(int x1, int y1, int x2, int y2, std::string_view title, const FrameSet& frame,
             uint8_t titleAttr, uint8_t frameAttr, int shadow);

// Number of windows on the stack.
std::size_t windowDepth();
// Drops every node without restoring anything: the start of a run.
void resetWindows();

} // namespace screen
