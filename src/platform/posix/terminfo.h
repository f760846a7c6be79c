// The terminal's capabilities out of the system's terminfo database.
#pragma once

#include <string>

#include "vt/terminal_caps.h"

namespace platform {

// Loads terminfo for `term` on `fd`. False, with a reason in `error`, when there is no
// such entry or it cannot address the cursor.
bool loadTerminalCaps(const char* term, int fd, vt::TerminalCaps& caps, std::string& error);

// What the table's own walk leaves over (terminfo's stack language), by tiparm with as
// many parameters as were given: the table's formatOther.
std::string formatWithTiparm(const std::string& cap, int count, int p1, int p2);

// A capability formatted always by tiparm (the table's format takes a shorter way for the
// plain forms).
std::string formatByTerminfo(const vt::TerminalCaps& caps, vt::Cap c, int p1);
std::string formatByTerminfo(const vt::TerminalCaps& caps, vt::Cap c, int p1, int p2);

} // namespace platform
