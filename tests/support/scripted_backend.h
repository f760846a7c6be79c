// A backend driven by a script of key presses, for running the whole program without a
// terminal. When the program waits for a key the script does not have, the run ends
// with ScriptExhausted instead of hanging.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "screen/backend.h"

namespace testsupport {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited") {}
};

class ScriptedBackend final : public screen::Backend {
public:
  // A key that becomes ready only after `polls` key-waiting polls (a key typed while an
  // animated screen runs).
  ScriptedBackend& key(screen::KeyPress k, int polls = 0);
  ScriptedBackend& ch(char c) { return key(screen::charKey(uint8_t(c))); }
  ScriptedBackend& scan(uint8_t s) { return key(screen::scanKey(s)); }
  ScriptedBackend& text(std::string_view s);
  // A mouse report at an absolute cell, as the terminal backend hands it on.
  ScriptedBackend& mouse(screen::MouseReport::Button button, int x, int y) {
    screen::MouseReport m;
    m.button = button;
    m.x = x;
    m.y = y;
    return key(screen::mouseKey(m));
  }
  ScriptedBackend& click(int x, int y) { return mouse(screen::MouseReport::Button::left, x, y); }
  // Both presses of a double click, the second marked as the terminal backend marks it.
  ScriptedBackend& doubleClick(int x, int y) {
    click(x, y);
    screen::MouseReport m;
    m.x = x;
    m.y = y;
    m.doubled = true;
    return key(screen::mouseKey(m));
  }
  ScriptedBackend& esc() { return ch(27); }
  ScriptedBackend& enter() { return ch(13); }
  // Runs `action` when the program reaches this point of the script, that is while it
  // waits for the next key with everything presented (to change files behind its back
  // or to look at the screen).
  ScriptedBackend& call(std::function<void()> action);

  bool open(std::string& error) override;
  void close() override { closed_ = true; }
  void present(const screen::TextScreen& cells, const screen::Cursor& cursor) override;
  screen::KeyPress waitKey() override;
  bool keyReady(int timeoutMs) override;
  void beep() override { ++beeps_; }
  void refuseMouse() override { mouseRefused_ = true; }
  bool takeWaitingMouse(screen::MouseReport& report) override;
  bool monochrome() const override { return monochrome_; }
  // Every key of a script waits already: a run shows each key's screen unless asked to
  // take its keys as one burst, as the terminal does with keys that came in one read.
  bool looksAhead() const override { return looksAhead_; }
  void setLooksAhead(bool on) { looksAhead_ = on; }
  // As the terminal does it: through the locale the test has set.
  std::string screenText(std::string_view systemText) const override;

  void setMonochrome(bool on) { monochrome_ = on; }
  void failOpen(std::string reason) { openError_ = std::move(reason); }

  const screen::TextScreen& screen() const { return last_; }
  const screen::Cursor& cursor() const { return cursor_; }
  int presents() const { return presents_; }
  int polls() const { return polls_; }
  int beeps() const { return beeps_; }
  bool opened() const { return opened_; }
  bool closed() const { return closed_; }
  bool mouseRefused() const { return mouseRefused_; }
  std::size_t keysLeft() const { return script_.size(); }

private:
  struct Pending {
    screen::KeyPress key;
    int polls;
    std::function<void()> action;
  };
  void runActions();
  std::deque<Pending> script_;
  screen::TextScreen last_{};
  screen::Cursor cursor_{};
  int presents_ = 0, polls_ = 0, beeps_ = 0;
  bool looksAhead_ = false;
  bool monochrome_ = false, opened_ = false, closed_ = false, mouseRefused_ = false;
  std::string openError_;
};

} // namespace testsupport
