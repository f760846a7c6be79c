// The console backend: a screen buffer of its own is the console's alternate screen, so
// the user's console comes back whole at the end. Each present writes only the rows that
// changed, each as one rectangle of cells; the PC's attribute byte is the console's own
// attribute word (without blinking, which the console lacks).
#include "platform/windows/console_backend.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/windows/key_records.h"
#include "platform/windows/text.h"
#include "vt/colours.h"
#include "vt/cp437.h"
#include "vt/mouse_mode.h"
#include "vt/size_notice.h"

namespace platform {
namespace {

// The PC's underline cursor: the bottom eighth of the cell or so.
constexpr DWORD underlineCursor = 15;
constexpr WORD noticeAttr = 0x07;
constexpr WORD blinkBit = 0x80;

// What the event handler gives back when the console goes away under the program. Set
// before the handler can see it, read by the handler's thread.
struct Restore {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  HANDLE userScreen = INVALID_HANDLE_VALUE;
  volatile LONG armed = 0;
};
Restore restore;

// The save of unsaved work when the console goes away. The console's events arrive on a
// thread of their own while the program's thread may be anywhere in the roster, so the
// handler only asks (`closing`); the program's thread, whose waits for keys watch that
// event, saves and answers (`saved`). Windows ends the process a few seconds after a close
// event whatever the handler does, so the handler waits that long at the most.
struct CloseSave {
  void (*save)() = nullptr;
  HANDLE closing = nullptr; // manual reset: set once, seen by every later wait
  HANDLE saved = nullptr;
  volatile LONG done = 0;   // the save has run (or was never wanted)
};
CloseSave closeSave;
constexpr DWORD longestCloseSaveMs = 4000;

// On the program's thread: the save at most once, then the answer to the handler.
void runCloseSave() {
  if (InterlockedExchange(&closeSave.done, 1) == 0 && closeSave.save) closeSave.save();
  if (closeSave.saved) SetEvent(closeSave.saved);
}

void giveConsoleBack() {
  if (InterlockedExchange(&restore.armed, 0) == 0) return;
  SetConsoleActiveScreenBuffer(restore.userScreen);
  SetConsoleMode(restore.input, restore.inputMode);
}

// A console that closes, a user who logs off and a system that shuts down end the
// program as a hang-up does on Linux: the half-written copy of a save goes, and the
// console is given back. Ctrl-C and Ctrl-Break are keys the editor does not use.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
  case CTRL_C_EVENT:
  case CTRL_BREAK_EVENT:
    return TRUE;
  case CTRL_CLOSE_EVENT:
  case CTRL_LOGOFF_EVENT:
  case CTRL_SHUTDOWN_EVENT:
    if (closeSave.save && closeSave.closing && closeSave.done == 0) {
      SetEvent(closeSave.closing);
      WaitForSingleObject(closeSave.saved, longestCloseSaveMs);
    }
    removeUnfinishedSave();
    giveConsoleBack();
    ExitProcess(128 + 1);
  default:
    return FALSE;
  }
}

uint64_t nowMs() { return GetTickCount64(); }

console::MouseRecord recordOf(const MOUSE_EVENT_RECORD& m) {
  console::MouseRecord r;
  r.x = m.dwMousePosition.X;
  r.y = m.dwMousePosition.Y;
  r.buttons = m.dwButtonState;
  r.controlKeys = m.dwControlKeyState;
  r.flags = m.dwEventFlags;
  return r;
}

console::KeyRecord recordOf(const KEY_EVENT_RECORD& k) {
  console::KeyRecord r;
  r.down = k.bKeyDown != 0;
  r.repeat = k.wRepeatCount;
  r.virtualKey = k.wVirtualKeyCode;
  r.scanCode = k.wVirtualScanCode;
  r.unicodeChar = char16_t(k.uChar.UnicodeChar);
  r.controlKeys = k.dwControlKeyState;
  return r;
}

// NO_COLOR: the look of a monochrome terminal, in grey, white and black.
WORD monochromeAttr(uint8_t attr) {
  const vt::CellLook look = vt::cellLook(attr, vt::ColourMode::monochrome);
  WORD fg = look.bold ? 0x0F : look.dim ? 0x08 : 0x07, bg = 0;
  if (look.reverse) { // bold in reverse: a whiter background, as white text on grey would fade
    bg = look.bold ? 0xF0 : 0x70;
    fg = 0x00;
  }
  return WORD(bg | fg | (look.underline ? COMMON_LVB_UNDERSCORE : 0));
}

