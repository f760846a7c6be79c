// The step list. Whole copies are cheap here (a roster is at most 9,400 bytes) and leave
// no way for a step to miss a byte a command touched, whichever dialog it came from.
#include "roster/history.h"

#include <array>
#include <deque>

#include "roster/character_slots.h"
#include "roster/roster.h"

namespace roster {
namespace {

using Records = std::array<CharacterRecord, rosterCapacity>;

bool sameRecords(const Records& a, const Records& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].bytes != b[i].bytes) return false;
  return true;
}

struct Step {
  Records before, after;
};

struct History {
  std::deque<Step> steps;
  std::size_t done = 0; // steps[0..done) are applied; the rest can be redone
  Records saved{};      // the records the file on disk holds
  Records pending{};    // the records when the command under way began
  unsigned pendingMarks = 0;
};

History history;

// A step may take away the character on show (undoing a new one, redoing a delete).
void show(const Records& records) {
  roster().slots = records;
  keepCurrentOccupied();
  markModified(!sameRecords(records, history.saved));
}

} // namespace

void resetHistory() {
  history = History{};
  history.saved = roster().slots;
}

void beginChange() {
  history.pending = roster().slots;
  history.pendingMarks = roster().marks;
}

bool endChange() {
  const Records& now = roster().slots;
  if (sameRecords(now, history.pending) && roster().marks == history.pendingMarks) return false;
  history.steps.resize(history.done);
  history.steps.push_back(Step{history.pending, now});
  if (history.steps.size() > historyDepth) history.steps.pop_front();
  history.done = history.steps.size();
  return true;
}

bool undo() {
  if (history.done == 0) return false;
  --history.done;
  show(history.steps[history.done].before);
  return true;
}

bool redo() {
  if (history.done == history.steps.size()) return false;
  show(history.steps[history.done].after);
  ++history.done;
  return true;
}

void noteSaved() { history.saved = roster().slots; }

std::size_t undoSteps() { return history.done; }
std::size_t redoSteps() { return history.steps.size() - history.done; }

} // namespace roster
