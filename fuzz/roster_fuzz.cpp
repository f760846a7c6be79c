// Any bytes as a roster file: load, save, load again. The occupied records among the
// first hundred whole ones must come back identical and in order, and nothing else may
// survive or change.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "check.h"
#include "roster/roster.h"
#include "run_editor.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readBack(const testsupport::TempDir& dir) { return dir.read("ROSTER.CHR"); }

// The occupied records among the first 100 whole records of the file, in file order.
Bytes occupiedRecords(const uint8_t* data, std::size_t size, int& whole) {
  whole = int(std::min<std::size_t>(size / roster::recordSize, roster::rosterCapacity));
  Bytes out;
  for (int i = 0; i < whole; ++i) {
    const uint8_t* rec = data + std::size_t(i) * roster::recordSize;
    if (rec[0] != 0) out.insert(out.end(), rec, rec + roster::recordSize);
  }
  return out;
}

void checkSlots(const Bytes& expected, int firstSlots) {
  const roster::Roster& r = roster::roster();
  for (int i = 0; i < firstSlots; ++i) {
    const auto& rec = r.slots[std::size_t(i)].bytes;
    FUZZ_REQUIRE(std::equal(rec.begin(), rec.end(), expected.begin() + i * roster::recordSize));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static testsupport::TempDir dir; // one scratch directory for the whole fuzzing run
  dir.write("ROSTER.CHR", Bytes(data, data + size));
  int whole = 0;
  const Bytes expected = occupiedRecords(data, size, whole);
  const int occupied = int(expected.size() / roster::recordSize);

  testsupport::resetAll();
  const roster::LoadResult first = roster::loadRoster();
  if (occupied == 0) {
    FUZZ_REQUIRE(first == roster::LoadResult::noCharacters);
    FUZZ_REQUIRE(readBack(dir) == Bytes(data, data + size)); // a refused file stays as it was
    return 0;
  }
  FUZZ_REQUIRE(first == roster::LoadResult::ok);
  const roster::Roster& r = roster::roster();
  FUZZ_REQUIRE(r.recordCount == whole);
  FUZZ_REQUIRE(roster::isOccupied(r.currentIndex));
  for (int i = 1; i < r.currentIndex; ++i) FUZZ_REQUIRE(!roster::isOccupied(i));
  // Every slot as read, empty ones included.
  checkSlots(Bytes(data, data + std::size_t(whole) * roster::recordSize), whole);
  for (int i = whole + 1; i <= roster::rosterCapacity; ++i)
    FUZZ_REQUIRE(!roster::isOccupied(i));

  FUZZ_REQUIRE(roster::rosterBytes() == expected);
  FUZZ_REQUIRE(roster::saveRoster());
  FUZZ_REQUIRE(readBack(dir) == expected);
  FUZZ_REQUIRE(!r.modified);
  FUZZ_REQUIRE(r.recordCount == whole); // the save leaves memory as it was
  checkSlots(Bytes(data, data + std::size_t(whole) * roster::recordSize), whole);
  FUZZ_REQUIRE(dir.entries().size() == 1); // no temporary file left behind

  testsupport::resetAll();
  FUZZ_REQUIRE(roster::loadRoster() == roster::LoadResult::ok);
  FUZZ_REQUIRE(r.recordCount == occupied);
  FUZZ_REQUIRE(r.currentIndex == 1);
  checkSlots(expected, occupied);
  FUZZ_REQUIRE(roster::saveRoster());
  FUZZ_REQUIRE(readBack(dir) == expected); // a second round changes nothing
  return 0;
}
