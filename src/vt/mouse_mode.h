// The mouse in a terminal: whether to ask it for reports, the modes that ask and stop
// asking, and where on the 80 x 25 cells a report's place lies. Pure: the terminal's
// name, its capabilities and the environment's value come in as arguments.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/text_screen.h"
#include "vt/screen_encoder.h"
#include "vt/terminal_caps.h"

namespace vt {

// Button presses and releases (1000), sent in the SGR form (1006), which has no limit on
// the place and cannot be mistaken for typed bytes. Motion (1002, 1003) is never asked.
inline constexpr std::string_view mouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view mouseOff = "\x1b[?1006l\x1b[?1000l";

// VANTOR_MOUSE's value (null when unset): "0" alone turns the mouse off.
bool mouseAllowedBy(const char* value);

// A terminal that can report the mouse: its terminfo entry names a mouse key (kmous), or
// its name is of a family known to speak the SGR form whatever its entry says.
bool terminalReportsMouse(std::string_view term, const TerminalCaps& caps);

// The report's place, which the decoder gives as the terminal's 1-based column and row,
// as the cell of the 80 x 25 screen drawn at setup's offset; 0 and 0 beyond it.
screen::MouseReport onCells(const EncoderSetup& setup, screen::MouseReport report);
// The same for 80 x 25 cells drawn with their top left corner `left` columns and `top`
// rows in from the display's.
screen::MouseReport onCells(int left, int top, screen::MouseReport report);

// Two presses of the same button on the same cell this close together are a double click.
inline constexpr std::int64_t doubleClickMs = 400;

// The last press, for telling the second press of a double click.
struct ClickMemory {
  screen::MouseReport last{};
  std::int64_t at = 0;
  bool any = false;
};

// Marks `report` doubled when it is the second press of a double click, and remembers it
// (`now` in milliseconds on a clock that never goes back). The press after a double click
// starts afresh, so a triple click is a double click and one more.
void markDoubleClick(ClickMemory& memory, screen::MouseReport& report, std::int64_t now);

} // namespace vt
