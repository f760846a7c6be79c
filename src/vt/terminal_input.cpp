// The input state machine around the key table: the queue of decoded keys and the wait
// for the rest of a sequence, timed from the last byte so that a sequence arriving in
// pieces over a slow link still joins up.
#include "vt/terminal_input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vt {

// Turns terminal bytes into queued key presses, first cutting out one awaited shape reply that
// arrives mixed in with the keys. Each feed restarts the clock, and an unfinished sequence stays
// held until more bytes complete it or the escape delay runs out. A caller sleeps for at most the
// wait limit, lets the due decision settle what is left, then drains the queue.
int escapeDelayFrom(const char* value) {
  if (!value || !*value) return defaultEscapeDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0) return defaultEscapeDelayMs;
  return int(std::min(ms, 10000L));
}

// ESC P 1 $ r 4 space q ESC backslash gives complete, length 10 and shape 4. length is set only on
// complete, and a reply marked 0 completes with shape -1.
ReplyScan scanShapeReply(std::string_view b, std::size_t& length, int& shape) {
  // ESC P, 1 (valid) or 0, "$r", then for a valid one the digits and " q"; ESC backslash.
  std::size_t i = 0;
  auto next = [&](char c) {
    if (i >= b.size()) return 0; // more may come
    if (b[i] != c) return -1;
    ++i;
    return 1;
  };
  int r = next('\x1b');
  if (r > 0) r = next('P');
  if (r <= 0) return r < 0 ? ReplyScan::none : ReplyScan::partial;
  if (i >= b.size()) return ReplyScan::partial;
  const bool valid = b[i] == '1';
  if (!valid && b[i] != '0') return ReplyScan::none;
  ++i;
  r = next('$');
  if (r > 0) r = next('r');
  shape = -1;
  if (r > 0 && valid) {
    int digits = 0, n = 0;
    // Stopping after three digits bounds n at 999; a fourth digit then fails the match for the
    // space.
    while (i < b.size() && b[i] >= '0' && b[i] <= '9' && digits < 3) {
      n = n * 10 + (b[i] - '0');
      ++digits;
      ++i;
    }
    if (i >= b.size()) return ReplyScan::partial;
    if (digits == 0) return ReplyScan::none;
    r = next(' ');
    if (r > 0) r = next('q');
    shape = n;
  }
  if (r > 0) r = next('\x1b');
  if (r > 0) r = next('\\');
  if (r < 0) return ReplyScan::none;
  if (r == 0) return ReplyScan::partial;
  if (!valid) shape = -1;
  length = i;
  return ReplyScan::complete;
}

TerminalInput::TerminalInput(int escapeDelayMs, bool utf8) : escapeDelayMs_(escapeDelayMs) {
  decoder_.utf8 = utf8;
}

std::size_t TerminalInput::feed(std::string_view bytes, Millis now) {
  lastByte_ = now;
  std::string joined;
  if (lookingForReply_) {
    joined = held_ + std::string(bytes);
    held_.clear();
    std::size_t at = joined.find('\x1b');
    while (at != std::string::npos) {
      std::size_t length = 0;
      int shape = -1;
      const ReplyScan scan = scanShapeReply(std::string_view(joined).substr(at), length, shape);
      if (scan == ReplyScan::complete) {
        joined.erase(at, length);
        replied_ = true;
        replyShape_ = shape;
        lookingForReply_ = false;
        break;
      }
      if (scan == ReplyScan::partial) {
        // Bytes before the ESC go on to the decoder now. A lone ESC is already partial, so an Esc
        // key press waits here until decideIfDue.
        held_ = joined.substr(at);
        joined.erase(at);
        break;
      }
      at = joined.find('\x1b', at + 1);
    }
    // joined is declared outside the block because this view must outlive it.
    bytes = joined;
  }
  std::vector<screen::KeyPress> decoded;
  const std::size_t refused = keys::feed(decoder_, bytes, decoded);
  admitAll(decoded);
  return refused;
}

bool TerminalInput::decideIfDue(Millis now) {
  if (!waitingForMore() || now - lastByte_ < escapeDelayMs_) return false;
  std::vector<screen::KeyPress> decoded;
  if (!held_.empty()) {
    // No answer after all: a key's bytes, Esc alone most likely.
    const std::string bytes = std::move(held_);
    // A moved-from string has no guaranteed content, and leftovers would be fed again.
    held_.clear();
    keys::feed(decoder_, bytes, decoded);
  }
  // The held bytes just fed may themselves leave the decoder waiting, so this comes after them.
  if (keys::waitingForMore(decoder_)) keys::timeOut(decoder_, decoded);
  admitAll(decoded);
  return true;
}

int TerminalInput::waitLimitMs(Millis now) const {
  if (!waitingForMore()) return -1;
  // With a delay of 50 and 20 ms gone this gives 30; overdue gives 0, while -1 above means nothing
  // is pending.
  return int(std::max<Millis>(0, escapeDelayMs_ - (now - lastByte_)));
}

bool TerminalInput::takeShapeReply(int& shape) {
  if (!replied_) return false;
  replied_ = false;
  shape = replyShape_;
  return true;
}

// The queue must not be empty.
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
