// The one selection control: a highlight bar over a list of short texts inside the
// current window, with a scroll mark in the frame below it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace screen {

// items[i - 1] is item i; each is shown cut to `capacity` characters. selected and top
// are 1-based and belong to the caller. Returns (in key) 13, 27, a control code 1..26 or
// 256 + scan code for F1..F10. redraw: 2 everything, 1 the selected line, else nothing.
// On return selected and top lie inside the list and its page, whatever they were.
void pickFromList(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                  int16_t& selected, int16_t& top, uint16_t& key, int redraw);

// A choice: the whole page drawn, then the list runs until Enter or Esc, which it returns;
// the other keys that end pickFromList choose nothing here.
uint16_t pickEnterOrEsc(std::span<const std::string> items, uint8_t capacity, uint16_t count,
                        int16_t& selected, int16_t& top);

} // namespace screen
