// The whole program under a storm of keys: fuzzer bytes become a command line, a roster,
// object files and key presses (program_input.h), run through runEditor with the
// scripted backend. A checking backend looks at the program's state every time it asks
// for a key and aborts on the first broken invariant.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "editor/main_screen.h"
#include "program_input.h"
#include "roster/roster.h"
#include "roster/titles.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/window.h"

namespace {

using fuzzing::Bytes;
using fuzzing::Scenario;
namespace fs = std::filesystem;

constexpr std::size_t deepestStack = 12; // far above any nesting the program has

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string rowText(int y) {
  std::string s;
  for (int x = 1; x <= screen::screenWidth; ++x)
    s += char(screen::console().cells[std::size_t(screen::cellIndex(x, y))].ch);
  return s;
}

std::string statusLine(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != '~') s += c;
  s.resize(screen::screenWidth, ' ');
  return s;
}

bool isAt(int x, int y, uint8_t ch, uint8_t attr) {
  return screen::console().cells[std::size_t(screen::cellIndex(x, y))] == screen::Cell{ch, attr};
}

// Bytes of a record no edit may touch: the name area's last two, 79..82, 84..93.
bool uninterpreted(std::size_t at) {
  return at == 14 || at == 15 || (at >= 79 && at <= 82) || at >= 84;
}

enum class Place { elsewhere, mainLoop, quitQuestion };

struct Watcher {
  explicit Watcher(const Scenario& s) : scenario(s) {}
  const Scenario& scenario;
  bool loaded = false;
  std::array<roster::CharacterRecord, roster::rosterCapacity> initial{};
  std::array<roster::CharacterRecord, roster::rosterCapacity> saved{};
  uint8_t recordCount = 0;
  Bytes onDisk;
  Place lastPlace = Place::elsewhere;
  screen::KeyPress lastKey{};

  void afterLoad() {
    loaded = true;
    initial = saved = roster::roster().slots;
    recordCount = roster::roster().recordCount;
    onDisk = scenario.roster;
    checkLoad();
  }

  // The slots hold the file's whole records, at most 100, and nothing else.
  void checkLoad() const {
    const std::size_t whole = std::min<std::size_t>(scenario.roster.size() / roster::recordSize,
                                                    roster::rosterCapacity);
    FUZZ_REQUIRE(recordCount == whole);
    for (std::size_t i = 0; i < whole; ++i)
      FUZZ_REQUIRE(std::equal(initial[i].bytes.begin(), initial[i].bytes.end(),
                              scenario.roster.begin() + std::ptrdiff_t(i * roster::recordSize)));
  }

  Place place() const {
    if (isAt(5, 1, 'V', 0x74) && isAt(18, 1, 'R', 0x74) && isAt(29, 1, 'Q', 0x74) &&
        rowText(25) == statusLine(roster::mainStatusText))
      return Place::mainLoop;
    if (rowText(25).starts_with(" Press Y to save and exit, N to just exit, or Esc"))
      return Place::quitQuestion;
    return Place::elsewhere;
  }

  void checkConsole() const {
    const screen::ConsoleState& c = screen::console();
    const screen::Rect& w = c.currentWindow;
    FUZZ_REQUIRE(w.left >= 1 && w.left <= w.right && w.right <= screen::screenWidth);
    FUZZ_REQUIRE(w.top >= 1 && w.top <= w.bottom && w.bottom <= screen::screenHeight);
    FUZZ_REQUIRE(screen::windowDepth() >= 1 && screen::windowDepth() <= deepestStack);
  }

  // A changed field holds a value the editor may write; copies follow their maximum.
  static void checkFields(const roster::CharacterRecord& now, const roster::CharacterRecord& was) {
    namespace o = roster::offset;
    auto changed = [&](std::size_t at, std::size_t n) {
      return !std::equal(now.bytes.begin() + at, now.bytes.begin() + at + n, was.bytes.begin() + at);
    };
    if (changed(o::race, 1)) FUZZ_REQUIRE(now.race() <= 6);
    if (changed(o::charClass, 1)) FUZZ_REQUIRE(now.charClass() <= 12);
    if (changed(o::level, 1)) FUZZ_REQUIRE(now.level() >= 1 && now.level() <= 99);
    if (changed(o::maxHP, 2)) FUZZ_REQUIRE(now.maxHP() >= 1);
    if (changed(o::maxSP, 2)) FUZZ_REQUIRE(now.maxSP() >= 0);
    if (changed(o::attacks, 1)) FUZZ_REQUIRE(now.attacks() >= 1);
    if (changed(o::experience, 4)) FUZZ_REQUIRE(now.s32(o::experience) >= 0);
    if (changed(o::gold, 4)) FUZZ_REQUIRE(now.s32(o::gold) >= 0);
    if (changed(o::condition, 2)) FUZZ_REQUIRE(now.condition() == 0);
    if (changed(o::curHP, 2)) FUZZ_REQUIRE(now.curHP() == now.maxHP());
    if (changed(o::curSP, 2)) FUZZ_REQUIRE(now.curSP() == now.maxSP());
    if (changed(o::curLevel, 1)) FUZZ_REQUIRE(now.u8(o::curLevel) == now.level());
    for (int k = 1; k <= 5; ++k) {
      if (changed(o::spellLevel + std::size_t(k) - 1, 1)) FUZZ_REQUIRE(now.spellLevel(k) <= 8);
      if (changed(o::curAbility + std::size_t(k) - 1, 1))
        FUZZ_REQUIRE(now.curAbility(k) == now.maxAbility(k));
    }
    if (changed(o::name, 14)) { // a new name of 1 to 13 characters ended by a zero
      const auto end = std::find(now.bytes.begin(), now.bytes.begin() + 14, uint8_t(0));
      FUZZ_REQUIRE(end != now.bytes.begin() && end != now.bytes.begin() + 14);
    }
  }

