// The terminal backend: presents the 80 x 25 cells in a real terminal, with what terminfo
// says of it, and turns the terminal's key sequences into character codes and scan codes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "screen/backend.h"

namespace platform {

class TerminalBackend final : public screen::Backend {
public:
  // colours: "pc" or "terminal" as the command line chose; empty: $VANTOR_COLOURS, and
  // "pc" where that is unset or neither.
  explicit TerminalBackend(std::string_view colours = {});
  ~TerminalBackend() override;
  bool open(std::string& error) override;
  void close() override;
  void present(const screen::TextScreen& cells, const screen::Cursor& cursor) override;
  screen::KeyPress waitKey() override;
  bool keyReady(int timeoutMs) override;
  void beep() override;
  void refuseMouse() override;
  bool takeWaitingMouse(screen::MouseReport& report) override;
  bool monochrome() const override;
  // Through the locale open set (LC_CTYPE from the environment).
  std::string screenText(std::string_view systemText) const override;

  // Called, as ordinary code inside a wait for keys, when the terminal goes away (a hang-up,
  // a read that finds it gone) or SIGTERM comes: the program then ends by that signal, as
  // it would without one. Set before open; none by default.
  void setHangUpSave(void (*save)());
  // --mouse: the mouse reported inside GNU screen as well, where it is off otherwise (screen
  // holds a lone Esc back while it is on). Before open.
  void askForMouse();
  // The way out of the size notice (Q, Alt-X): `name` says where unsaved changes would be
  // kept ("" when there are none), `keep` keeps them there and gives the name written (""
  // where it could not). Without them the notice refuses every key. Before open.
  void setUnsavedWork(std::string (*name)(), std::string (*keep)());

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace platform
