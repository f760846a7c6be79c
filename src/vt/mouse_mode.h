// The mouse in a terminal: whether to ask it for reports, the modes that ask and stop
// asking, and where on the 80 x 25 cells a report's place lies. Pure: the terminal's
// name, its capabilities and the environment's value come in as arguments.
#pragma once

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

} // namespace vt
