// Undo and redo over whole copies of the roster's records. A step is what one command did:
// the records before it and after it. The marker follows the records: it shows unless they
// are as the last successful save (or the load) left them.
#pragma once

#include <cstddef>

namespace roster {

// Steps held for the whole run; the oldest go first beyond this.
inline constexpr std::size_t historyDepth = 200;

// Forgets every step; the records as they are now become the saved state.
void resetHistory();

// Around one command: beginChange before it runs, endChange after. endChange keeps a
// step when the command changed a record byte or set the marker, dropping the steps that
// could have been redone; true when it kept one.
void beginChange();
bool endChange();

// The records as they were before the last step, or after the next undone one, with the
// marker set to match. False, with nothing changed, when there is no such step.
bool undo();
bool redo();

// After a successful load or save: the records as they are now are on disk.
void noteSaved();

std::size_t undoSteps();
std::size_t redoSteps();

} // namespace roster
