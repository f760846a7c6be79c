// The one selection control: a highlight bar over a list of short texts inside the
// current window, with a scroll mark in the frame below it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace screen {

// What a call draws before it reads keys.
enum class Redraw {
  none,         // the list is on screen as the last call left it
  selectedLine, // the caller changed the selected item's text
  page,         // the whole page, as on a first call
};

// Keys beyond the usual ones that end a call, for a list that does more than choose.
struct EndingKeys {
  bool characters = false;                 // codes 28..255 come back as themselves
  std::span<const uint8_t> scanCodes = {}; // these extended keys come back as 256 + scan code
};

// items[i - 1] is item i; each is shown cut to `capacity` characters. selected and top
// are 1-based and belong to the caller. Returns (in key) 13, 27, a control code 1..26 or
// 256 + scan code for F1..F10. Positions the caller got wrong redraw the page whatever
// `redraw` asks; on return selected and top lie inside the list and its page.
void pickFromList(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                  int16_t& selected, int16_t& top, uint16_t& key, Redraw redraw,
                  const EndingKeys& ending = {});

// A choice: the whole page drawn, then the list runs until Enter or Esc, which it returns;
// the other keys that end pickFromList choose nothing here.
uint16_t pickEnterOrEsc(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                        int16_t& selected, int16_t& top);

} // namespace screen
