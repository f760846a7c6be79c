// The whole program under a storm of keys: fuzzer bytes become a command line, a roster,
// object files and key presses (program_input.h), run through runEditor with the
// scripted backend and the files held in memory (memory_files.h). A checking backend
// looks at the program's state every time it asks for a key and aborts on the first
// broken invariant.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check.h"
#include "editor/main_screen.h"
#include "memory_files.h"
#include "program_input.h"
#include "roster/character_slots.h"
#include "roster/roster.h"
#include "roster/titles.h"
#include "run_editor.h"
#include "screen/console.h"
#include "screen/window.h"

namespace {

using fuzzing::Bytes;
using fuzzing::Scenario;

constexpr std::size_t deepestStack = 12; // far above any nesting the program has

const fuzzing::MemoryEntry& fileNamed(const std::string& name) {
  const fuzzing::MemoryEntry* e = fuzzing::findMemoryFile(name);
  FUZZ_REQUIRE(e != nullptr); // no file goes away
  return *e;
}

// Whether row y begins with the characters of text, the highlight marks (~) left out,
// and is blank after them when `whole`.
bool rowShows(int y, std::string_view text, bool whole) {
  const screen::Cell* row = &screen::console().cells[std::size_t(screen::cellIndex(1, y))];
  int x = 0;
  for (char c : text) {
    if (c == '~') continue;
    if (x == screen::screenWidth || row[x++].ch != uint8_t(c)) return false;
  }
  for (; whole && x < screen::screenWidth; ++x)
    if (row[x].ch != ' ') return false;
  return true;
}

// The whole roster against a copy, before every key: a plain loop that the sanitizers
// leave alone, since the arrays are the harness's own; memcmp's check of both ranges and
// the undefined-behaviour checks of each step cost more than the comparison and keep it
// from being vectorised.
using Slots = std::array<roster::CharacterRecord, roster::rosterCapacity>;
using Record = std::array<uint8_t, roster::recordSize>;
static_assert(sizeof(Slots) == roster::rosterCapacity * roster::recordSize); // no padding
__attribute__((no_sanitize("address", "undefined"))) bool sameSlots(const Slots& a, const Slots& b) {
  const auto* x = reinterpret_cast<const uint8_t*>(a.data());
  const auto* y = reinterpret_cast<const uint8_t*>(b.data());
  uint64_t diff = 0;
  for (std::size_t i = 0; i + 8 <= sizeof(Slots); i += 8) {
    uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    diff |= u ^ v;
  }
  for (std::size_t i = sizeof(Slots) / 8 * 8; i < sizeof(Slots); ++i) diff |= uint64_t(x[i] ^ y[i]);
  return diff == 0;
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
  // What each slot's record is checked against: as loaded, until the character list made,
  // copied or deleted a whole record there, or an undo or redo brought one of its own
  // earlier records back; then that record.
  std::array<roster::CharacterRecord, roster::rosterCapacity> base{};
  std::array<std::set<Record>, roster::rosterCapacity> pastRecords; // each slot's, checked
  std::set<Record> everSeen; // every record any slot held, each checked when it appeared
  uint8_t recordCount = 0; // as loaded: a new character may raise it
  Bytes onDisk;
  int savesSeen = 0;
  Slots lastLooked{};
  bool lookAgain = true, unsavedChange = false;
  Place lastPlace = Place::elsewhere;
  screen::KeyPress lastKey{};

  void afterLoad() {
    loaded = true;
    initial = saved = base = lastLooked = roster::roster().slots;
    recordCount = roster::roster().recordCount;
    for (std::size_t i = 0; i < roster::rosterCapacity; ++i) {
      pastRecords[i].insert(initial[i].bytes);
      everSeen.insert(initial[i].bytes);
    }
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
        rowShows(25, roster::mainStatusText, true))
      return Place::mainLoop;
    if (rowShows(25, " Press Y to save and exit, N to just exit, or Esc", false))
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

  // A new character as Ins makes it, before its race and class are chosen: the least
  // values, empty object slots, zeros, and a name of 1 to 13 characters.
  static bool newCharacter(const roster::CharacterRecord& now) {
    const auto end = std::find(now.bytes.begin(), now.bytes.begin() + 14, uint8_t(0));
    if (end == now.bytes.begin() || end == now.bytes.begin() + 14) return false;
    roster::CharacterRecord fresh = roster::newCharacter();
    std::copy(now.bytes.begin(), end, fresh.bytes.begin());
    return fresh.bytes == now.bytes;
  }

  // Whole records placed since the last look become their slot's base: one that slot held
  // before, a copy of one any slot held into an empty slot, a new character into an empty
  // slot, or a deleted slot's zeros.
  void noteWholeRecords(const Slots& now) {
    for (std::size_t i = 0; i < roster::rosterCapacity; ++i) {
      const roster::CharacterRecord &n = now[i], &before = lastLooked[i];
      if (n.bytes == before.bytes) continue;
      const bool zeros = std::all_of(n.bytes.begin(), n.bytes.end(), [](uint8_t b) { return b == 0; });
      if (pastRecords[i].count(n.bytes) || (before.occupied() && zeros) ||
          (!before.occupied() && (everSeen.count(n.bytes) || newCharacter(n))))
        base[i] = n;
      pastRecords[i].insert(n.bytes);
      everSeen.insert(n.bytes);
    }
  }

  void checkRoster() {
    const roster::Roster& r = roster::roster();
    FUZZ_REQUIRE(r.recordCount >= recordCount && r.recordCount <= roster::rosterCapacity);
    FUZZ_REQUIRE(r.currentIndex >= 1 && r.currentIndex <= r.recordCount);
    FUZZ_REQUIRE(roster::isOccupied(r.currentIndex));
    // The slots' rules depend on the slots, the loaded and the saved records alone: when
    // none of them changed since the last look, neither did the answer. Most keys change
    // nothing, and one comparison of the whole array is far cheaper than the rules.
    if (!lookAgain && sameSlots(r.slots, lastLooked)) {
      if (unsavedChange) FUZZ_REQUIRE(r.modified);
      return;
    }
    lookAgain = false;
    noteWholeRecords(r.slots);
    lastLooked = r.slots;
    unsavedChange = slotsDiffer(r);
    if (unsavedChange) FUZZ_REQUIRE(r.modified); // a change not yet saved is always marked
  }

  bool slotsDiffer(const roster::Roster& r) const {
    bool differs = false;
    for (std::size_t i = 0; i < roster::rosterCapacity; ++i) {
      const auto& now = r.slots[i];
      const auto& was = base[i];
      // Unchanged since loading and since the last save: every rule below holds.
      if (now.bytes == was.bytes && was.bytes == saved[i].bytes) continue;
      if (int(i) >= r.recordCount || !was.occupied()) { // never shown, never edited
        FUZZ_REQUIRE(now.bytes == was.bytes);
        differs = differs || saved[i].occupied(); // a character deleted since the save
        continue;
      }
      FUZZ_REQUIRE(now.occupied());
      for (std::size_t b = 0; b < roster::recordSize; ++b)
        if (uninterpreted(b)) FUZZ_REQUIRE(now.bytes[b] == was.bytes[b]);
      checkFields(now, was);
      differs = differs || (now.bytes != saved[i].bytes && !unmarkedChangeAllowed(now, saved[i]));
    }
    return differs;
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
    if (lastPlace == Place::quitQuestion) return isYes(k);
    return false;
  }

  static bool isYes(screen::KeyPress k) {
    return k == screen::charKey('Y') || k == screen::charKey('y') || k == screen::scanKey('Y') ||
           k == screen::scanKey('y');
  }

  // Keys after which a save may have been made: F2 (the main loop's, the sheet's) and Y to a
  // question a save asks first (the quit question, a file changed on disk, a file that is not
  // a whole roster).
  bool mayHaveSaved() const {
    return lastKey == screen::scanKey(screen::scan::f2) || isYes(lastKey);
  }

  // The roster file changes only by a save, and a save writes what memory holds, once. F2 at
  // the main loop and Y to the quit question save before the next key unless a question
  // or a message stands open first.
  void checkDisk() {
    const fuzzing::MemoryEntry& file = fileNamed(scenario.rosterPath);
    if (file.saves == savesSeen) { // nothing written: its bytes are compared at the end
      FUZZ_REQUIRE(!(wasSaveKey() && place() == Place::mainLoop));
      return;
    }
    FUZZ_REQUIRE(mayHaveSaved());
    FUZZ_REQUIRE(file.saves == savesSeen + 1);
    FUZZ_REQUIRE(file.bytes == roster::rosterBytes());
    FUZZ_REQUIRE(!roster::roster().modified);
    savesSeen = file.saves;
    onDisk = file.bytes;
    saved = roster::roster().slots;
    lookAgain = true;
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
  // Counted, not copied: nothing here looks at the presented cells, only at the
  // console's, which they are a copy of.
  void present(const screen::TextScreen&, const screen::Cursor&) override { ++presents_; }
  int presents() const { return presents_; }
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
  bool looksAhead() const override { return script_.looksAhead(); }

private:
  testsupport::ScriptedBackend& script_;
  Watcher& watcher_;
  int presents_ = 0;
  bool trace_ = std::getenv("FUZZ_TRACE") != nullptr;
};

void setFiles(const Scenario& s) {
  std::vector<fuzzing::MemoryEntry>& files = fuzzing::memoryFiles();
  files.clear();
  files.push_back({s.rosterPath, s.roster, s.rosterReadOnly, false, 0});
  for (const auto& f : s.objects) files.push_back({f.name, f.bytes, f.readOnly, f.directory, 0});
}

std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const auto& e : fuzzing::memoryFiles()) names.push_back(e.name);
  return names;
}

