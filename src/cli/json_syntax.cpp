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

// Events of the JSON reader that note where a syntax error stands and which keys an
// object repeats (the library would keep the last silently). Builds nothing.
struct SyntaxCheck {
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  struct Level {
    bool array = false;
    std::size_t count = 0; // elements begun, in an array
    std::string path, key;
    std::set<std::string> keys;
  };
  std::string_view text;
  std::vector<std::string>& problems;
  std::vector<Level> levels;

  void element() {
    if (!levels.empty() && levels.back().array) ++levels.back().count;
  }
  std::string childPath() const {
    if (levels.empty()) return "";
    const Level& l = levels.back();
    return l.array ? jsonPath(l.path, l.count) : jsonPath(l.path, l.key);
  }
  bool open(bool array) {
    Level next{array, 0, childPath(), "", {}};
    element();
    levels.push_back(std::move(next));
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
    if (!l.keys.insert(key).second) problems.push_back(jsonPath(l.path, key) + ": given twice");
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // Counted as the library counts: lines from 1, columns as bytes read on the line.
    const std::string_view read = text.substr(0, std::min(position, text.size()));
    const std::size_t line = 1 + std::size_t(std::count(read.begin(), read.end(), '\n'));
    const std::size_t lineStart =
        read.rfind('\n') == std::string_view::npos ? 0 : read.rfind('\n') + 1;
    std::string reason = e.what();
    const std::size_t colon = reason.find(": ");
    if (colon != std::string::npos) reason = reason.substr(colon + 2);
    problems.push_back("JSON:" + std::to_string(line) + ":" + std::to_string(position - lineStart) +
                       ": " + reason);
    return false;
  }
};

} // namespace

bool checkSyntax(std::string_view text, std::vector<std::string>& problems) {
  SyntaxCheck check{text, problems, {}};
  const bool parsed = Json::sax_parse(text, &check);
  return parsed && problems.empty();
}

std::string jsonPath(const std::string& path, const std::string& key) {
  if (!plainKey(key))
    return path + "[" + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + "]";
  return path.empty() ? key : path + "." + key;
}

std::string jsonPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

} // namespace cli
