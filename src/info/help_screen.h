// The HELP box (F1 on the main screen and on the character sheet): the keys of every
// screen on one page.
#pragma once

namespace info {

// Draws the box over whatever is on the screen, waits for a key and reads it (an
// extended key whole), so that the key only closes the help, then gives back every cell
// it covered. Window stack, current window, cursor and attribute are as they were.
void showHelp();

} // namespace info
