// The roster as a JSON document and back: the occupied slots as named fields plus their
// raw bytes, and a document checked whole and turned into records. Works on the in-memory
// roster only; reading and writing files is the commands' business.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "roster/record.h"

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
};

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
bool placeCharacters(const std::vector<ImportedCharacter>& characters,
                     std::vector<std::string>& problems, bool replace = false);

} // namespace cli
