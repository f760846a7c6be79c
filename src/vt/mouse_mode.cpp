// The mouse decisions: which terminals are asked for reports, and the one mapping from the
// terminal's place to a cell, through the offset the encoder draws the cells at.
#include "vt/mouse_mode.h"

#include <array>
#include <cstring>

namespace vt {

bool mouseAllowedBy(const char* value) { return !(value && std::strcmp(value, "0") == 0); }

bool terminalReportsMouse(std::string_view term, const TerminalCaps& caps) {
  if (caps.has(Cap::kmous)) return true;
  // Families whose entries on older systems lack kmous though the terminal has the mouse.
  static constexpr std::array<std::string_view, 11> families{
      "xterm", "tmux",    "screen",  "rxvt",  "alacritty", "foot",
      "kitty", "wezterm", "konsole", "gnome", "vte"};
  for (std::string_view family : families)
    if (term.starts_with(family)) return true;
  return false;
}

screen::MouseReport onCells(const EncoderSetup& setup, screen::MouseReport report) {
  return onCells(setup.left, setup.top, report);
}

screen::MouseReport onCells(int left, int top, screen::MouseReport report) {
  const int x = report.x - left, y = report.y - top;
  const bool inside = x >= 1 && x <= screen::screenWidth && y >= 1 && y <= screen::screenHeight;
  report.x = inside ? x : 0;
  report.y = inside ? y : 0;
  return report;
}

void markDoubleClick(ClickMemory& memory, screen::MouseReport& report, std::int64_t now) {
  using Button = screen::MouseReport::Button;
  if (report.release || report.button == Button::wheelUp || report.button == Button::wheelDown)
    return;
  const screen::MouseReport& last = memory.last;
  report.doubled = memory.any && !last.doubled && last.button == report.button &&
                   last.x == report.x && last.y == report.y && now - memory.at <= doubleClickMs;
  memory.last = report;
  memory.at = now;
  memory.any = true;
}

} // namespace vt
