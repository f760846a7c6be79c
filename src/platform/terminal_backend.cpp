// The ncursesw backend: copies the 80 x 25 cells to the middle of the terminal, reads
// the terminal's bytes itself and hands them, with the time, to the input state machine,
// and gives the terminal back on close or on a signal. The only file that calls curses.
#include "platform/terminal_backend.h"

// curses names its screen type "struct screen", which would clash with namespace screen.
#define screen curses_screen
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#undef screen

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <langinfo.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/colours.h"
#include "platform/cp437.h"
#include "platform/key_table.h"
#include "platform/size_notice.h"
#include "platform/terminal_input.h"
#include "platform/terminal_signals.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

TerminalInput::Millis nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

// A terminfo string without its padding marks ("$<5>"), which only tputs understands.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool startsWith(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// What the session switches on, each next to what switches it off, in the order they are
// given back. Curses does both sides of the first four (newterm or a curses call on the
// way in, endwin on the way out); the last three are ours on both sides and are written
// after endwin. The signal handlers cannot call curses, so they write every `off`.
struct Switches {
  struct Pair {
    std::string on, off; // an empty `on`: nothing to send, or curses sends it
  };
  Pair attributes;      // whatever the last cell left; sgr0
  Pair cursor;          // civis through curs_set; cnorm
  Pair keypad;          // left off: keys are decoded from the bytes; rmkx all the same
  Pair alternateScreen; // smcup from newterm; rmcup
  Pair meta;            // xterm's "meta sends escape" (DECSET 1036) saved and set; restored
  Pair cursorShape;     // the PC's blinking underline, sent when a cursor first shows; Se
  Pair clearOnExit;     // without an alternate screen the screen is cleared on the way out

  std::string oursOff() const { return meta.off + cursorShape.off + clearOnExit.off; }
  std::string allOff() const {
    return attributes.off + cursor.off + keypad.off + alternateScreen.off + oursOff();
  }
};

// The switches for this terminal, read from terminfo: xterm's meta mode, so that Alt
// arrives as Esc and a key; the cursor shape where the terminal can set it and set it back.
Switches switchesFor(const char* term) {
  Switches s;
  s.attributes.off = capability("sgr0");
  s.cursor.off = capability("cnorm");
  s.keypad.off = capability("rmkx");
  s.alternateScreen.off = capability("rmcup");
  if (startsWith(term, "xterm")) s.meta = {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"};
  const std::string setShape = capability("Ss"), resetShape = capability("Se");
  if (!setShape.empty() && !resetShape.empty())
    s.cursorShape = {tiparm(setShape.c_str(), 3), resetShape};
  if (s.alternateScreen.off.empty()) s.clearOnExit.off = capability("clear");
  return s;
}

void writeOut(const std::string& bytes) {
  if (!bytes.empty()) (void)!write(STDOUT_FILENO, bytes.data(), bytes.size());
}

} // namespace

struct TerminalBackend::Impl {
  bool isOpen = false;
  SCREEN* terminal = nullptr;
  ColourMode mode = ColourMode::monochrome;
  bool utf8 = true;
  bool linuxConsole = false;
  Switches switches;
  bool cursorShapeSent = false;
  TerminalInput input{defaultEscapeDelayMs, true};

  // The last cells presented: what the curses screen holds while shownValid, what a
  // resize repaints.
  screen::TextScreen cells{};
  screen::Cursor cursor{};
  bool haveCells = false;
  bool shownValid = false;
  int cursorVisibility = -1;
  bool tooSmall = false;
  int top = 0, left = 0;