CHAR_INFO charInfoOf(screen::Cell cell, bool monochrome) {
  CHAR_INFO c{};
  const char32_t glyph = cell.ch == 0 ? U' ' : vt::cp437ToUnicode(cell.ch);
  c.Char.UnicodeChar = WCHAR(glyph);
  c.Attributes = monochrome ? monochromeAttr(cell.attr) : WORD(cell.attr & ~blinkBit);
  return c;
}

} // namespace

struct ConsoleBackend::Impl {
  bool isOpen = false;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE userScreen = INVALID_HANDLE_VALUE; // the buffer the console showed before
  HANDLE buffer = INVALID_HANDLE_VALUE;     // the program's own
  DWORD userInputMode = 0;
  int rows = screen::screenHeight, cols = screen::screenWidth, top = 0, left = 0;
  bool tooSmall = false;
  bool monochrome = false; // NO_COLOR, as on Linux

  screen::TextScreen cells{}; // the last presented
  screen::TextScreen shown{}; // what the buffer shows while shownValid
  screen::Cursor cursor{};
  bool haveCells = false;
  bool shownValid = false;
  int cursorVisibility = -1; // -1: not known
  COORD cursorAt{-1, -1};

  console::KeyTranslator translator;
  bool mouseWanted = true; // --no-mouse and VANTOR_MOUSE=0 turn it off
  console::MouseTranslator mouse;
  std::deque<screen::KeyPress> queue;
  std::vector<screen::KeyPress> made;
  std::string (*unsavedName)() = nullptr; // where unsaved changes would be kept; "" for none
  std::string (*keepUnsaved)() = nullptr;

  bool start(std::string& error);
  void stop();
  void measure();
  void clearAll();
  void draw();
  void drawNotice();
  void showCursor();
  void handleResize();
  void quitSmall();
  bool fillQueue(int timeoutMs);
  void readEvents();
};

bool ConsoleBackend::Impl::start(std::string& error) {
  input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &userInputMode)) {
    error = "needs a console (standard input must be a console)";
    return false;
  }
  userScreen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (userScreen == INVALID_HANDLE_VALUE || buffer == INVALID_HANDLE_VALUE) {
    if (userScreen != INVALID_HANDLE_VALUE) CloseHandle(userScreen);
    if (buffer != INVALID_HANDLE_VALUE) CloseHandle(buffer);
    error = "needs a console (its screen buffer cannot be had)";
    return false;
  }
  const char* noColour = std::getenv("NO_COLOR");
  monochrome = noColour && *noColour;
  restore.input = input;
  restore.inputMode = userInputMode;
  restore.userScreen = userScreen;
  InterlockedExchange(&restore.armed, 1);
  // Keys as records, Ctrl-C among them; resizes as events; clicks as records. The
  // console's own selection (Quick Edit) would hold the screen still while it lasts, so it
  // is off, unless the user asked for it by leaving the mouse to the console.
  if (!vt::mouseAllowedBy(std::getenv("VANTOR_MOUSE"))) mouseWanted = false;
  SetConsoleMode(input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                            (mouseWanted ? ENABLE_MOUSE_INPUT
                                         : (userInputMode & ENABLE_QUICK_EDIT_MODE)));
  SetConsoleActiveScreenBuffer(buffer);
  measure();
  clearAll();
  return true;
}

void ConsoleBackend::Impl::stop() {
  giveConsoleBack();
  CloseHandle(buffer);
  CloseHandle(userScreen);
  buffer = userScreen = INVALID_HANDLE_VALUE;
}

// The window's size; the buffer is made the same, so that there is nothing to scroll and
// the screen is centred in what the user sees.
void ConsoleBackend::Impl::measure() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(buffer, &info)) {
    cols = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (info.dwSize.X != cols || info.dwSize.Y != rows || info.srWindow.Left || info.srWindow.Top) {
      SMALL_RECT window{0, 0, SHORT(cols - 1), SHORT(rows - 1)};
      SetConsoleWindowInfo(buffer, TRUE, &window);
      SetConsoleScreenBufferSize(buffer, COORD{SHORT(cols), SHORT(rows)});
    }
  }
  tooSmall = rows < screen::screenHeight || cols < screen::screenWidth;
  top = tooSmall ? 0 : (rows - screen::screenHeight) / 2;
  left = tooSmall ? 0 : (cols - screen::screenWidth) / 2;
}

