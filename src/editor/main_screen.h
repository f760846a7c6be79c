// The main screen and the main command loop, the quit question, and runEditor: the whole
// program after option parsing, from start-up checks to the screen it started on.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "screen/backend.h"
#include "screen/colours.h"

namespace editor {

void drawMainScreen();

// The quiet hint in the work area's last row, " F1 Help   F3 Characters   Ctrl-Z Undo": the
// keys a newcomer looks for first, which the status line has no room for. Drawn with the
// main screen, so whatever covers the work area covers it too. Each label knows where it
// lies, for whatever needs to find a key by its column.
inline constexpr int hintRow = 23;
inline constexpr int hintColumn = 3; // the first label's first column; one blank before it
inline constexpr int hintGap = 3;    // blanks between labels
struct HintKey {
  std::string_view label;
  int first, last;  // screen columns on hintRow, both inside the label
  uint8_t key;      // the character code the label stands for, or 0 for an extended key
  uint8_t scanCode; // the extended key's scan code when key is 0
};
std::span<const HintKey> hintKeys();
void drawHintLine();
void drawMenuLetters(screen::Colour colour);
// before + name + after, the name giving up its first characters to "..." so that the line
// fits a box drawn from column 7 with its shadow.
std::string fittedName(const std::string& before, std::string name, const std::string& after);
// A box of the disk question's "Verify" look holding `lines`, `status` on row 25, until Esc
// or one of `keys` (upper case; none given: any key) is pressed, or clicked on the line's
// "(Y/N)"; gives that key and puts the screen back.
uint8_t askVerify(std::span<const std::string> lines, std::string_view status,
                  std::string_view keys = "YN");
void showFileName();
uint8_t verifyQuit();
void runMainLoop();
// True while the main loop waits for a key on the main screen, which shows no record: the
// one moment a host may change the roster between commands (the page's Import JSON).
bool atMainScreen();

// The start-up checks: takes the roster's name from args[0] (ROSTER.CHR without one) and
// loads it. On failure writes the message for the user to `errors` and returns false.
bool startRoster(std::span<const std::string> args, std::ostream& errors);

// args: the command-line arguments after the program name and the options; the first
// names the roster. Start-up failures go to `errors`. Returns the exit status: 0 after
// Quit, 1 when the roster cannot be used, 2 when the display cannot be opened.
int runEditor(std::span<const std::string> args, screen::Backend& backend, std::ostream& errors);
// The same with the start-up failure's message (one line) in `problem`, empty otherwise:
// for the program's own start, which builds no stream on the way to the first frame.
int runEditor(std::span<const std::string> args, screen::Backend& backend, std::string& problem);

} // namespace editor