  void checkRoster() const {
    const roster::Roster& r = roster::roster();
    FUZZ_REQUIRE(r.recordCount == recordCount);
    FUZZ_REQUIRE(r.currentIndex >= 1 && r.currentIndex <= r.recordCount);
    FUZZ_REQUIRE(roster::isOccupied(r.currentIndex));
    bool differs = false;
    for (std::size_t i = 0; i < roster::rosterCapacity; ++i) {
      const auto& now = r.slots[i];
      const auto& was = initial[i];
      if (int(i) >= recordCount || !was.occupied()) { // never shown, never edited
        FUZZ_REQUIRE(now.bytes == was.bytes);
        continue;
      }
      FUZZ_REQUIRE(now.occupied());
      for (std::size_t b = 0; b < roster::recordSize; ++b)
        if (uninterpreted(b)) FUZZ_REQUIRE(now.bytes[b] == was.bytes[b]);
      checkFields(now, was);
      differs = differs || (now.bytes != saved[i].bytes && !unmarkedChangeAllowed(now, saved[i]));
    }
    if (differs) FUZZ_REQUIRE(r.modified); // a change not yet saved is always marked
  }

  // Changes the editor makes without marking the roster, as designed, since leaving them
  // unsaved loses nothing the user chose: leaving the inventory moves the occupied slots
  // to the front (the same objects in the same order), and the ability list copies a
  // maximum score into the current one even when the value was kept.
  static bool unmarkedChangeAllowed(const roster::CharacterRecord& now,
                                    const roster::CharacterRecord& was) {
    roster::CharacterRecord same = now;
    for (int k = 1; k <= 5; ++k) {
      const std::size_t at = roster::offset::curAbility + std::size_t(k) - 1;
      if (now.curAbility(k) == now.maxAbility(k)) same.bytes[at] = was.bytes[at];
    }
    for (std::size_t b = 0; b < roster::recordSize; ++b)
      if ((b < 40 || b >= 64) && same.bytes[b] != was.bytes[b]) return false;
    if (std::equal(same.bytes.begin() + 40, same.bytes.begin() + 64, was.bytes.begin() + 40))
      return true;
    struct Slot {
      uint8_t item, flags, extra;
      bool operator==(const Slot&) const = default;
    };
    auto occupied = [](const roster::CharacterRecord& r, bool& packed) {
      std::vector<Slot> out;
      bool gap = false;
      packed = true;
      for (int k = 1; k <= 8; ++k) {
        if (r.slotFlags(k) & 64) {
          gap = true;
          continue;
        }
        if (gap) packed = false;
        out.push_back({r.slotItem(k), r.slotFlags(k), r.slotExtra(k)});
      }
      return out;
    };
    bool packedNow = false, packedWas = false;
    const bool sameObjects = occupied(same, packedNow) == occupied(was, packedWas);
    return sameObjects && packedNow;
  }

  bool wasSaveKey() const {
    const screen::KeyPress k = lastKey;
    if (lastPlace == Place::mainLoop) return k == screen::scanKey(screen::scan::f2);
    if (lastPlace == Place::quitQuestion)
      return k == screen::charKey('Y') || k == screen::charKey('y') ||
             k == screen::scanKey('Y') || k == screen::scanKey('y');
    return false;
  }

  // The roster file changes only by a save, and a save writes what memory holds.
  void checkDisk() {
    const Bytes now = readFile(scenario.rosterPath);
    if (!wasSaveKey()) {
      FUZZ_REQUIRE(now == onDisk);
      return;
    }
    FUZZ_REQUIRE(now == roster::rosterBytes());
    FUZZ_REQUIRE(!roster::roster().modified);
    onDisk = now;
    saved = roster::roster().slots;
  }

  void checkMainLoop() const {
    const screen::ConsoleState& c = screen::console();
    FUZZ_REQUIRE(screen::windowDepth() == 1);
    FUZZ_REQUIRE(c.currentWindow.left == 2 && c.currentWindow.top == 3 &&
                 c.currentWindow.right == 79 && c.currentWindow.bottom == 23);
    FUZZ_REQUIRE(c.currentAttr == 0x17);
    FUZZ_REQUIRE(!c.cursorVisible);
    const int marker = 77 - int(roster::shownFileName().size());
    FUZZ_REQUIRE(isAt(marker, 3, roster::roster().modified ? '*' : ' ', 0x17));
  }

