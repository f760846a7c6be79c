// The roster as a JSON document and back: the occupied slots as named fields plus their
// raw bytes, and a document checked whole and turned into records. Works on the in-memory
// roster only; reading and writing files is the commands' business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "roster/record.h"
#include "roster/roster.h"

namespace cli {

// The occupied slots among 1..recordCount, in slot order, as the document's text: keys in
// a fixed order, two-space indented, names in UTF-8, ending in a newline.
std::string exportDocument();

// One character of a document: the record it makes and the slot it asks for (0: the first
// empty slot, else after the last record). Without raw bytes the record starts as the
// editor's new character does.
struct ImportedCharacter {
  int slot = 0;
  roster::CharacterRecord record;
  // Which character the export took this one from ("exported": its slot, name and the
  // fingerprint of its record then); a document written by hand may leave it out.
  bool fromExport = false;
  int exportedSlot = 0;
  std::string exportedName; // in UTF-8, as the document has it
  uint64_t exportedFingerprint = 0;
};

// The fingerprint of a record's 94 bytes that the export writes as "exported.fingerprint":
// any change to the record changes it.
uint64_t fingerprintOf(const roster::CharacterRecord& record);

// Reads a whole document. True with every character when it is valid; otherwise false
// with one line per problem, each naming where it is ("JSON:3:14: ..." for text that is
// not JSON, else the path, as in "characters[2].level: ...").
bool readDocument(std::string_view text, std::vector<ImportedCharacter>& characters,
                  std::vector<std::string>& problems);

// Puts the characters into the in-memory roster: those with a slot first, replacing what
// the slot held, then the others in document order. `replace` empties every slot first,
// so the roster holds the document's characters alone; a document without one is then
// refused, since the editor cannot open a roster without characters. When they do not
// all fit, false with the problems and the roster as it was.
// `placedSlots`, when given, gets each character's slot, in document order.
bool placeCharacters(const std::vector<ImportedCharacter>& characters,
                     std::vector<std::string>& problems, bool replace = false,
                     std::vector<int>* placedSlots = nullptr);

// A document older than the roster would write one character over another: a save closes
// up empty slots, so after it a slot the document names may hold the next character. For
// each character that says which one it was exported from, the slot of `r` (the roster as
// read, before the import) it is to go into must still hold that character's record as
// exported, or already what the import writes; a slot that is empty now must not have that
// character (its record or its name) elsewhere in the roster; and a character the user
// gave another slot must not land on someone else. True when none is found; else false
// with a line per slot that names the slot and both characters.
bool checkStillCurrent(const std::vector<ImportedCharacter>& characters, const roster::Roster& r,
                       std::vector<std::string>& problems);

// The line an import prints: the characters written into `name`, by what they were to the
// roster `before` (new, changed, unchanged, in which slots), the slots --replace emptied, and
// the empty slots the save closes up, with the slots that then move.
std::string importSummary(const std::string& name, bool created, const roster::Roster& before,
                          const std::vector<int>& placedSlots);

} // namespace cli
