// The terminal's input as a state machine: bytes and the time they arrived go in, key
// presses come out of a queue. The key table decides what the bytes are; this file
// decides when to stop waiting for the rest of a sequence (the lone-Esc decision). Pure:
// no file descriptor and no clock of its own, so every timing edge is a plain test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vt/key_table.h"
#include "screen/text_screen.h"

namespace vt {

// How long the rest of a key sequence may take after Esc: a lone Esc must still feel
// immediate; a slow link sets ESCDELAY.
constexpr int defaultEscapeDelayMs = 25;

// ESCDELAY's value (null or empty when unset) as milliseconds: the default for anything
// that is not a whole number of at least 0, and at most ten seconds.
int escapeDelayFrom(const char* value);

// The query for the cursor's shape (DECRQSS for DECSCUSR), which xterm, kitty, VTE and
// others answer with "ESC P 1 $ r N SP q ESC \\" (0 for 1 where they cannot tell).
inline constexpr std::string_view cursorShapeQuery = "\x1bP$q q\x1b\\";

// What the front of `bytes` is of such an answer: none of it, a beginning that more bytes
// may finish, or all of it (`length` bytes; `shape` the N, -1 where the terminal could not
// tell).
enum class ReplyScan { none, partial, complete };
ReplyScan scanShapeReply(std::string_view bytes, std::size_t& length, int& shape);

class TerminalInput {
public:
  // Milliseconds on a clock that never goes back; only differences matter.
  using Millis = std::int64_t;
  // Sees each key as it is decoded: may change it, or refuse it (false) so it is never
  // queued.
  using Admit = std::function<bool(screen::KeyPress&)>;

  TerminalInput(int escapeDelayMs, bool utf8);

  void setAdmit(Admit admit) { admit_ = std::move(admit); }

  // Bytes read at `now`: queues every key they complete. Returns how many typed
  // characters were refused (the caller beeps): a character that code page 437 shows on a
  // control code never acts as that control key.
  std::size_t feed(std::string_view bytes, Millis now);
  // No bytes came: once the Esc delay has passed since the last byte, what is pending is
  // decided (a lone Esc is Esc, a cut sequence is dropped). True when it decided.
  bool decideIfDue(Millis now);
  // How long a wait for bytes may last before decideIfDue has something to decide: -1
  // when nothing is pending.
  int waitLimitMs(Millis now) const;
  bool waitingForMore() const { return !held_.empty() || keys::waitingForMore(decoder_); }

  // The cursor-shape query went out: its answer is taken out of the bytes from now on,
  // never decoded as keys (it would be Alt-P and typing), until it has come. A beginning
  // of it at the end of a read waits, as a key's sequence would, the Esc delay.
  void lookForShapeReply() { lookingForReply_ = true; }
  // The shape the answer gave (-1: the terminal could not tell), once, when it has come.
  bool takeShapeReply(int& shape);

  bool hasKey() const { return !queue_.empty(); }
  // The oldest queued key; only when hasKey().
  screen::KeyPress takeKey();
  // When the oldest queued key is a mouse report, takes it into `report` and returns true;
  // takes nothing otherwise.
  bool takeMouse(screen::MouseReport& report);

private:
  void admitAll(const std::vector<screen::KeyPress>& decoded);

  keys::Decoder decoder_;
  bool lookingForReply_ = false;
  std::string held_; // the beginning of an answer, until the rest comes
  bool replied_ = false;
  int replyShape_ = -1;
  int escapeDelayMs_;
  Millis lastByte_ = 0;
  std::deque<screen::KeyPress> queue_;
  Admit admit_;
};

} // namespace vt
