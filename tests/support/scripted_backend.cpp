/*
 * Plays a queue of keys and actions to the program in order, and keeps a copy of the last screen
 * presented for the test. Waiting or polling first runs the actions at the front, so each happens
 * once the keys before it are taken. An empty queue ends the run by exception.
 */
#include "scripted_backend.h"

#include "vt/cp437.h"

namespace testsupport {

ScriptedBackend& ScriptedBackend::key(screen::KeyPress k, int polls) {
  script_.push_back(Pending{k, polls, {}});
  return *this;
}

ScriptedBackend& ScriptedBackend::call(std::function<void()> action) {
  script_.push_back(Pending{{}, 0, std::move(action)});
  return *this;
}

void ScriptedBackend::runActions() {
  while (!script_.empty() && script_.front().action) {
    // Taken off the queue before it runs, so an action that adds to the script or polls again
    // never meets itself.
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

ScriptedBackend& ScriptedBackend::text(std::string_view s) {
  for (char c : s) ch(c);
  return *this;
}

bool ScriptedBackend::open(std::string& error) {
  if (!openError_.empty()) {
    error = openError_;
    return false;
  }
  opened_ = true;
  return true;
}

void ScriptedBackend::present(const screen::TextScreen& cells, const screen::Cursor& cursor) {
  last_ = cells;
  cursor_ = cursor;
  ++presents_;
}

// Takes the front key even when polls remain on it; only keyReady counts them down.
screen::KeyPress ScriptedBackend::waitKey() {
  runActions();
  if (script_.empty()) throw ScriptExhausted();
  const screen::KeyPress k = script_.front().key;
  script_.pop_front();
  return k;
}

bool ScriptedBackend::takeWaitingMouse(screen::MouseReport& report) {
  // An action at the front stays unrun here and hides a report behind it.
  if (script_.empty() || script_.front().action || script_.front().polls > 0) return false;
  const screen::KeyPress& k = script_.front().key;
  if (k.ch != 0 || k.scan != screen::scan::mouse) return false;
  report = k.mouse;
  script_.pop_front();
  return true;
}

bool ScriptedBackend::keyReady(int timeoutMs) {
  ++polls_;
  runActions();
  // The console's look ahead: at the script's end the screen is shown before the wait
  // that ends the run.
  if (script_.empty() && looksAhead_ && timeoutMs == 0) return false;
  if (script_.empty()) throw ScriptExhausted();
  Pending& next = script_.front();
  // With polls 2, two calls give false and the third true.
  if (next.polls > 0) {
    --next.polls;
    return false;
  }
  return true;
}

std::string ScriptedBackend::screenText(std::string_view systemText) const {
  return vt::cp437FromLocale(systemText);
}

} // namespace testsupport
