// Placeholder until the terminal backend lands: refuses to open.
#include "platform/terminal_backend.h"

namespace platform {

struct TerminalBackend::Impl {};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}
TerminalBackend::~TerminalBackend() = default;
bool TerminalBackend::open(std::string& error) {
  error = "needs a terminal";
  return false;
}
void TerminalBackend::close() {}
void TerminalBackend::present(const screen::TextScreen&, const screen::Cursor&) {}
screen::KeyPress TerminalBackend::waitKey() { return screen::charKey(27); }
bool TerminalBackend::keyReady(int) { return true; }
void TerminalBackend::beep() {}
bool TerminalBackend::monochrome() const { return false; }

} // namespace platform
