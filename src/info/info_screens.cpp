// The information screens. Not built yet: each returns at once.
#include "info/info_screens.h"

namespace info {

void showTitleScreen() {}
void showAuthorInfo() {}
void showGameVersion() {}

} // namespace info
