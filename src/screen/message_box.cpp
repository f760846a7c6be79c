// The error box. It keeps the status line it covers by pushing row 25 first.
#include "screen/message_box.h"

#include "screen/colours.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace screen {
namespace {

constexpr BoxLook errorLook{&doubleFrame, attr(white, red), attr(lightGrey, red),
                            attr(white, red)};

} // namespace

void showError(std::string_view message) {
  if (message.size() > longestError) message = message.substr(0, longestError);
  // The old status row is saved before showStatus overwrites it; the second popWindow below brings
  // it back.
  pushWindow(1, screenHeight, screenWidth, screenHeight);
  showStatus(" Press any key");
  // A 76-character message gives x1 = 1 and x2 = 79, so the one-column shadow ends at column 80.
  // The interior is one column wider than the text.
  const int x1 = (screenWidth - int(message.size())) / 2 - 1;
  const int x2 = x1 + int(message.size()) + 2;
  openDialog(x1, 11, x2, 13, "ERROR", 1, errorLook);
  writeText(message);
  waitKeyOrClick();
  popWindow();
  popWindow();
}

uint8_t clickedAnswer(std::string_view question, int line) {
  const MouseReport& m = lastMouse();
  if (!isLeftClick(m)) return 0;
  const Rect& box = console().currentWindow;
  // A name that stands for an extended key has ch 0, so clicking it counts as no answer.
  if (KeyPress named; m.y == screenHeight && statusKeyAt(m.x, named)) return named.ch;
  if (!clickIn(m, box, 1)) return keyEsc;
  const std::size_t choices = question.find("(Y/N)");
  if (choices == std::string_view::npos || m.y != box.top + line) return 0;
  // Zero-based, like `choices`: in "Quit? (Y/N)" the bracket is at 6, Y at 7 and N at 9.
  const int column = m.x - box.left;
  if (column == int(choices) + 1) return 'Y';
  if (column == int(choices) + 3) return 'N';
  return 0;
}

} // namespace screen