void ConsoleBackend::Impl::clearAll() {
  const DWORD count = DWORD(rows) * DWORD(cols);
  DWORD done = 0;
  FillConsoleOutputCharacterW(buffer, L' ', count, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(buffer, noticeAttr, count, COORD{0, 0}, &done);
  shownValid = false;
}

void ConsoleBackend::Impl::drawNotice() {
  clearAll();
  const std::vector<std::string> lines = vt::sizeNoticeLines(
      cols, rows, true, unsavedName ? vt::sizeNoticeQuitLine(unsavedName()) : std::string());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring text = wideFromUtf8(lines[i]);
    DWORD done = 0;
    WriteConsoleOutputCharacterW(buffer, text.data(), DWORD(text.size()), COORD{0, SHORT(i)}, &done);
  }
  CONSOLE_CURSOR_INFO hidden{underlineCursor, FALSE};
  SetConsoleCursorInfo(buffer, &hidden);
  cursorVisibility = 0;
}

// The rows that changed since the last present, each from its first changed cell to its
// last; everything when the console shows something else.
void ConsoleBackend::Impl::draw() {
  CHAR_INFO row[screen::screenWidth];
  for (int y = 0; y < screen::screenHeight; ++y) {
    int first = 0, last = screen::screenWidth - 1;
    if (shownValid) {
      while (first <= last && cells[std::size_t(y * screen::screenWidth + first)] ==
                                  shown[std::size_t(y * screen::screenWidth + first)])
        ++first;
      while (last >= first && cells[std::size_t(y * screen::screenWidth + last)] ==
                                  shown[std::size_t(y * screen::screenWidth + last)])
        --last;
      if (first > last) continue;
    }
    for (int x = first; x <= last; ++x)
      row[x - first] = charInfoOf(cells[std::size_t(y * screen::screenWidth + x)], monochrome);
    SMALL_RECT at{SHORT(left + first), SHORT(top + y), SHORT(left + last), SHORT(top + y)};
    WriteConsoleOutputW(buffer, row, COORD{SHORT(last - first + 1), 1}, COORD{0, 0}, &at);
  }
  shown = cells;
  shownValid = true;
  showCursor();
}

void ConsoleBackend::Impl::showCursor() {
  const int visible = cursor.visible ? 1 : 0;
  if (visible) {
    const COORD at{SHORT(left + std::clamp(cursor.x, 1, screen::screenWidth) - 1),
                   SHORT(top + std::clamp(cursor.y, 1, screen::screenHeight) - 1)};
    if (at.X != cursorAt.X || at.Y != cursorAt.Y) SetConsoleCursorPosition(buffer, at);
    cursorAt = at;
  }
  if (visible == cursorVisibility) return;
  CONSOLE_CURSOR_INFO info{underlineCursor, visible ? TRUE : FALSE};
  SetConsoleCursorInfo(buffer, &info);
  cursorVisibility = visible;
}

void ConsoleBackend::Impl::handleResize() {
  const int oldRows = rows, oldCols = cols;
  measure();
  if (rows == oldRows && cols == oldCols && shownValid) return;
  clearAll();
  // A console that resizes its buffer may show its cursor again: everything is sent anew.
  cursorAt = COORD{-1, -1};
  cursorVisibility = -1;
  if (tooSmall) drawNotice();
  else if (haveCells) draw();
}

void ConsoleBackend::Impl::readEvents() {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input, records, 64, &count)) {
    // The console is gone: end as its closing would, the unsaved work kept beside the
    // roster first (this is the program's own thread, so it saves itself).
    runCloseSave();
    onConsoleEvent(CTRL_CLOSE_EVENT);
  }
  bool refused = false;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      handleResize();
    } else if (records[i].EventType == KEY_EVENT) {
      made.clear();
      refused |= console::translateKey(translator, recordOf(records[i].Event.KeyEvent), made) > 0;
      // While the notice hides the screen a key would act unseen: refused with a beep, but
      // for the way out the notice names.
      if (tooSmall && !made.empty()) {
        for (const screen::KeyPress& key : made)
          if (unsavedName && (key.ch == 'q' || key.ch == 'Q' ||
                              (key.ch == 0 && key.scan == screen::scan::altX)))
            quitSmall();
        refused = true;
      } else {
        queue.insert(queue.end(), made.begin(), made.end());
      }
    } else if (records[i].EventType == MOUSE_EVENT && mouseWanted) {
      made.clear();
      console::translateMouse(mouse, recordOf(records[i].Event.MouseEvent), left, top, made);
      // A click on the notice has nothing to act on.
      if (!tooSmall) queue.insert(queue.end(), made.begin(), made.end());
    }
  }
  if (refused) MessageBeep(0xFFFFFFFF);
}

