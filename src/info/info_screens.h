// The title, author-information and game-version screens. Each closes when a key is
// waiting, gives back every cell it covered and leaves that key unread.
#pragma once

namespace info {

void showTitleScreen();
void showAuthorInfo();
void showGameVersion();

} // namespace info