  bool start(std::string& error);
  bool switchOn(const char* term, std::string& error);
  void switchOff();
  void setUpColours();
  void measure();
  void draw(const screen::TextScreen& next);
  void drawRow(int row);
  void drawNotice();
  void setCursorVisibility(int visibility);
  void handleResize();
  bool fillQueue(int timeoutMs);
  void readInput();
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
  std::setlocale(LC_ALL, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  input = TerminalInput(escapeDelayFrom(std::getenv("ESCDELAY")), utf8);
  input.setAdmit([this](screen::KeyPress& key) { return admit(key); });
  linuxConsole = startsWith(term, "linux");
  if (!switchOn(term, error)) return false;
  measure();
  erase(); // the first present paints everything, after clearing the terminal
  return true;
}

void TerminalBackend::Impl::setUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  mode = ColourMode::monochrome;
  // NO_COLOR: not even start_color, so that no colour sequence is ever sent.
  if ((noColour && *noColour) || !has_colors()) return;
  start_color();
  mode = chooseColourMode(true, COLORS, COLOR_PAIRS, noColour);
  if (mode == ColourMode::monochrome) return;
  if (mode == ColourMode::eight) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  // With sixteen colours no cell uses pair 0, so it may be the terminal's own colours:
  // curses puts pair 0 back after every update, and that then costs one sgr0 rather than
  // sgr0, op and two colour settings. The surround keeps light grey on black.
  if (mode == ColourMode::sixteen && assume_default_colors(-1, -1) == OK)
    bkgdset(COLOR_PAIR(cellLook(0x07, mode).pair));
  const int first = firstPair(mode);
  for (int pair = first; pair < first + pairCount(mode); ++pair) {
    const PairColours c = pairColours(pair, mode);
    if (pair != 0) init_pair(short(pair), short(c.fg), short(c.bg));
  }
}

// Switches the session on, step by step; switchOff gives back each step in turn. Nothing
// is changed before the signal handlers hold the modes to put back.
bool TerminalBackend::Impl::switchOn(const char* term, std::string& error) {
  armTerminalRestore(STDIN_FILENO, STDOUT_FILENO); // the terminal modes, saved
  terminal = newterm(term, stdout, stdin);         // the alternate screen
  if (terminal == nullptr || capability("cup").empty()) {
    error = std::string("needs a terminal (TERM \"") + term + "\" is not one this system knows)";
    if (terminal) {
      // A known entry that cannot place the cursor (dumb, a printing terminal) is named
      // for what it lacks. The terminal's modes go back without endwin, which would
      // send it a carriage return: nothing reaches a terminal the editor refuses.
      reset_shell_mode();
      delscreen(terminal);
      terminal = nullptr;
      error = std::string("TERM=") + term + " cannot position the cursor";
    }
    disarmTerminalRestore();
    return false;
  }
  set_term(terminal);
  raw(); // raw mode, no echo, no newline translation: endwin puts the modes back
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE); // keys are decoded from the bytes, by our own table
  typeahead(-1);         // always finish painting before waiting for a key
  setUpColours();
  switches = switchesFor(term);
  writeOut(switches.meta.on);
  setTerminalRestoreText(switches.allOff());
  setCursorVisibility(0);
  return true;
}

void TerminalBackend::Impl::switchOff() {
  curs_set(1);                  // the cursor
  endwin();                     // the modes, keypad, attributes, the alternate screen
  writeOut(switches.oursOff()); // meta mode, the cursor shape, the screen cleared
  delscreen(terminal);
  terminal = nullptr;
  disarmTerminalRestore(); // the terminal modes no longer need keeping
}

void TerminalBackend::Impl::measure() {
  tooSmall = LINES < screen::screenHeight || COLS < screen::screenWidth;
  top = tooSmall ? 0 : (LINES - screen::screenHeight) / 2;
  left = tooSmall ? 0 : (COLS - screen::screenWidth) / 2;
}

void TerminalBackend::Impl::setCursorVisibility(int visibility) {
  if (visibility == cursorVisibility) return;
  curs_set(visibility); // fails on terminals without the capability; nothing to do then
  cursorVisibility = visibility;
  if (visibility && !cursorShapeSent && !switches.cursorShape.on.empty()) {
    // Straight to the terminal, as close's reset is: putp would leave it in stdio's
    // buffer until exit, after that reset. curs_set has flushed curses' own output, so
    // the shape lands in its place among curses' bytes.
    fflush(stdout);
    writeOut(switches.cursorShape.on);
    cursorShapeSent = true;
  }
}

void TerminalBackend::Impl::drawRow(int row) {
  std::array<cchar_t, screen::screenWidth> line{};
  for (int x = 0; x < screen::screenWidth; ++x) {
    const screen::Cell cell = cells[std::size_t(row * screen::screenWidth + x)];
    const CellLook look = cellLook(cell.attr, mode);
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.dim) attrs |= A_DIM;
    if (look.reverse) attrs |= A_REVERSE;
    if (look.underline) attrs |= A_UNDERLINE;
    if (look.blink) attrs |= A_BLINK;
    wchar_t text[2] = {0, 0};
    if (utf8) {
      text[0] = wchar_t(cp437ToUnicode(cell.ch));
    } else if (const char letter = cp437AcsLetter(cell.ch)) {
      const chtype acs = NCURSES_ACS(letter);
      text[0] = wchar_t(acs & A_CHARTEXT);
      attrs |= acs & A_ATTRIBUTES;
    } else {
      text[0] = wchar_t(cp437Ascii(cell.ch));
    }
    setcchar(&line[std::size_t(x)], text, attrs, short(look.pair), nullptr);
  }
  mvadd_wchnstr(top + row, left, line.data(), screen::screenWidth);
}

