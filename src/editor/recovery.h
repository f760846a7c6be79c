// What an earlier run left beside the roster when it could not end as it should, and what
// this run leaves when the terminal goes away under it.
#pragma once

#include <string>

namespace editor {

// At start-up, over the main screen: a recovery copy left by a save into the file itself
// that never finished is named in a question (restore it over the roster, keep both, or
// delete it), and a NAME.save file an ended run wrote is named in a notice.
void offerLeftovers();

// The emergency save, for a terminal or a window that closes under the editor with
// unsaved changes: the roster as edited goes to NAME.save beside it (NAME.save.1, ... when
// that is taken; the home directory when the roster's directory takes no file), never
// over the roster itself. Ordinary code, for a platform to call once its close event has
// been noticed, never from a signal handler. Gives the name written, "" when there were
// no unsaved changes or nowhere took the file.
std::string saveUnsavedWork();

// The names saveUnsavedWork tries beside a roster at `rosterPath`: NAME.save for 0, then
// NAME.save.1 and on.
std::string unsavedWorkName(const std::string& rosterPath, int number);

// The file name alone (no folder) that saveUnsavedWork would write first, for the size
// notice's way out to name; "" while there are no unsaved changes.
std::string unsavedWorkFileName();

} // namespace editor