// Q or Alt-X under the size notice: the program ends here, the editor's screens unseen,
// with the unsaved changes kept beside the roster as a closing console keeps them, and said
// where. Where they cannot be kept it stays, and beeps.
void ConsoleBackend::Impl::quitSmall() {
  std::string kept;
  if (!unsavedName().empty()) {
    kept = keepUnsaved ? keepUnsaved() : std::string();
    if (kept.empty()) return;
  }
  stop();
  isOpen = false;
  if (!kept.empty()) std::fprintf(stderr, "vantor: unsaved changes kept in %s\n", kept.c_str());
  std::exit(0);
}

// Waits until a key is queued or timeoutMs has passed (never, when negative).
bool ConsoleBackend::Impl::fillQueue(int timeoutMs) {
  const uint64_t start = nowMs();
  for (;;) {
    if (!queue.empty()) return true;
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      const uint64_t spent = nowMs() - start;
      if (spent >= uint64_t(timeoutMs)) wait = 0;
      else wait = DWORD(uint64_t(timeoutMs) - spent);
    }
    const HANDLE watched[2] = {input, closeSave.closing};
    const DWORD r = WaitForMultipleObjects(closeSave.closing ? 2 : 1, watched, FALSE, wait);
    if (r == WAIT_OBJECT_0 + 1) {
      // The console is closing: save, answer, and wait for the handler to end the process.
      runCloseSave();
      Sleep(INFINITE);
    }
    if (r == WAIT_OBJECT_0) {
      DWORD pending = 0;
      if (GetNumberOfConsoleInputEvents(input, &pending) && pending > 0) readEvents();
      else if (wait == 0) return !queue.empty();
      continue;
    }
    if (r == WAIT_TIMEOUT) return !queue.empty();
    runCloseSave(); // the wait itself failed: the console is gone
    onConsoleEvent(CTRL_CLOSE_EVENT);
  }
}

ConsoleBackend::ConsoleBackend() : impl_(std::make_unique<Impl>()) {}

ConsoleBackend::~ConsoleBackend() { close(); }

bool ConsoleBackend::open(std::string& error) {
  if (impl_->isOpen) return true;
  impl_->isOpen = impl_->start(error);
  return impl_->isOpen;
}

void ConsoleBackend::close() {
  if (!impl_->isOpen) return;
  impl_->stop();
  impl_->isOpen = false;
}

void ConsoleBackend::present(const screen::TextScreen& cells, const screen::Cursor& cursor) {
  Impl& c = *impl_;
  if (!c.isOpen) return;
  c.cells = cells;
  c.cursor = cursor;
  c.haveCells = true;
  if (c.tooSmall) {
    if (c.cursorVisibility != 0 || c.shownValid) c.drawNotice();
    return;
  }
  c.draw();
}

screen::KeyPress ConsoleBackend::waitKey() {
  Impl& c = *impl_;
  if (!c.isOpen) return screen::charKey(screen::keyEsc);
  c.fillQueue(-1);
  const screen::KeyPress key = c.queue.front();
  c.queue.pop_front();
  return key;
}

bool ConsoleBackend::keyReady(int timeoutMs) {
  Impl& c = *impl_;
  if (!c.isOpen) return true;
  return c.fillQueue(std::max(0, timeoutMs));
}

void ConsoleBackend::beep() {
  if (impl_->isOpen) MessageBeep(0xFFFFFFFF);
}

void ConsoleBackend::refuseMouse() { impl_->mouseWanted = false; }

void ConsoleBackend::setUnsavedWork(std::string (*name)(), std::string (*keep)()) {
  impl_->unsavedName = name;
  impl_->keepUnsaved = keep;
}

bool ConsoleBackend::takeWaitingMouse(screen::MouseReport& report) {
  Impl& c = *impl_;
  if (!c.isOpen || c.queue.empty() || !screen::isMouse(c.queue.front())) return false;
  report = c.queue.front().mouse;
  c.queue.pop_front();
  return true;
}

bool ConsoleBackend::monochrome() const { return impl_->monochrome; }

std::string ConsoleBackend::screenText(std::string_view systemText) const {
  return vt::cp437FromUtf8Text(systemText);
}

void armConsoleEvents() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void setCloseSave(void (*save)()) {
  if (!closeSave.closing) closeSave.closing = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!closeSave.saved) closeSave.saved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  closeSave.save = save;
}

} // namespace platform
