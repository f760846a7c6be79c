// Any bytes as the one object file of the current directory: the catalogue must hold
// exactly the names and flags the reading rules give, never more than 256 objects, and
// the file must stay as it was. Then the inventory editor works over that catalogue on a
// character whose eight slots come from the file's first bytes: its slot lines, a choice
// from the object list and the compaction pass must keep their rules, touch nothing but
// the slots, and give the screen back as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "objects/catalogue.h"
#include "objects/inventory.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/window.h"
#include "sheet/value_dialog.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace scan = screen::scan;

constexpr std::size_t record = 94;
constexpr std::size_t slotBytesBegin = 40, slotBytesEnd = 64; // items, flags, extras

// The name of object j (from 0) as the reading rules give it, written apart from the
// program's reader.
std::string referenceName(const Bytes& file, std::size_t j) {
  std::string name;
  for (std::size_t i = 0; i < 24; ++i) {
    const uint8_t b = file[j * record + i];
    if (b == 0) break;
    name += char(b);
  }
  return name;
}

void checkCatalogue(const Bytes& file) {
  const objects::ObjectCatalogue& cat = objects::catalogue();
  const std::size_t count = std::min<std::size_t>(file.size() / record, 256);
  FUZZ_REQUIRE(cat.objectCount == count);
  FUZZ_REQUIRE(cat.fileCount == 1 && cat.fileNames[0] == "A.ITM");
  FUZZ_REQUIRE(cat.objectNames[0].empty() && !cat.objectFlags[0]);
  for (std::size_t j = 0; j < count; ++j) {
    FUZZ_REQUIRE(cat.objectNames[j + 1] == referenceName(file, j));
    FUZZ_REQUIRE(cat.objectFlags[j + 1] == (file[j * record + 26] != 0));
  }
  // Entries past the count keep what they held before the load: nothing here.
  for (std::size_t j = count + 1; j <= 256; ++j)
    FUZZ_REQUIRE(cat.objectNames[j].empty() && !cat.objectFlags[j]);
}

struct Slot {
  uint8_t item, flags, extra;
  bool operator==(const Slot&) const = default;
};
Slot slotOf(const roster::CharacterRecord& r, int k) {
  return {r.slotItem(k), r.slotFlags(k), r.slotExtra(k)};
}
bool isEmpty(const Slot& s) { return (s.flags & objects::slotEmpty) != 0; }

void checkSlotLines(const roster::CharacterRecord& r) {
  const objects::ObjectCatalogue& cat = objects::catalogue();
  for (int k = 1; k <= 8; ++k) {
    const Slot s = slotOf(r, k);
    std::string expected;
    if (!isEmpty(s)) {
      expected = (s.flags & 0xA0) ? "*" : " ";
      expected += s.item < cat.objectCount ? cat.objectNames[std::size_t(s.item) + 1]
                                           : "Unknown Object #" + std::to_string(s.item);
      expected.resize(std::min<std::size_t>(expected.size(), 25));
    }
    FUZZ_REQUIRE(objects::slotEntry(r, k, cat) == expected);
  }
}

// Slot 1 after Enter, Ctrl-PgDn, Enter: the last entry of the object list.
Slot chosenSlot(const Slot& was) {
  const objects::ObjectCatalogue& cat = objects::catalogue();
  if (cat.objectCount == 0) return {0, objects::slotEmpty, was.extra}; // only the empty entry
  return {uint8_t(cat.objectCount - 1), 0,
          uint8_t(cat.objectFlags[cat.objectCount] ? 255 : 0)};
}

void checkCompacted(const std::vector<Slot>& before, const roster::CharacterRecord& after) {
  std::vector<Slot> occupied, now;
  for (const Slot& s : before)
    if (!isEmpty(s)) occupied.push_back(s);
  for (int k = 1; k <= 8; ++k) now.push_back(slotOf(after, k));
  const bool anyGap = std::any_of(before.begin(), before.begin() + 7, isEmpty);
  if (!anyGap) {
    FUZZ_REQUIRE(now == before); // nothing to close: the slots are not written
    return;
  }
  // The occupied slots first, in their order, each with its own extra byte.
  for (std::size_t i = 0; i < occupied.size(); ++i) FUZZ_REQUIRE(now[i] == occupied[i]);
  for (std::size_t i = occupied.size(); i < 8; ++i) FUZZ_REQUIRE(isEmpty(now[i]));
  FUZZ_REQUIRE(now[7] == (Slot{0, objects::slotEmpty, 0}));
}

void runInventory(const Bytes& file) {
  roster::CharacterRecord character = samples::CharacterBuilder("Fuzz").build();
  for (std::size_t i = slotBytesBegin; i < slotBytesEnd && i < file.size(); ++i)
    character.bytes[i] = file[i];
  roster::Roster& r = roster::roster();
  r.slots[0] = character;
  r.recordCount = 1;
  r.currentIndex = 1;
  checkSlotLines(character);

  testsupport::ScriptedBackend backend;
  backend.enter().scan(scan::ctrlPgDn).enter().esc();
  screen::attachBackend(&backend);
  screen::TextScreen& cells = screen::console().cells;
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = screen::Cell{uint8_t(33 + i % 90), uint8_t(i * 7)};
  const screen::TextScreen before = cells;
  const std::size_t depth = screen::windowDepth();
  try {
    objects::editInventory();
  } catch (const testsupport::ScriptExhausted&) {
    FUZZ_REQUIRE(!"the inventory editor asked for more keys than Enter, Ctrl-PgDn, Enter, Esc");
  }
  screen::attachBackend(nullptr);
  FUZZ_REQUIRE(backend.keysLeft() == 0);
  FUZZ_REQUIRE(screen::windowDepth() == depth);
  // The status line is left showing the slot list's message, for the sheet to redraw.
  const int marker = screen::cellIndex(77 - int(roster::shownFileName().size()), 3);
  const int statusLine = screen::cellIndex(1, 25);
  for (int i = 0; i < screen::cellCount; ++i)
    if (i != marker && i < statusLine) FUZZ_REQUIRE(cells[std::size_t(i)] == before[std::size_t(i)]);
  FUZZ_REQUIRE(r.modified);

  std::vector<Slot> expected;
  for (int k = 1; k <= 8; ++k) expected.push_back(slotOf(character, k));
  expected[0] = chosenSlot(expected[0]);
  const roster::CharacterRecord& after = r.slots[0];
  for (std::size_t i = 0; i < record; ++i)
    if (i < slotBytesBegin || i >= slotBytesEnd)
      FUZZ_REQUIRE(after.bytes[i] == character.bytes[i]);
  checkCompacted(expected, after);
  checkSlotLines(after);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir; // one scratch directory for the whole fuzzing run
  const Bytes file(data, data + size);
  dir.write("A.ITM", file);
  testsupport::resetAll();
  FUZZ_REQUIRE(objects::loadCatalogue() == objects::LoadResult::read);
  checkCatalogue(file);
  FUZZ_REQUIRE(dir.read("A.ITM") == file); // object files are only read
  objects::catalogue().loaded = true;
  runInventory(file);
  return 0;
}
