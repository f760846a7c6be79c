// The Windows console backend: presents the 80 x 25 cells in a screen buffer of its own
// through the console's cell calls, and reads the console's key and mouse records.
#pragma once

#include <memory>

#include "screen/backend.h"

namespace platform {

class ConsoleBackend final : public screen::Backend {
public:
  ConsoleBackend();
  ~ConsoleBackend() override;
  bool open(std::string& error) override;
  void close() override;
  void present(const screen::TextScreen& cells, const screen::Cursor& cursor) override;
  screen::KeyPress waitKey() override;
  bool keyReady(int timeoutMs) override;
  void beep() override;
  void refuseMouse() override;
  bool takeWaitingMouse(screen::MouseReport& report) override;
  bool monochrome() const override;
  // File names reach the program as UTF-8 (platform/windows/text.h).
  std::string screenText(std::string_view systemText) const override;
  // The way out of the size notice (Q, Alt-X): `name` says where unsaved changes would be
  // kept ("" when there are none), `keep` keeps them and gives the file it wrote ("" when
  // none would take them). Without them the notice takes no key.
  void setUnsavedWork(std::string (*name)(), std::string (*keep)());

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Arms the handler of the console's Ctrl-C, Ctrl-Break, close, log-off and shut-down
// events for the whole run: the first two are ignored, as the terminal's interrupt keys
// are; the others end the program as the signals that end it on Linux do.
void armConsoleEvents();

// What a close, log-off or shut-down runs first, on the program's own thread while it waits
// for a key: the save of unsaved work beside the roster. The handler waits a few seconds
// for it, as long as Windows lets a closing console's program live.
void setCloseSave(void (*save)());

} // namespace platform
