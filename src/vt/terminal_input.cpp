// The input state machine around the key table: the queue of decoded keys and the wait
// for the rest of a sequence, timed from the last byte so that a sequence arriving in
// pieces over a slow link still joins up.
#include "vt/terminal_input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vt {

int escapeDelayFrom(const char* value) {
  if (!value || !*value) return defaultEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return defaultEscapeDelayMs;
  return int(std::min(ms, 10000L));
}

TerminalInput::TerminalInput(int escapeDelayMs, bool utf8) : escapeDelayMs_(escapeDelayMs) {
  decoder_.utf8 = utf8;
}

std::size_t TerminalInput::feed(std::string_view bytes, Millis now) {
  lastByte_ = now;
  std::vector<screen::KeyPress> decoded;
  const std::size_t refused = keys::feed(decoder_, bytes, decoded);
  admitAll(decoded);
  return refused;
}

bool TerminalInput::decideIfDue(Millis now) {
  if (!waitingForMore() || now - lastByte_ < escapeDelayMs_) return false;
  std::vector<screen::KeyPress> decoded;
  keys::timeOut(decoder_, decoded);
  admitAll(decoded);
  return true;
}

int TerminalInput::waitLimitMs(Millis now) const {
  if (!waitingForMore()) return -1;
  return int(std::max<Millis>(0, escapeDelayMs_ - (now - lastByte_)));
}

screen::KeyPress TerminalInput::takeKey() {
  const screen::KeyPress key = queue_.front();
  queue_.pop_front();
  return key;
}

bool TerminalInput::takeMouse(screen::MouseReport& report) {
  if (queue_.empty() || !screen::isMouse(queue_.front())) return false;
  report = takeKey().mouse;
  return true;
}

void TerminalInput::admitAll(const std::vector<screen::KeyPress>& decoded) {
  for (screen::KeyPress key : decoded)
    if (!admit_ || admit_(key)) queue_.push_back(key);
}

} // namespace vt
