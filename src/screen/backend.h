// The one seam between the program and the world it draws on and reads keys from.
// The terminal backend implements it on Linux; tests implement it with a script.
#pragma once

#include <string>
#include <string_view>

#include "screen/text_screen.h"

namespace screen {

struct Backend {
  virtual ~Backend() = default;
  // Takes over the display. Called once, after start-up checks and before the first
  // present. On failure fills `error` and returns false; nothing has been drawn then.
  virtual bool open(std::string& error) { (void)error; return true; }
  // Gives the display back as it was before open. Safe to call when not open.
  virtual void close() {}
  // Makes every cell and the cursor visible.
  virtual void present(const TextScreen& cells, const Cursor& cursor) = 0;
  // Blocks until a key arrives; never returns "nothing".
  virtual KeyPress waitKey() = 0;
  // True when a key is ready within timeoutMs; consumes nothing.
  virtual bool keyReady(int timeoutMs) = 0;
  // Whether keyReady(0) is a look at input already there, with nothing else done: the
  // console then handles keys that wait before it shows the screen, so that a burst of
  // keys gives one frame. A test's script, whose keys all wait, answers no.
  virtual bool looksAhead() const { return true; }
  virtual void beep() = 0;
  // Asked before open: mouse reports are not wanted, and the terminal keeps the mouse for
  // its own selection. A display that has no mouse ignores it.
  virtual void refuseMouse() {}
  // When the next key waiting is a mouse report, takes it into `report` and returns true;
  // consumes nothing otherwise, and never waits.
  virtual bool takeWaitingMouse(MouseReport& report) {
    (void)report;
    return false;
  }
  // A display without colours: the program then shows the monochrome cursor shape.
  virtual bool monochrome() const { return false; }
  // A file name as the system gives it, in the encoding of the user's locale, as code
  // page 437 text for the screen; a character the code page lacks shows as "?". The
  // plain form knows ASCII alone.
  virtual std::string screenText(std::string_view systemText) const;
};

// Printable ASCII as it is, every other byte "?": Backend::screenText without a locale.
inline std::string plainScreenText(std::string_view systemText) {
  std::string out(systemText);
  for (char& c : out)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) c = '?';
  return out;
}

inline std::string Backend::screenText(std::string_view systemText) const {
  return plainScreenText(systemText);
}

} // namespace screen
