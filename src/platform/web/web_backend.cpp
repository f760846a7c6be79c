// The browser's backend. The page's terminal is xterm.js, whose capabilities are known
// and fixed, so they are built in rather than looked up; the screen encoder and the key
// decoder are the same as on every terminal. The page hands over each key's bytes whole
// (xterm.js sends a key's sequence in one piece), so what is left pending at the end of a
// piece is decided at once: a lone Esc is Esc, however soon the next key follows.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vt/colours.h"
#include "vt/cp437.h"
#include "vt/mouse_mode.h"
#include "vt/screen_encoder.h"
#include "vt/terminal_caps.h"
#include "vt/terminal_input.h"

// The page's side (web/vantor-page.js): Module.vantorHost.
EM_JS(void, hostWrite, (const char* bytes, int length), {
  Module.vantorHost.write(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, hostBeep, (), { Module.vantorHost.beep(); });

// Waits up to timeoutMs (-1: without end) for the next piece of input; returns a buffer
// from malloc holding it with its length in *length, or null when the time ran out.
EM_ASYNC_JS(char*, hostInput, (int timeoutMs, int* length), {
  const bytes = await Module.vantorHost.input(timeoutMs);
  if (!bytes) return 0;
  const p = _malloc(bytes.length || 1);
  HEAPU8.set(bytes, p);
  HEAP32[length >> 2] = bytes.length;
  return p;
});

namespace platform {
namespace {

using vt::Cap;

// xterm.js, in the plain forms the encoder formats itself. Colours by their index in the
// 256-colour set, whose first sixteen are the page's palette: one form serves the dark
// and the bright halves. No repeat (xterm's form of it counts in a way plain forms cannot).
vt::TerminalCaps xtermJsCaps() {
  vt::TerminalCaps c;
  c[Cap::cup] = "\x1b[%i%p1%d;%p2%dH";
  c[Cap::hpa] = "\x1b[%i%p1%dG";
  c[Cap::vpa] = "\x1b[%i%p1%dd";
  c[Cap::cuf] = "\x1b[%p1%dC";
  c[Cap::cub] = "\x1b[%p1%dD";
  c[Cap::cud] = "\x1b[%p1%dB";
  c[Cap::cuu] = "\x1b[%p1%dA";
  c[Cap::cuf1] = "\x1b[C";
  c[Cap::cub1] = "\b";
  c[Cap::cud1] = "\n";
  c[Cap::cuu1] = "\x1b[A";
  c[Cap::cr] = "\r";
  c[Cap::clear] = "\x1b[H\x1b[2J";
  c[Cap::el] = "\x1b[K";
  c[Cap::ech] = "\x1b[%p1%dX";
  c[Cap::sgr0] = "\x1b[0m";
  c[Cap::bold] = "\x1b[1m";
  c[Cap::dim] = "\x1b[2m";
  c[Cap::rev] = "\x1b[7m";
  c[Cap::smul] = "\x1b[4m";
  c[Cap::blink] = "\x1b[5m";
  c[Cap::setaf] = "\x1b[38;5;%p1%dm";
  c[Cap::setab] = "\x1b[48;5;%p1%dm";
  c[Cap::civis] = "\x1b[?25l";
  c[Cap::cnorm] = "\x1b[?25h";
  c[Cap::Ss] = "\x1b[%p1%d q";
  c[Cap::Se] = "\x1b[0 q";
  c[Cap::bel] = "\a";
  c.bce = true;
  c.am = true;
  c.xenl = true;
  c.colours = 256;
  c.pairs = 65536;
  return c;
}

} // namespace

struct WebBackend::Impl {
  bool isOpen = false;
  vt::EncoderSetup setup = vt::makeEncoderSetup(xtermJsCaps(), vt::ColourMode::sixteen, true);
  vt::TerminalState shown;
  vt::TerminalInput input{0, true};
  std::string frame;
  screen::TextScreen cells{};
  bool shownValid = false;
  int cursorVisibility = -1;
  bool cursorShapeSent = false;
  bool mouseWanted = true; // xterm.js reports the mouse; --no-mouse leaves it to the page
  vt::ClickMemory clicks;

  // A button let go acts on nothing; a report the page was never asked for is not the
  // user's. The cells fill the terminal, so the place maps with no offset.
  bool admit(screen::KeyPress& key) {
    if (!screen::isMouse(key)) return true;
    if (key.mouse.release || !mouseWanted) return false;
    key.mouse = vt::onCells(setup, key.mouse);
    vt::markDoubleClick(clicks, key.mouse, std::int64_t(emscripten_get_now()));
    return true;
  }

  void send() {
    if (frame.empty()) return;
    hostWrite(frame.data(), int(frame.size()));
    frame.clear();
  }

  void setCursorVisibility(int visibility) {
    if (visibility == cursorVisibility) return;
    cursorVisibility = visibility;
    if (!visibility) {
      frame += setup.caps[Cap::civis];
      return;
    }
    frame += setup.caps[Cap::cnorm];
    if (!cursorShapeSent) frame += setup.caps.format(Cap::Ss, 3); // the PC's blinking underline
    cursorShapeSent = true;
  }

  // One piece of input, waited for at most timeoutMs; whatever it leaves pending is
  // decided with it. False when none came.
  bool readPiece(int timeoutMs) {
    int length = 0;
    char* bytes = hostInput(timeoutMs, &length);
    if (!bytes) return false;
    if (input.feed(std::string_view(bytes, std::size_t(length)), 0) > 0) hostBeep();
    std::free(bytes);
    input.decideIfDue(0);
    return true;
  }
};

WebBackend::WebBackend(std::string_view colours) : impl_(std::make_unique<Impl>()) {
  vt::ColourChoice choice = vt::ColourChoice::pc;
  if (!vt::parseColourChoice(colours, choice) || choice != vt::ColourChoice::contrast) return;
  // The pens are worked out when a setup is made, so the scheme is set first.
  vt::setHighContrast(true);
  impl_->setup = vt::makeEncoderSetup(xtermJsCaps(), vt::ColourMode::direct, true);
}

WebBackend::~WebBackend() { close(); }

bool WebBackend::open(std::string&) {
  Impl& t = *impl_;
  if (t.isOpen) return true;
  vt::placeCells(t.setup, screen::screenHeight, screen::screenWidth);
  t.input.setAdmit([&t](screen::KeyPress& key) { return t.admit(key); });
  if (t.mouseWanted) t.frame += vt::mouseOn; // sent with the first frame
  t.isOpen = true;
  return true;
}

void WebBackend::close() {
  Impl& t = *impl_;
  if (!t.isOpen) return;
  if (t.mouseWanted) t.frame += vt::mouseOff;
  t.frame += t.setup.caps[Cap::sgr0];
  t.frame += t.setup.caps[Cap::cnorm];
  t.frame += t.setup.caps[Cap::Se];
  t.send();
  t.isOpen = false;
}

void WebBackend::present(const screen::TextScreen& next, const screen::Cursor& cursor) {
  Impl& t = *impl_;
  if (!t.isOpen) return;
  if (!cursor.visible) t.setCursorVisibility(0);
  if (!t.shownValid) {
    vt::encodeClear(t.setup, t.shown, t.frame);
    vt::encodeCells(t.setup, nullptr, next, t.shown, t.frame);
  } else {
    vt::encodeCells(t.setup, &t.cells, next, t.shown, t.frame);
  }
  t.cells = next;
  t.shownValid = true;
  if (cursor.visible) {
    const int x = std::clamp(cursor.x, 1, screen::screenWidth) - 1;
    const int y = std::clamp(cursor.y, 1, screen::screenHeight) - 1;
    vt::encodeMove(t.setup, t.shown, y, x, t.frame);
    t.setCursorVisibility(1);
  }
  t.send();
}

screen::KeyPress WebBackend::waitKey() {
  Impl& t = *impl_;
  while (!t.input.hasKey()) t.readPiece(-1);
  return t.input.takeKey();
}

bool WebBackend::keyReady(int timeoutMs) {
  Impl& t = *impl_;
  if (!t.input.hasKey()) t.readPiece(std::max(0, timeoutMs));
  return t.input.hasKey();
}

void WebBackend::beep() { hostBeep(); }

void WebBackend::refuseMouse() { impl_->mouseWanted = false; }

bool WebBackend::takeWaitingMouse(screen::MouseReport& report) {
  return impl_->input.takeMouse(report);
}

std::string WebBackend::screenText(std::string_view systemText) const {
  std::string out;
  char32_t refused = 0;
  if (vt::cp437FromUtf8(systemText, out, refused)) return out;
  return screen::plainScreenText(systemText);
}

} // namespace platform