  void beforeKey(bool waiting) {
    FUZZ_REQUIRE(loaded);
    checkConsole();
    if (waiting) checkDisk(); // first, so that a save just made counts as the saved state
    checkRoster();
    if (!waiting) return;
    lastPlace = place();
    if (lastPlace == Place::mainLoop) checkMainLoop();
  }
};

// Passes everything to the scripted backend, checking the program before each key.
class CheckingBackend final : public screen::Backend {
public:
  CheckingBackend(testsupport::ScriptedBackend& script, Watcher& watcher)
      : script_(script), watcher_(watcher) {}
  bool open(std::string& error) override {
    watcher_.afterLoad();
    return script_.open(error);
  }
  void close() override { script_.close(); }
  void present(const screen::TextScreen& cells, const screen::Cursor& cursor) override {
    script_.present(cells, cursor);
  }
  screen::KeyPress waitKey() override {
    watcher_.beforeKey(true);
    watcher_.lastKey = script_.waitKey();
    if (trace_) // for reading a finding: FUZZ_TRACE=1 program_fuzz crash-file
      std::fprintf(stderr, "key %s %d\n", watcher_.lastKey.ch ? "ch" : "scan",
                   watcher_.lastKey.ch ? watcher_.lastKey.ch : watcher_.lastKey.scan);
    return watcher_.lastKey;
  }
  bool keyReady(int timeoutMs) override {
    watcher_.beforeKey(false);
    return script_.keyReady(timeoutMs);
  }
  void beep() override { script_.beep(); }
  bool monochrome() const override { return script_.monochrome(); }

private:
  testsupport::ScriptedBackend& script_;
  Watcher& watcher_;
  bool trace_ = std::getenv("FUZZ_TRACE") != nullptr;
};

void clearDirectory(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) {
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(e.path());
  }
}

void writeFiles(const Scenario& s) {
  std::ofstream(s.rosterPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(s.roster.data()), std::streamsize(s.roster.size()));
  if (s.rosterReadOnly) fs::permissions(s.rosterPath, fs::perms::owner_read | fs::perms::group_read);
  for (const auto& f : s.objects) {
    if (f.directory) {
      fs::create_directory(f.name);
      continue;
    }
    std::ofstream(f.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    if (f.readOnly) fs::permissions(f.name, fs::perms::owner_read);
  }
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool anyOccupied(const Bytes& roster) {
  const std::size_t whole =
      std::min<std::size_t>(roster.size() / roster::recordSize, roster::rosterCapacity);
  for (std::size_t i = 0; i < whole; ++i)
    if (roster[i * roster::recordSize] != 0) return true;
  return false;
}

void checkEnd(const Scenario& s, Watcher& w, int status, const screen::TextScreen& startScreen,
              const testsupport::ScriptedBackend& script) {
  if (status != 0) { // refused at start-up, before anything was drawn
    FUZZ_REQUIRE(status == 1);
    FUZZ_REQUIRE(s.rosterReadOnly || !anyOccupied(s.roster));
    FUZZ_REQUIRE(script.presents() == 0 && !w.loaded);
    FUZZ_REQUIRE(readFile(s.rosterPath) == s.roster);
    return;
  }
  FUZZ_REQUIRE(!s.rosterReadOnly && anyOccupied(s.roster));
  w.checkDisk();
  // The program gives back the screen and cursor it started on.
  const screen::ConsoleState& c = screen::console();
  FUZZ_REQUIRE(screen::windowDepth() == 0);
  FUZZ_REQUIRE(c.cells == startScreen);
  FUZZ_REQUIRE(c.cursorVisible && c.cursorX == 1 && c.cursorY == 1);
  FUZZ_REQUIRE(script.closed());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir; // one scratch directory for the whole fuzzing run
  const Scenario s = fuzzing::decodeScenario(data, size);
  clearDirectory(dir.path());
  writeFiles(s);
  const std::vector<std::string> before = entries(dir.path());

  testsupport::ScriptedBackend script;
  for (const auto& k : s.keys) script.key(k.key, k.polls);
  Watcher watcher(s);
  CheckingBackend backend(script, watcher);
  testsupport::resetAll();
  const screen::TextScreen startScreen = screen::console().cells;
  std::ostringstream errors;
  int status = -1;
  try {
    status = editor::runEditor(s.args, backend, errors);
  } catch (const testsupport::ScriptExhausted&) {
    screen::attachBackend(nullptr); // every key was checked as the program asked for it
    FUZZ_REQUIRE(entries(dir.path()) == before);
    return 0;
  }
  checkEnd(s, watcher, status, startScreen, script);
  FUZZ_REQUIRE(entries(dir.path()) == before); // no file made, none left behind
  for (const auto& f : s.objects)
    if (!f.directory) FUZZ_REQUIRE(readFile(f.name) == f.bytes); // object files are only read
  return 0;
}
