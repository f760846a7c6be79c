// A JSON document's text before its meaning: where a syntax error stands, which keys an
// object gives twice, and how a place in a document is written in messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// How many arrays and objects deep a document may go: a roster's document goes five, and
// a deeper one is refused before it is built (with the place where it went too deep).
inline constexpr std::size_t deepestNesting = 16;

// A place as "characters[2].level"; a key that is no plain word goes in brackets as JSON
// text ("characters[0][\"a b\"]"), so that a message stays one line whatever the keys hold.
// A key longer than a message can show keeps its first characters and "...".
std::string jsonPath(const std::string& path, const std::string& key);
std::string jsonPath(const std::string& path, std::size_t index);

// True when the text is one JSON value and no object in it gives a key twice. Otherwise
// false with the problems: "JSON:LINE:COLUMN: " and the reader's words for text that is
// not JSON (the line from 1, the column in bytes of the last one read, as the reader
// counts them), "PATH: given twice" for each repeated key, or "PATH: nested deeper than
// 16 levels" (the reader stops there).
bool checkSyntax(std::string_view text, std::vector<std::string>& problems);

} // namespace cli
