// The browser's backend: the 80 x 25 cells drawn in the page's xterm.js terminal, which
// is spoken to in the same escape sequences as a real one, and its key sequences read back.
#pragma once

#include <memory>
#include <string_view>

#include "screen/backend.h"

namespace platform {

class WebBackend final : public screen::Backend {
public:
  // `colours` as --colours takes it: "contrast" draws the high-contrast scheme in 24-bit
  // colour, which xterm.js shows; anything else the page's own sixteen.
  explicit WebBackend(std::string_view colours = {});
  ~WebBackend() override;
  bool open(std::string& error) override;
  void close() override;
  void present(const screen::TextScreen& cells, const screen::Cursor& cursor) override;
  screen::KeyPress waitKey() override;
  bool keyReady(int timeoutMs) override;
  void beep() override;
  void refuseMouse() override;
  bool takeWaitingMouse(screen::MouseReport& report) override;
  // File names come from the page as UTF-8.
  std::string screenText(std::string_view systemText) const override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace platform
