// How every handler and hang-up path ends the program once its own work is done: by the
// signal itself, so the parent sees the death it would have seen without vantor's handlers.
#pragma once

namespace platform {

// Async-signal-safe: puts the default action back, unblocks `sig` (a handler runs with it
// blocked) and raises it. Returns only when the default action does not end the program.
void endBySignal(int sig);

} // namespace platform
