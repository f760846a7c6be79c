// Any bytes as a roster and a document for --import, on the in-memory roster: a document
// that is refused leaves every slot as it was and says why; one that is taken changes
// only the slots it names or fills, and its result exports and imports back unchanged.
// Input: byte 0 is the number of records (up to 100), then the records, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "cli/roster_json.h"
#include "roster/roster.h"
#include "run_editor.h"

namespace {

using Bytes = std::vector<uint8_t>;

void setRoster(const uint8_t* records, std::size_t count) {
  testsupport::resetAll();
  roster::Roster& r = roster::roster();
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t b = 0; b < roster::recordSize; ++b)
      r.slots[i].bytes[b] = records[i * roster::recordSize + b];
  r.recordCount = uint8_t(count);
}

bool sameSlots(const roster::Roster& a, const roster::Roster& b) {
  if (a.recordCount != b.recordCount) return false;
  for (int i = 0; i < a.recordCount; ++i)
    if (a.slots[std::size_t(i)].bytes != b.slots[std::size_t(i)].bytes) return false;
  return true;
}

// Reads and places a whole document; the problems are each one line with a place.
bool import(const std::string& text, std::vector<std::string>& problems) {
  std::vector<cli::ImportedCharacter> characters;
  const bool read = cli::readDocument(text, characters, problems);
  FUZZ_REQUIRE(read == problems.empty());
  FUZZ_REQUIRE(read || characters.empty());
  return read && cli::placeCharacters(characters, problems);
}

// The roster's document, imported into nothing, gives back its occupied records in order.
void checkRoundTrip() {
  const Bytes saved = roster::rosterBytes();
  const std::string document = cli::exportDocument();
  setRoster(nullptr, 0);
  std::vector<std::string> problems;
  FUZZ_REQUIRE(import(document, problems));
  FUZZ_REQUIRE(roster::rosterBytes() == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(
      {data[0], std::size_t(roster::rosterCapacity), (size - 1) / roster::recordSize});
  const uint8_t* records = data + 1;
  const std::string text(reinterpret_cast<const char*>(records + count * roster::recordSize),
                         size - 1 - count * roster::recordSize);

  setRoster(records, count);
  checkRoundTrip(); // whatever the records hold

  setRoster(records, count);
  const roster::Roster before = roster::roster();
  std::vector<std::string> problems;
  const bool taken = import(text, problems);
  const roster::Roster& after = roster::roster();
  if (!taken) {
    FUZZ_REQUIRE(!problems.empty());
    // One line each, naming its place (but for a document that is no object at all).
    for (const std::string& p : problems) {
      FUZZ_REQUIRE(p.find('\n') == std::string::npos);
      FUZZ_REQUIRE(p.find(": ") != std::string::npos || p.rfind("the document must be", 0) == 0);
    }
    FUZZ_REQUIRE(sameSlots(before, after));
    return 0;
  }
  FUZZ_REQUIRE(problems.empty());
  // Slots only fill up: none empties, and the roster grows only as far as it must.
  FUZZ_REQUIRE(after.recordCount >= before.recordCount);
  for (int s = 1; s <= after.recordCount; ++s)
    if (s <= before.recordCount && before.slots[std::size_t(s - 1)].occupied())
      FUZZ_REQUIRE(after.slots[std::size_t(s - 1)].occupied());
  FUZZ_REQUIRE(after.recordCount == before.recordCount ||
               after.slots[std::size_t(after.recordCount - 1)].occupied());
  checkRoundTrip();
  return 0;
}