void TerminalBackend::Impl::drawNotice() {
  erase();
  setCursorVisibility(0);
  const std::vector<std::string> lines = sizeNoticeLines(COLS, LINES, utf8);
  for (std::size_t i = 0; i < lines.size(); ++i) mvaddstr(int(i), 0, lines[i].c_str());
  refresh();
  shownValid = false;
}

// Only rows that changed are handed to curses, and curses sends only the cells that
// changed, so a key press costs a few bytes rather than a screen.
void TerminalBackend::Impl::draw(const screen::TextScreen& next) {
  if (tooSmall) {
    cells = next;
    drawNotice();
    return;
  }
  for (int row = 0; row < screen::screenHeight; ++row) {
    const auto from = next.begin() + row * screen::screenWidth;
    const auto to = cells.begin() + row * screen::screenWidth;
    if (shownValid && std::equal(from, from + screen::screenWidth, to)) continue;
    std::copy(from, from + screen::screenWidth, to);
    drawRow(row);
  }
  shownValid = true;
  const int x = std::clamp(cursor.x, 1, screen::screenWidth) - 1;
  const int y = std::clamp(cursor.y, 1, screen::screenHeight) - 1;
  setCursorVisibility(cursor.visible ? 1 : 0);
  // A hidden cursor is left where the last cell put it, which saves a move per update.
  leaveok(stdscr, cursor.visible ? FALSE : TRUE);
  if (cursor.visible) move(top + y, left + x);
  refresh();
}

void TerminalBackend::Impl::handleResize() {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  measure();
  clearok(curscr, TRUE); // the terminal has moved things about: paint everything again
  erase();
  shownValid = false;
  if (haveCells)
    draw(screen::TextScreen(cells)); // a copy: draw copies rows into cells
  else
    refresh();
}

// While the notice hides the screen a key would act unseen (save, quit, type into a
// field): it is refused with a beep instead.
bool TerminalBackend::Impl::admit(screen::KeyPress& key) {
  if (tooSmall) {
    ::beep();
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
  if (n <= 0) {
    // The terminal is gone: end as a hang-up would, without touching the roster.
    raise(SIGHUP);
    _exit(128 + SIGHUP);
  }
  if (input.feed(std::string_view(buffer, std::size_t(n)), nowMs()) > 0) ::beep();
}

// Waits until a key is queued or timeoutMs has passed (never, when negative). A partial
// escape sequence waits at most the escape delay for the rest of its bytes.
bool TerminalBackend::Impl::fillQueue(int timeoutMs) {
  const TerminalInput::Millis start = nowMs();
  for (;;) {
    if (input.hasKey()) return true;
    const TerminalInput::Millis now = nowMs();
    int wait =
        timeoutMs < 0 ? -1 : int(std::max<TerminalInput::Millis>(0, timeoutMs - (now - start)));
    if (const int limit = input.waitLimitMs(now); limit >= 0)
      wait = wait < 0 ? limit : std::min(wait, limit);
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {resizeNoticeFd(), POLLIN, 0}};
    const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
    if (ready > 0 && fds[1].revents != 0 && takeResizeNotice()) handleResize();
    if (ready > 0 && fds[0].revents != 0) {
      readInput();
      continue;
    }
    if (ready != 0) continue;
    if (!input.decideIfDue(nowMs()) && timeoutMs >= 0 && nowMs() - start >= timeoutMs)
      return input.hasKey();
  }
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() { close(); }

bool TerminalBackend::open(std::string& error) {
  if (impl_->isOpen) return true;
  impl_->isOpen = impl_->start(error);
  return impl_->isOpen;
}

void TerminalBackend::close() {
  Impl& t = *impl_;
  if (!t.isOpen) return;
  t.switchOff();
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

void TerminalBackend::beep() {
  if (impl_->isOpen) ::beep();
}

bool TerminalBackend::monochrome() const { return impl_->mode == ColourMode::monochrome; }

std::string TerminalBackend::screenText(std::string_view systemText) const {
  return cp437FromLocale(systemText);
}

} // namespace platform
