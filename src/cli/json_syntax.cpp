// The document's text read once for its shape alone, before it is built into values.
// Knows nothing of rosters.
#include "cli/json_syntax.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace cli {
namespace {

using Json = nlohmann::json;

bool plainKey(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// What the reader said, without its tag ("[json.exception.parse_error.101] parse error at
// line 1, column 5: ") and with what it quotes cut short: a number of a hundred thousand
// digits is no use whole in a message.
std::string readerWords(std::string words) {
  if (words.rfind("[json.exception.", 0) == 0) {
    const std::size_t tagEnd = words.find("] ");
    if (tagEnd != std::string::npos) words = words.substr(tagEnd + 2);
    const std::size_t colon = words.find(": ");
    if (words.rfind("parse error", 0) == 0 && colon != std::string::npos)
      words = words.substr(colon + 2);
  }
  constexpr std::size_t longestQuote = 40;
  std::string out;
  for (std::size_t i = 0; i < words.size();) {
    const std::size_t open = words.find('\'', i);
    const std::size_t close = open == std::string::npos ? open : words.find('\'', open + 1);
    if (close == std::string::npos) {
      out += words.substr(i);
      break;
    }
    const std::size_t length = close - open - 1;
    out += words.substr(i, open + 1 - i);
    out += length > longestQuote ? words.substr(open + 1, longestQuote - 3) + "..."
                                 : words.substr(open + 1, length);
    out += '\'';
    i = close + 1;
  }
  for (char& c : out)
    if (uint8_t(c) < 0x20) c = ' '; // one line, whatever the document held
  return out;
}

// Events of the JSON reader that note where a syntax error stands and which keys an
// object repeats (the library would keep the last silently). Builds nothing.
struct SyntaxCheck {
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Each level keeps only its own key: the place is spelled out from them when a
  // problem needs it, so that the memory grows with the document, not with the square of
  // its depth.
  struct Level {
    bool array = false;
    std::size_t count = 0; // elements begun, in an array
    std::string key;
    std::set<std::string> keys;
  };
  std::string_view text;
  std::vector<std::string>& problems;
  std::vector<Level> levels;
  bool tooDeep = false;

  void element() {
    if (!levels.empty() && levels.back().array) ++levels.back().count;
  }
  // The place of the innermost level's current element (levels[0..upTo) spelled out).
  std::string pathOf(std::size_t upTo) const {
    std::string path;
    for (std::size_t i = 0; i < upTo; ++i) {
      const Level& l = levels[i];
      path = l.array ? jsonPath(path, l.count - 1) : jsonPath(path, l.key);
    }
    return path;
  }
  bool open(bool array) {
    element();
    if (levels.size() >= deepestNesting) {
      problems.push_back(pathOf(levels.size()) + ": nested deeper than " +
                         std::to_string(deepestNesting) + " levels");
      tooDeep = true;
      return false; // the reader stops here
    }
    levels.push_back(Level{array, 0, "", {}});
    return true;
  }
  bool null() { return element(), true; }
  bool boolean(bool) { return element(), true; }
  bool number_integer(number_integer_t) { return element(), true; }
  bool number_unsigned(number_unsigned_t) { return element(), true; }
  bool number_float(number_float_t, const string_t&) { return element(), true; }
  bool string(string_t&) { return element(), true; }
  bool binary(binary_t&) { return element(), true; }
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return levels.pop_back(), true; }
  bool end_array() { return levels.pop_back(), true; }
  bool key(string_t& key) {
    Level& l = levels.back();
    l.key = key;
    if (!l.keys.insert(key).second) problems.push_back(pathOf(levels.size()) + ": given twice");
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // Counted as the library counts: lines from 1, columns as bytes read on the line.
    const std::string_view read = text.substr(0, std::min(position, text.size()));
    const std::size_t line = 1 + std::size_t(std::count(read.begin(), read.end(), '\n'));
    const std::size_t lineStart =
        read.rfind('\n') == std::string_view::npos ? 0 : read.rfind('\n') + 1;
    problems.push_back("JSON:" + std::to_string(line) + ":" + std::to_string(position - lineStart) +
                       ": " + readerWords(e.what()));
    return false;
  }
};

} // namespace

bool checkSyntax(std::string_view text, std::vector<std::string>& problems) {
  SyntaxCheck check{text, problems, {}};
  // The reader takes a NUL byte for the end of the text and would let whatever follows it
  // pass unread; JSON has no place for one anywhere.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const std::string_view before = text.substr(0, nul);
    const std::size_t lineStart =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    problems.push_back("JSON:" +
                       std::to_string(1 + std::count(before.begin(), before.end(), '\n')) + ":" +
                       std::to_string(nul - lineStart + 1) +
                       ": a NUL byte, which JSON text cannot hold");
    return false;
  }
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &check);
  return parsed && !check.tooDeep && problems.empty();
}

std::string jsonPath(const std::string& path, const std::string& key) {
  constexpr std::size_t longestShown = 32;
  if (key.size() > longestShown) {
    std::string start = key.substr(0, longestShown);
    while (!start.empty() && (uint8_t(start.back()) & 0xC0) == 0x80) start.pop_back();
    if (!start.empty() && uint8_t(start.back()) >= 0xC0) start.pop_back(); // no half character
    return path + "[" + Json(start).dump(-1, ' ', false, Json::error_handler_t::replace) + "...]";
  }
  if (!plainKey(key))
    return path + "[" + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + "]";
  return path.empty() ? key : path + "." + key;
}

std::string jsonPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

} // namespace cli
