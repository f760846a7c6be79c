// The stack of saved windows: push remembers the cells and console state under a
// rectangle, pop gives them back exactly; frames, titles and shadows for boxes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/colours.h"
#include "screen/line_chars.h"

namespace screen {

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

void pushWindow(int x1, int y1, int x2, int y2);
void popWindow();
void drawFrame(std::string_view title, const FrameSet& frame, uint8_t titleAttr,
               uint8_t frameAttr);
void openBox(int x1, int y1, int x2, int y2, std::string_view title, const FrameSet& frame,
             uint8_t titleAttr, uint8_t frameAttr, int shadow);

// How a dialog's box looks: its frame, the attributes of its title and frame, and the
// attribute its inside is cleared to.
struct BoxLook {
  const FrameSet* frame;
  uint8_t titleAttr, frameAttr, fill;
};
// The grey single-framed box most dialogs open.
inline constexpr BoxLook dialogLook{&singleFrame, dialogAttr, dialogAttr, dialogAttr};

// Opens the box as openBox does and clears its inside to look.fill, which stays the
// current attribute: how every dialog starts.
void openDialog(int x1, int y1, int x2, int y2, std::string_view title, int shadow,
                const BoxLook& look = dialogLook);

// Number of windows on the stack.
std::size_t windowDepth();
// Drops every node without restoring anything: the start of a run.
void resetWindows();

} // namespace screen
