// The slot lines and the compaction pass, on records built in memory.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "objects/inventory.h"
#include "sample_data.h"

using objects::compactSlots;
using objects::ObjectCatalogue;
using objects::slotEntry;
using roster::CharacterRecord;
using samples::CharacterBuilder;

namespace {

// Builds a catalogue through the real reader, from a file image in memory, so entry order in the
// list becomes the object number.
ObjectCatalogue catalogueOf(const std::vector<samples::ObjectSpec>& entries) {
  ObjectCatalogue cat;
  objects::readObjectFile(samples::objectFile(entries), cat);
  return cat;
}

ObjectCatalogue thirtyObjects() {
  std::vector<samples::ObjectSpec> entries;
  for (int i = 0; i < 30; ++i)
    entries.push_back({"Object " + std::to_string(i), 0});
  // Exactly 24 characters, for the case that checks a full-length name is not cut once the marker
  // is put in front.
  entries[7].name = "A name of exactly 24 chr";
  return catalogueOf(entries);
}

struct SlotCase {
  uint8_t item, flags;
  std::string line;
};

TEST(SlotEntry, MarkerNameAndUnknownNumbers) {
  const ObjectCatalogue cat = thirtyObjects();
  // Bit 64 is decisive and gives an empty line. Otherwise 128 or 32 turns the leading blank into a
  // star, and 160, which is both bits, still gives one star. With thirty objects, item 29 is the
  // last known name and 30 the first unknown number.
  const std::vector<SlotCase> cases = {
      {3, 64, ""},         // empty, whatever the item says
      {3, 64 | 128, ""},   // empty wins over the marker
      {0, 0, " Object 0"}, // object 0 is entry 1
      {3, 1, " Object 3"}, // other bits are not interpreted
      {3, 128, "*Object 3"},
      {3, 32, "*Object 3"},
      {3, 160, "*Object 3"},
      {29, 0, " Object 29"},          // the last object
      {30, 0, " Unknown Object #30"}, // one past the end
      {40, 0, " Unknown Object #40"},
      {40, 128, "*Unknown Object #40"},
      {255, 32, "*Unknown Object #255"},
      {7, 128, "*A name of exactly 24 chr"}, // marker and 24 characters fill the line
  };
  for (const auto& c : cases) {
    const CharacterRecord r = CharacterBuilder("Ann").slot(5, c.item, c.flags, 0).build();
    EXPECT_EQ(slotEntry(r, 5, cat), c.line) << "item " << int(c.item) << " flags " << int(c.flags);
  }
}

TEST(SlotEntry, EmptyCatalogueShowsEveryOccupiedSlotAsUnknown) {
  ObjectCatalogue cat;
  // An image of no bytes gives a catalogue without objects, so even item 0 has no name to show.
  objects::readObjectFile({}, cat);
  const CharacterRecord r =
      CharacterBuilder("Ann").slot(1, 0, 0, 0).slot(2, 12, 128, 0).emptySlot(3).build();
  EXPECT_EQ(slotEntry(r, 1, cat), " Unknown Object #0");
  EXPECT_EQ(slotEntry(r, 2, cat), "*Unknown Object #12");
  EXPECT_EQ(slotEntry(r, 3, cat), "");
}

TEST(SlotEntry, ReachesTheLastOfTwoHundredFiftySixObjects) {
  // An item number is one byte, so 256 entries cover every value it can hold and 255 must find the
  // last one.
  std::vector<samples::ObjectSpec> entries(256, {"x", 0});
  entries[255].name = "Last";
  const ObjectCatalogue cat = catalogueOf(entries);
  const CharacterRecord r = CharacterBuilder("Ann").slot(8, 255, 0, 0).build();
  EXPECT_EQ(slotEntry(r, 8, cat), " Last");
}

// A slot pattern: 'E' an empty slot, a letter an occupied one.
struct Slot {
  uint8_t item, flags, extra;
};
// The leftovers 9 and 77 make a slot that was merely left alone distinguishable from one that was
// cleared to 0, 64, 0.
constexpr Slot E{9, 64, 77}; // an empty slot with leftovers in its other bytes
// Item numbers differ so that a swapped order shows up. The flags cover 0, 1, 32, 128 and 160,
// none of which contains the empty bit 64.
constexpr Slot P{1, 0, 255}, Q{2, 128, 0}, R{3, 32, 255}, S{4, 1, 0}, T{5, 0, 0}, U{6, 0, 255},
    V{7, 160, 255}, W{8, 0, 0};

CharacterRecord withSlots(const std::array<Slot, 8>& slots) {
  CharacterBuilder b("Ann");
  // Slots are numbered from 1 in the record but from 0 in the array.
  for (int k = 1; k <= 8; ++k) {
    const Slot& s = slots[std::size_t(k - 1)];
    b.slot(k, s.item, s.flags, s.extra);
  }
  return b.build();
}

struct CompactionCase {
  const char* name;
  std::array<Slot, 8> before;
  std::vector<Slot> occupiedAfter; // in slot order; the rest must be empty
};

// For E P E Q R E E S the result is P Q R S in slots 1 to 4, each with its item, flags and extra
// byte together. Slots 5 to 7 need only have bit 64 set, whatever their other bytes hold, while
// slot 8 is checked exactly.
TEST(Compaction, OccupiedSlotsMoveToTheFrontInOrderWithTheirExtra) {
  const std::vector<CompactionCase> cases = {
      {"E P E Q R E E S", {E, P, E, Q, R, E, E, S}, {P, Q, R, S}},
      {"all empty", {E, E, E, E, E, E, E, E}, {}},
      {"P then seven empty", {P, E, E, E, E, E, E, E}, {P}},
      {"seven empty then S", {E, E, E, E, E, E, E, S}, {S}},
      {"gap before the last", {P, Q, R, S, T, U, E, W}, {P, Q, R, S, T, U, W}},
      {"alternating", {E, P, E, Q, E, R, E, S}, {P, Q, R, S}},
      {"empty with a marker", {Slot{3, 64 | 128, 0}, V, E, E, E, E, E, E}, {V}},
  };
  for (const auto& c : cases) {
    const CharacterRecord before = withSlots(c.before);
    CharacterRecord r = before;
    compactSlots(r);
    for (int k = 1; k <= 8; ++k) {
      const std::size_t i = std::size_t(k - 1);
      if (i < c.occupiedAfter.size()) {
        EXPECT_EQ(r.slotItem(k), c.occupiedAfter[i].item) << c.name << " slot " << k;
        EXPECT_EQ(r.slotFlags(k), c.occupiedAfter[i].flags) << c.name << " slot " << k;
        EXPECT_EQ(r.slotExtra(k), c.occupiedAfter[i].extra) << c.name << " slot " << k;
      } else {
        EXPECT_TRUE(r.slotFlags(k) & 64) << c.name << " slot " << k;
      }
    }
    // Every pattern here has an empty slot among the first seven, so the last slot always ends up
    // vacated and must read 0, 64, 0, even where it held W or the leftovers of E.
    EXPECT_EQ(r.slotItem(8), 0) << c.name;
    EXPECT_EQ(r.slotFlags(8), 64) << c.name;
    EXPECT_EQ(r.slotExtra(8), 0) << c.name;
    // The eight slots of three bytes take up bytes 40 to 63; everything around them must survive
    // the pass.
    for (std::size_t at = 0; at < before.bytes.size(); ++at)
      if (at < 40 || at >= 64) {
        EXPECT_EQ(r.bytes[at], before.bytes[at]) << c.name << " byte " << at;
      }
  }
}

// An empty slot 8 alone does not start any move. In the second pattern it therefore keeps its
// leftovers 9, 64, 77 rather than being cleared to 0, 64, 0, which is why the whole record is
// compared.
TEST(Compaction, NoEmptySlotAmongTheFirstSevenLeavesTheRecordUntouched) {
  for (const auto& slots :
       {std::array<Slot, 8>{P, Q, R, S, T, U, V, W}, std::array<Slot, 8>{P, Q, R, S, T, U, V, E}}) {
    const CharacterRecord before = withSlots(slots);
    CharacterRecord r = before;
    compactSlots(r);
    EXPECT_EQ(r.bytes, before.bytes);
  }
}

} // namespace
