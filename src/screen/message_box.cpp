// The error box. It keeps the status line it covers by pushing row 25 first.
#include "screen/message_box.h"

#include "screen/console.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace screen {

void showError(std::string_view message) {
  constexpr std::size_t widest = 76; // the box and its shadow still fit the screen
  if (message.size() > widest) message = message.substr(0, widest);
  pushWindow(1, 25, 80, 25);
  showStatus(" Press any key");
  const int x1 = (80 - int(message.size())) / 2 - 1;
  const int x2 = x1 + int(message.size()) + 2;
  openBox(x1, 11, x2, 13, "ERROR", doubleFrame, 0x4F, 0x47, 1);
  setForeground(15);
  setBackground(4);
  eraseWindow();
  writeText(message);
  if (getKey() == 0) getKey();
  popWindow();
  popWindow();
}

} // namespace screen