// The object files are only ever read.
void checkObjectFiles(const Scenario& s) {
  for (const auto& f : s.objects) {
    const fuzzing::MemoryEntry& e = fileNamed(f.name);
    FUZZ_REQUIRE(e.saves == 0 && e.bytes == f.bytes);
  }
}

bool anyOccupied(const Bytes& roster) {
  const std::size_t whole =
      std::min<std::size_t>(roster.size() / roster::recordSize, roster::rosterCapacity);
  for (std::size_t i = 0; i < whole; ++i)
    if (roster[i * roster::recordSize] != 0) return true;
  return false;
}

void checkEnd(const Scenario& s, Watcher& w, int status, const screen::TextScreen& startScreen,
              const CheckingBackend& backend, const testsupport::ScriptedBackend& script) {
  if (status != 0) { // refused at start-up, before anything was drawn
    FUZZ_REQUIRE(status == 1);
    FUZZ_REQUIRE(s.rosterReadOnly || !anyOccupied(s.roster));
    FUZZ_REQUIRE(backend.presents() == 0 && !w.loaded);
    const fuzzing::MemoryEntry& file = fileNamed(s.rosterPath);
    FUZZ_REQUIRE(file.saves == 0 && file.bytes == s.roster);
    return;
  }
  FUZZ_REQUIRE(!s.rosterReadOnly && anyOccupied(s.roster));
  w.checkDisk();
  FUZZ_REQUIRE(fileNamed(s.rosterPath).bytes == w.onDisk);
  // The program gives back the screen and cursor it started on.
  const screen::ConsoleState& c = screen::console();
  FUZZ_REQUIRE(screen::windowDepth() == 0);
  FUZZ_REQUIRE(c.cells == startScreen);
  FUZZ_REQUIRE(c.cursorVisible && c.cursorX == 1 && c.cursorY == 1);
  FUZZ_REQUIRE(script.closed());
}

void run(const Scenario& s) {
  setFiles(s);
  const std::vector<std::string> before = entries();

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
    FUZZ_REQUIRE(entries() == before);
    checkObjectFiles(s);
    return;
  }
  checkEnd(s, watcher, status, startScreen, backend, script);
  FUZZ_REQUIRE(entries() == before); // no file made, none left behind
  checkObjectFiles(s);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::serveFilesFromMemory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  run(fuzzing::decodeScenario(data, size));
  // Everything this input made is freed before it ends, so that libFuzzer has no reason
  // to suspect a leak and run the input again to look for one.
  fuzzing::memoryFiles().clear();
  fuzzing::memoryFiles().shrink_to_fit();
  testsupport::resetAll();
  return 0;
}
