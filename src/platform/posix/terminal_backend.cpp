// The terminal backend: keeps the cells it last presented and sends a terminal only the
// difference, built by the screen encoder into one buffer and written whole; reads the
// terminal's bytes itself and hands them, with the time, to the input state machine; and
// gives the terminal back on close, on a signal and while stopped.
#include "platform/posix/terminal_backend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <langinfo.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/posix/signal_end.h"
#include "platform/posix/terminal_signals.h"
#include "platform/posix/terminal_suspend.h"
#include "platform/posix/terminfo.h"
#include "vt/colours.h"
#include "vt/cp437.h"
#include "vt/key_table.h"
#include "vt/mouse_mode.h"
#include "vt/screen_encoder.h"
#include "vt/size_notice.h"
#include "vt/terminal_caps.h"
#include "vt/terminal_input.h"

namespace platform {

// The terminal's own code is the pure layer's; this file adds the system around it.
using vt::Cap;
using vt::ColourMode;
using vt::EncoderSetup;
using vt::TerminalCaps;
using vt::TerminalInput;
using vt::TerminalState;
namespace keys = vt::keys;
namespace {

constexpr int watchedCount = 4; // the terminal and the three notices

using Clock = std::chrono::steady_clock;

TerminalInput::Millis nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

bool startsWith(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// What the session switches on, each next to what switches it off, in the order they are
// given back: close, the signal handlers and a stop all write every `off`, and a resume
// every `on` again (the cursor shape excepted: it goes with the cursor when it shows).
struct Switches {
  struct Pair {
    std::string on, off; // an empty `on`: nothing to send
  };
  Pair attributes;      // whatever the last cell left; sgr0
  Pair cursor;          // civis; cnorm
  Pair keypad;          // left off: keys are decoded from the bytes; rmkx all the same
  Pair alternateScreen; // smcup; rmcup
  Pair meta;            // xterm's "meta sends escape" (DECSET 1036) saved and set; restored
  Pair cursorShape;     // the PC's blinking underline, sent whenever the cursor shows; and
                        // the user's shape back, once the underline was sent
  Pair clearOnExit;     // without an alternate screen the screen is cleared on the way out
  Pair mouse;           // button reports in the SGR form; off first, so none follows the end
  Pair window;          // one row more asked of an 80 x 24 window; the row given back at the end
  bool shapeChanged = false; // the underline was sent since the user's shape was last given back
  bool windowGrown = false;  // the window took the row: it goes back on the way out

  std::string allOn() const {
    return attributes.on + alternateScreen.on + meta.on + keypad.on + cursor.on + mouse.on;
  }
  // A stop leaves the window its row (`window` false): the shell has it meanwhile, and
  // the editor finds it there again.
  std::string allOff(bool window = true) const {
    return mouse.off + attributes.off + cursor.off + keypad.off + alternateScreen.off + meta.off +
           (shapeChanged ? cursorShape.off : std::string()) + clearOnExit.off +
           (window && windowGrown ? this->window.off : std::string());
  }
};

// The terminals known to take DECSCUSR, whatever their terminfo entry says (kitty's has
// no Ss): xterm and those that call themselves xterm (VTE, Konsole, kitty), alacritty,
// foot, tmux.
bool takesDecscusr(const char* term) {
  for (const char* known : {"xterm", "kitty", "alacritty", "foot", "tmux", "vte", "gnome", "konsole"})
    if (startsWith(term, known)) return true;
  return false;
}

// The shape the user had, given back. DECSCUSR 0 is the shape the user configured in all of
// them but xterm itself, which takes 0 for a blinking block: there (XTERM_VERSION is
// xterm's own mark) the steady block of its defaults, as its terminfo's Se.
std::string userCursorShape(const char* term, const TerminalCaps& caps) {
  if (startsWith(term, "xterm") && std::getenv("XTERM_VERSION"))
    return caps.has(Cap::Se) ? caps[Cap::Se] : std::string("\x1b[2 q");
  return "\x1b[0 q";
}

// GNU screen holds a lone Esc back while the mouse is on, until the next key comes with it
// (as Alt and that key): inside it the mouse waits to be asked for. STY is screen's own
// mark; TERM=screen outside tmux, which borrows the name, is screen's too.
bool insideGnuScreen(const char* term) {
  const char* sty = std::getenv("STY");
  if (sty && *sty) return true;
  const char* tmux = std::getenv("TMUX");
  return startsWith(term, "screen") && !(tmux && *tmux);
}

// What tmux says its client's terminal shows: "#{client_termfeatures}", asked of the tmux
// that $TMUX names. Empty where there is no client (a detached session) or no answer, and
// where none comes within tmuxAnswerMs: a server that does not answer must not keep the
// editor from starting.
constexpr int tmuxAnswerMs = 1000;

std::string tmuxClientFeatures() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char name[] = "tmux", verb[] = "display-message", print[] = "-p",
       format[] = "#{client_termfeatures}";
  char* argv[] = {name, verb, print, format, nullptr};
  pid_t child = -1;
  const bool started = posix_spawnp(&child, "tmux", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  bool answered = started;
  const TerminalInput::Millis deadline = nowMs() + tmuxAnswerMs;
  while (answered && out.size() < 4096) {
    const TerminalInput::Millis now = nowMs();
    pollfd ready{fds[0], POLLIN, 0};
    const int waited = now >= deadline ? 0 : poll(&ready, 1, int(deadline - now));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) {
      answered = false; // no answer in time: the child goes, and the inner TERM decides
      kill(child, SIGKILL);
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, std::size_t(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (started)
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

// Inside tmux the colours are tmux's to show, whatever the inner TERM (tmux's default is
// "screen", eight colours): where its client's terminal has 256 colours or 24-bit colour,
// tmux takes them, sent in the forms it reads whatever TERM says.
void withTmuxColours(TerminalCaps& caps) {
  const char* tmux = std::getenv("TMUX");
  if (!tmux || !*tmux || (caps.colours >= 256 && caps.directColour)) return;
  const vt::TmuxColours shown = vt::tmuxColours(tmuxClientFeatures());
  if (shown.direct) caps.directColour = true;
  if ((shown.colours256 || shown.direct) && caps.colours < 256) {
    caps.colours = 256;
    caps.pairs = std::max(caps.pairs, 65536);
    caps[Cap::setaf] = "\x1b[38;5;%p1%dm";
    caps[Cap::setab] = "\x1b[48;5;%p1%dm";
  }
}

// The terminals that may take a window-size request (CSI 8 ; rows ; columns t): xterm with
// its window operations allowed, VTE, Konsole; not kitty, which ignores it. Inside tmux or
// screen the request would be theirs, and they ignore it.
bool mayResizeWindow(const char* term) {
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  if ((tmux && *tmux) || (sty && *sty) || startsWith(term, "xterm-kitty")) return false;
  for (const char* known : {"xterm", "vte", "gnome", "konsole"})
    if (startsWith(term, known)) return true;
  return false;
}

// The switches for this terminal: xterm's meta mode, so that Alt arrives as Esc and a
// key; the cursor shape where the terminal can set it and set it back; the mouse where the
// terminal reports it and the user has not turned it off.
Switches switchesFor(const char* term, const TerminalCaps& caps, bool mouse) {
  Switches s;
  if (mouse && vt::terminalReportsMouse(term, caps))
    s.mouse = {std::string(vt::mouseOn), std::string(vt::mouseOff)};
  s.attributes.off = caps[Cap::sgr0];
  s.cursor = {caps[Cap::civis], caps[Cap::cnorm]};
  s.keypad.off = caps[Cap::rmkx];
  s.alternateScreen = {caps[Cap::smcup], caps[Cap::rmcup]};
  if (startsWith(term, "xterm")) s.meta = {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"};
  if (takesDecscusr(term))
    s.cursorShape = {"\x1b[3 q", userCursorShape(term, caps)};
  else if (caps.has(Cap::Ss) && caps.has(Cap::Se))
    s.cursorShape = {caps.format(Cap::Ss, 3), caps[Cap::Se]};
  if (!caps.has(Cap::smcup) || !caps.has(Cap::rmcup)) s.clearOnExit.off = caps[Cap::clear];
  return s;
}

// The whole of `bytes`, however the kernel takes it: a short write, EINTR or a full
// non-blocking terminal only delay it.
void writeAll(const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n > 0) {
      p += n;
      left -= std::size_t(n);
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (!(n < 0 && errno == EINTR)) {
      return; // the terminal is gone; the next read says so
    }
  }
}

termios rawModes(termios modes) {
  modes.c_iflag &= tcflag_t(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
  modes.c_oflag &= tcflag_t(~OPOST); // a line feed moves straight down
  modes.c_lflag &= tcflag_t(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  modes.c_cflag &= tcflag_t(~(CSIZE | PARENB));
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

} // namespace

struct TerminalBackend::Impl {
  bool isOpen = false;
  bool utf8 = true;
  vt::ColourChoice colourChoice = vt::ColourChoice::pc;
  bool linuxConsole = false;
  bool mouseWanted = true; // --no-mouse and VANTOR_MOUSE=0 turn it off
  bool mouseAsked = false; // --mouse: on inside GNU screen too
  vt::ClickMemory clicks;
  TerminalCaps caps;
  EncoderSetup setup;
  TerminalState shownState;
  Switches switches;
  termios userModes{}, sessionModes{};
  TerminalInput input{vt::defaultEscapeDelayMs, true};
  std::string frame; // the update being built; written whole
  static constexpr int noWaitSetYet = -2;
  int waitSet = noWaitSetYet; // epoll: the terminal and the three notices; -1: poll() instead
  void (*hangUpSave)() = nullptr;
  std::string (*unsavedName)() = nullptr; // where unsaved changes would be kept; "" for none
  std::string (*keepUnsaved)() = nullptr; // keeps them there: the name written, "" if not

  // The last cells presented: what the terminal shows while shownValid, what a resize or
  // a resume repaints.
  screen::TextScreen cells{};
  screen::Cursor cursor{};
  bool haveCells = false;
  bool shownValid = false;
  int cursorVisibility = -1; // -1: not known
  bool cursorShapeSent = false;
  bool tooSmall = false;

  bool start(std::string& error);
  bool switchOn(const char* term, std::string& error);
  void switchOff();
  ColourMode colourMode(const char* term) const;
  void measure();
  void draw(const screen::TextScreen& next);
  void drawNotice();
  void setCursorVisibility(int visibility);
  void noteShapeChanged(bool changed);
  bool shapeDue() const;
  void sendShapeIfDue();
  void send();
  void ring();
  void forgetTerminal();
  void handleResize();
  void handleResume();
  bool fillQueue(int timeoutMs);
  void openWaitSet();
  static int watchedFd(int i);
  int waitForEvents(int wait, bool& bytes, bool& resized, bool& resumed, bool& hungUp);
  void readInput();
  void takeUserShape(int shape);
  [[noreturn]] void endByHangUp(int sig);
  void quitSmall();
  bool admit(screen::KeyPress& key);
};

bool TerminalBackend::Impl::start(std::string& error) {
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "needs a terminal (standard input and output must be a terminal)";
    return false;
  }
  if (!term || !*term) {
    error = "needs a terminal (TERM is not set)";
    return false;
  }
  // The character set alone: it decides between UTF-8 and the line-drawing set. The
  // editor's texts are its own, in English, and the other categories would cost some forty
  // system calls before the first frame (and put a system error in another language into
  // an English sentence).
  std::setlocale(LC_CTYPE, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  input = TerminalInput(vt::escapeDelayFrom(std::getenv("ESCDELAY")), utf8);
  input.setAdmit([this](screen::KeyPress& key) { return admit(key); });
  linuxConsole = startsWith(term, "linux");
  if (!vt::mouseAllowedBy(std::getenv("VANTOR_MOUSE"))) mouseWanted = false;
  if (insideGnuScreen(term) && !mouseAsked) mouseWanted = false;
  if (!switchOn(term, error)) return false;
  measure();
  // 80 x 24, the window most terminals open: one row more is asked for with the first
  // frame. Where it is taken the resize says so, and the row goes back at the end;
  // elsewhere the notice says what to do.
  if (setup.rows == screen::screenHeight - 1 && setup.cols >= screen::screenWidth &&
      mayResizeWindow(term)) {
    const std::string columns = std::to_string(setup.cols);
    switches.window = {"\x1b[8;" + std::to_string(screen::screenHeight) + ";" + columns + "t",
                       "\x1b[8;" + std::to_string(setup.rows) + ";" + columns + "t"};
    frame += switches.window.on;
  }
  return true;
}

// NO_COLOR: monochrome, so that no colour sequence is ever sent. COLORTERM is passed on
// into GNU screen, which shows no 24-bit colour: there it counts for nothing.
ColourMode TerminalBackend::Impl::colourMode(const char* term) const {
  const bool hasColours = caps.colours > 0 && caps.has(Cap::setaf) && caps.has(Cap::setab);
  const ColourMode theme =
      vt::chooseColourMode(hasColours, caps.colours, caps.pairs, std::getenv("NO_COLOR"));
  const bool direct = caps.directColour || (!startsWith(term, "screen") &&
                                            vt::colorTermIsDirect(std::getenv("COLORTERM")));
  return vt::withColourChoice(theme, caps.colours, direct, colourChoice);
}

// Switches the session on, step by step; switchOff gives back each step in turn. Nothing
// is changed before the signal handlers hold the modes to put back.
bool TerminalBackend::Impl::switchOn(const char* term, std::string& error) {
  armTerminalRestore(STDIN_FILENO, STDOUT_FILENO); // the terminal modes, saved
  // Nothing reaches a terminal the editor refuses: setupterm only reads.
  if (!loadTerminalCaps(term, STDOUT_FILENO, caps, error) ||
      tcgetattr(STDIN_FILENO, &userModes) != 0) {
    disarmTerminalRestore();
    if (error.empty()) error = "needs a terminal (its modes cannot be read)";
    return false;
  }
  if (colourChoice != vt::ColourChoice::terminal) withTmuxColours(caps);
  vt::setHighContrast(colourChoice == vt::ColourChoice::contrast);
  setup = makeEncoderSetup(caps, colourMode(term), utf8);
  switches = switchesFor(term, caps, mouseWanted);
  setTerminalRestoreText(switches.allOff());
  if (hangUpSave) deferHangUp(true);
  sessionModes = rawModes(userModes); // raw mode, no echo, no newline translation
  tcsetattr(STDIN_FILENO, TCSADRAIN, &sessionModes);
  frame = switches.allOn(); // sent with the first frame, in the same write
  cursorVisibility = 0;     // civis goes with allOn
  // The user's cursor shape, asked with the first frame and answered among the first
  // keys' bytes: nothing waits for it. Without an answer DECSCUSR 0 gives it back. Asked
  // before the alternate screen, which kitty enters with a cursor of its own.
  if (takesDecscusr(term)) {
    frame.insert(0, vt::cursorShapeQuery);
    input.lookForShapeReply();
  }
  armSuspend(STDIN_FILENO, STDOUT_FILENO, userModes, sessionModes, switches.allOff(false),
             switches.allOn());
  return true;
}

void TerminalBackend::Impl::switchOff() {
  disarmSuspend();
  writeAll(switches.allOff()); // attributes, cursor, keypad, the alternate screen, meta...
  tcsetattr(STDIN_FILENO, TCSADRAIN, &userModes);
  disarmTerminalRestore(); // the terminal modes no longer need keeping
}

void TerminalBackend::Impl::measure() {
  struct winsize size {};
  int rows = 0, cols = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    cols = size.ws_col;
  } else {
    // As large as a terminal can report, and no larger (atoi's overflow is undefined).
    auto fromEnvironment = [](const char* name, int otherwise) {
      const char* text = std::getenv(name);
      const long n = text ? std::strtol(text, nullptr, 10) : 0;
      return n > 0 ? int(std::min(n, 65535L)) : otherwise;
    };
    rows = fromEnvironment("LINES", screen::screenHeight);
    cols = fromEnvironment("COLUMNS", screen::screenWidth);
  }
  placeCells(setup, rows, cols);
  tooSmall = rows < screen::screenHeight || cols < screen::screenWidth;
}

// The frame as one write. A stop waits until it is out.
void TerminalBackend::Impl::send() {
  if (frame.empty()) return;
  holdSuspend();
  writeAll(frame);
  releaseSuspend();
  frame.clear();
}

// The terminal's bell, on its own or after what is waiting to be sent.
void TerminalBackend::Impl::ring() {
  frame += caps.has(Cap::bel) ? caps[Cap::bel] : std::string("\a");
  send();
}

// After a resize or a resume the terminal may show anything, in any pen.
void TerminalBackend::Impl::forgetTerminal() {
  shownState = TerminalState{};
  shownValid = false;
  cursorVisibility = -1;
  cursorShapeSent = false; // a stop gave the user's shape back
}

void TerminalBackend::Impl::setCursorVisibility(int visibility) {
  if (visibility == cursorVisibility) return;
  cursorVisibility = visibility;
  if (!visibility) {
    frame += switches.cursor.on;
    return;
  }
  frame += switches.cursor.off;
}

// The underline once the editor waits for what is typed, not before: the cursor the
// program shows just before it ends (and any shown but never typed at) changes no shape
// that would then have to be given back. cnorm may set the cursor's blinking as well
// (xterm's is "\E[?12l\E[?25h"): the shape comes after it, so that it stays.
bool TerminalBackend::Impl::shapeDue() const {
  return cursorVisibility == 1 && !cursorShapeSent && !switches.cursorShape.on.empty();
}

void TerminalBackend::Impl::sendShapeIfDue() {
  if (!shapeDue()) {
    send(); // a frame held for the shape that a beep, say, made unneeded
    return;
  }
  cursorShapeSent = true;
  frame += switches.cursorShape.on;
  noteShapeChanged(true);
  send();
}

// The user's shape is given back, on the way out and at a stop, only once the editor has
// changed it: someone's own shape, set by their shell say, stays as it was otherwise.
void TerminalBackend::Impl::noteShapeChanged(bool changed) {
  if (switches.shapeChanged == changed) return;
  switches.shapeChanged = changed;
  setTerminalRestoreText(switches.allOff());
  setSuspendOffText(switches.allOff(false));
}

void TerminalBackend::Impl::drawNotice() {
  setCursorVisibility(0);
  encodeClear(setup, shownState, frame);
  const std::string keptIn = unsavedName ? unsavedName() : std::string();
  const std::vector<std::string> lines = vt::sizeNoticeLines(
      setup.cols, setup.rows, utf8, unsavedName ? vt::sizeNoticeQuitLine(keptIn) : std::string());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    encodeMove(setup, shownState, int(i), 0, frame);
    frame += lines[i];
    shownState.col = -1; // wherever the text left it
  }
  send();
  shownValid = false;
}

// Only what changed since the last present, in one write: a key press costs a few bytes
// rather than a screen.
void TerminalBackend::Impl::draw(const screen::TextScreen& next) {
  if (tooSmall) {
    cells = next;
    drawNotice();
    return;
  }
  if (!cursor.visible) setCursorVisibility(0);
  if (!shownValid) {
    encodeClear(setup, shownState, frame);
    encodeCells(setup, nullptr, next, shownState, frame);
  } else {
    encodeCells(setup, &cells, next, shownState, frame);
  }
  cells = next;
  shownValid = true;
  // A hidden cursor is left where the last cell put it, which saves a move per update.
  if (cursor.visible) {
    const int x = std::clamp(cursor.x, 1, screen::screenWidth) - 1;
    const int y = std::clamp(cursor.y, 1, screen::screenHeight) - 1;
    encodeMove(setup, shownState, setup.top + y, setup.left + x, frame);
    setCursorVisibility(1);
  }
  // A frame that shows the cursor for typing waits for the wait that follows it, which
  // adds the underline: one write, and none for a cursor only shown on the way out.
  if (!shapeDue()) send();
}

void TerminalBackend::Impl::handleResize() {
  measure();
  // The row asked for came: it is given back at the end, unless the user has sized the
  // window since, which is then theirs.
  const bool grown = !switches.window.on.empty() && setup.rows == screen::screenHeight &&
                     setup.cols >= screen::screenWidth;
  if (grown != switches.windowGrown) {
    switches.windowGrown = grown;
    if (!grown) switches.window.on.clear(); // asked once only
    setTerminalRestoreText(switches.allOff());
  }
  forgetTerminal(); // the terminal has moved things about: paint everything again
  if (haveCells) {
    draw(screen::TextScreen(cells));
  } else {
    encodeClear(setup, shownState, frame);
    send();
  }
}

// Back from a stop: the terminal is ours again (the handler has switched it on), but it
// shows whatever the shell left.
void TerminalBackend::Impl::handleResume() {
  measure();
  forgetTerminal();
  cursorVisibility = 0;    // civis went with the switches the handler sent
  noteShapeChanged(false); // and the user's shape, where the editor had changed it
  if (haveCells) draw(screen::TextScreen(cells));
}

// While the notice hides the screen a key would act unseen (save, quit, type into a
// field): it is refused with a beep instead.
bool TerminalBackend::Impl::admit(screen::KeyPress& key) {
  if (screen::isMouse(key)) {
    // No screen acts on a button let go; a click on the notice has nothing to act on; a
    // report the session never asked for (--no-mouse) is not the user's.
    if (key.mouse.release || tooSmall || switches.mouse.on.empty()) return false;
    key.mouse = vt::onCells(setup, key.mouse);
    vt::markDoubleClick(clicks, key.mouse, nowMs());
    return true;
  }
  if (tooSmall) {
    const bool quits = key.ch == 'q' || key.ch == 'Q' || (key.ch == 0 && key.scan == screen::scan::altX);
    if (quits && unsavedName) quitSmall();
    ring();
    return false;
  }
  if (linuxConsole && key.ch == 0) {
    char query = TIOCL_GETSHIFTSTATE;
    if (ioctl(STDIN_FILENO, TIOCLINUX, &query) == 0)
      key = keys::withConsoleShiftState(key, static_cast<unsigned char>(query));
  }
  return true;
}

void TerminalBackend::Impl::readInput() {
  char buffer[512];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) endByHangUp(SIGHUP); // the terminal is gone: as a hang-up
  if (input.feed(std::string_view(buffer, std::size_t(n)), nowMs()) > 0) ring();
  if (int shape = -1; input.takeShapeReply(shape)) takeUserShape(shape);
}

// The shape the terminal said the user has is the one given back, wherever it goes back.
void TerminalBackend::Impl::takeUserShape(int shape) {
  if (shape < 0 || switches.cursorShape.on.empty()) return;
  switches.cursorShape.off = "\x1b[" + std::to_string(shape) + " q";
  setTerminalRestoreText(switches.allOff());
  setSuspendOffText(switches.allOff(false));
}

// Waits until a key is queued or timeoutMs has passed (never, when negative). A partial
// escape sequence waits at most the escape delay for the rest of its bytes. The clock is
// read only where a wait is timed: a key waited for without end needs none before its
// bytes come.
bool TerminalBackend::Impl::fillQueue(int timeoutMs) {
  const bool timed = timeoutMs >= 0;
  const TerminalInput::Millis start = timed ? nowMs() : 0;
  if (waitSet == noWaitSetYet) openWaitSet();
  for (;;) {
    if (input.hasKey()) return true;
    sendShapeIfDue(); // and the frame held for it, a resize's repaint too
    int wait = -1;
    if (timed || input.waitingForMore()) {
      const TerminalInput::Millis now = nowMs();
      if (timed) wait = int(std::max<TerminalInput::Millis>(0, timeoutMs - (now - start)));
      if (const int limit = input.waitLimitMs(now); limit >= 0)
        wait = wait < 0 ? limit : std::min(wait, limit);
    }
    bool bytes = false, resized = false, resumed = false, hungUp = false;
    const int ready = waitForEvents(wait, bytes, resized, resumed, hungUp);
    if (hungUp)
      if (const int sig = takeHangUpNotice()) endByHangUp(sig);
    if (resumed && takeResumeNotice()) handleResume();
    if (resized && takeResizeNotice()) handleResize();
    if (bytes) {
      readInput();
      continue;
    }
    if (ready != 0) continue;
    const TerminalInput::Millis now = nowMs();
    if (!input.decideIfDue(now) && timed && now - start >= timeoutMs) return input.hasKey();
  }
}

// One epoll set for the terminal and the two notices, made once: a wait then costs the
// kernel no look at each descriptor, which poll() pays on every key. Without one (no
// descriptor left, say) the wait is poll()'s.
void TerminalBackend::Impl::openWaitSet() {
  waitSet = epoll_create1(EPOLL_CLOEXEC);
  for (int i = 0; i < watchedCount && waitSet >= 0; ++i) {
    const int fd = watchedFd(i);
    if (fd < 0) continue;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = uint32_t(i);
    if (epoll_ctl(waitSet, EPOLL_CTL_ADD, fd, &e) != 0) {
      ::close(waitSet);
      waitSet = -1;
    }
  }
}

// The terminal, the resize notice, the resume notice, the hang-up notice: what a wait
// watches, in that order.
int TerminalBackend::Impl::watchedFd(int i) {
  switch (i) {
  case 0: return STDIN_FILENO;
  case 1: return resizeNoticeFd();
  case 2: return resumeNoticeFd();
  default: return hangUpNoticeFd();
  }
}

// Waits up to `wait` ms (-1: without end) and says which were ready; returns as poll().
int TerminalBackend::Impl::waitForEvents(int wait, bool& bytes, bool& resized, bool& resumed,
                                         bool& hungUp) {
  bool ready[watchedCount] = {false, false, false, false};
  int count = 0;
  if (waitSet >= 0) {
    epoll_event events[watchedCount];
    count = epoll_wait(waitSet, events, watchedCount, wait);
    for (int i = 0; i < count; ++i) ready[events[i].data.u32] = true;
  } else {
    pollfd fds[watchedCount] = {{watchedFd(0), POLLIN, 0},
                                {watchedFd(1), POLLIN, 0},
                                {watchedFd(2), POLLIN, 0},
                                {watchedFd(3), POLLIN, 0}};
    count = poll(fds, watchedCount, wait); // a negative descriptor is left out
    for (int i = 0; i < watchedCount && count > 0; ++i) ready[i] = fds[i].revents != 0;
  }
  bytes = ready[0];
  resized = ready[1];
  resumed = ready[2];
  hungUp = ready[3];
  return count;
}

// The unsaved changes kept (by the editor's own code, here in the wait), the terminal
// given back as far as it still can be, and the end the signal would have made.
void TerminalBackend::Impl::endByHangUp(int sig) {
  static bool ending = false; // a save that waits for keys must not come back here
  if (!ending) {
    ending = true;
    if (hangUpSave) hangUpSave();
  }
  removeUnfinishedSave();
  switchOff();
  endBySignal(sig);
  _exit(128 + sig);
}

// Q or Alt-X under the size notice: the program ends here, the editor's screens unseen,
// with the unsaved changes kept beside the roster as a hang-up keeps them, and said where.
// Where they cannot be kept it stays, and beeps.
void TerminalBackend::Impl::quitSmall() {
  std::string kept;
  if (!unsavedName().empty()) {
    kept = keepUnsaved ? keepUnsaved() : std::string();
    if (kept.empty()) return;
  }
  removeUnfinishedSave();
  switchOff();
  isOpen = false;
  if (!kept.empty()) std::fprintf(stderr, "vantor: unsaved changes kept in %s\n", kept.c_str());
  std::exit(0);
}

TerminalBackend::TerminalBackend(std::string_view colours) : impl_(std::make_unique<Impl>()) {
  const char* fromEnvironment = std::getenv("VANTOR_COLOURS");
  if (colours.empty() && fromEnvironment) colours = fromEnvironment;
  if (!vt::parseColourChoice(colours, impl_->colourChoice)) impl_->colourChoice = vt::ColourChoice::pc;
}

TerminalBackend::~TerminalBackend() { close(); }

bool TerminalBackend::open(std::string& error) {
  if (impl_->isOpen) return true;
  impl_->isOpen = impl_->start(error);
  return impl_->isOpen;
}

void TerminalBackend::close() {
  Impl& t = *impl_;
  if (!t.isOpen) return;
  t.send(); // the last frame, held for an underline that no typing will need now
  t.switchOff();
  if (t.waitSet >= 0) ::close(t.waitSet);
  t.waitSet = Impl::noWaitSetYet;
  t.isOpen = false;
}

void TerminalBackend::present(const screen::TextScreen& cells, const screen::Cursor& cursor) {
  Impl& t = *impl_;
  if (!t.isOpen) return;
  t.cursor = cursor;
  t.haveCells = true;
  t.draw(cells);
}

screen::KeyPress TerminalBackend::waitKey() {
  Impl& t = *impl_;
  if (!t.isOpen) return screen::charKey(27);
  t.fillQueue(-1);
  return t.input.takeKey();
}

bool TerminalBackend::keyReady(int timeoutMs) {
  Impl& t = *impl_;
  if (!t.isOpen) return true;
  return t.fillQueue(std::max(0, timeoutMs));
}

void TerminalBackend::refuseMouse() { impl_->mouseWanted = false; }

void TerminalBackend::askForMouse() { impl_->mouseAsked = true; }

void TerminalBackend::setUnsavedWork(std::string (*name)(), std::string (*keep)()) {
  impl_->unsavedName = name;
  impl_->keepUnsaved = keep;
}

bool TerminalBackend::takeWaitingMouse(screen::MouseReport& report) {
  return impl_->isOpen && impl_->input.takeMouse(report);
}

void TerminalBackend::beep() {
  if (impl_->isOpen) impl_->ring();
}

void TerminalBackend::setHangUpSave(void (*save)()) { impl_->hangUpSave = save; }

bool TerminalBackend::monochrome() const { return impl_->setup.mode == ColourMode::monochrome; }

std::string TerminalBackend::screenText(std::string_view systemText) const {
  return vt::cp437FromLocale(systemText);
}

} // namespace platform
