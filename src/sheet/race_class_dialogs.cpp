// The R and C commands of the sheet: the game's race and class names in a pick list that
// opens on the character's present choice. Only the race or class byte is ever written.
#include "sheet/race_class_dialogs.h"

#include <cstdint>
#include <string_view>

#include "roster/record.h"
#include "roster/roster.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace sheet {
namespace {

using roster::CharacterRecord;

struct ChoiceBox {
  int x1, y1, x2, y2;
  std::string_view title;
  std::string_view status;
  uint8_t (CharacterRecord::*read)() const; // the one field the choice changes
  void (CharacterRecord::*write)(uint8_t);
};

constexpr ChoiceBox raceBox{30, 6, 41, 14, "RACES", " Choose new race or press ~Esc",
                            &CharacterRecord::race, &CharacterRecord::setRace};
constexpr ChoiceBox classBox{30, 4, 45, 18, "CLASSES", " Choose new class or press ~Esc",
                             &CharacterRecord::charClass, &CharacterRecord::setCharClass};

// Shows the table in its box with entry `index` + 1 under the bar; an index the table does
// not have opens on the first entry. Returns true with the chosen index on Enter.
bool chooseFrom(const ChoiceBox& box, const roster::NameTable& table, uint8_t index,
                uint8_t& chosen) {
  screen::openDialog(box.x1, box.y1, box.x2, box.y2, box.title, 2);
  screen::showStatus(box.status);
  const uint16_t count = uint16_t(table.count());
  int16_t selected = index < count ? int16_t(index + 1) : 1;
  int16_t top = 1;
  const uint16_t key = screen::pickEnterOrEsc(table.items, table.capacity, count, selected, top);
  screen::popWindow();
  if (key != screen::keyEnter) return false;
  chosen = uint8_t(selected - 1);
  return true;
}

void chooseField(const ChoiceBox& box, const roster::NameTable& table) {
  CharacterRecord& record = roster::currentRecord();
  uint8_t chosen = 0;
  if (!chooseFrom(box, table, (record.*box.read)(), chosen)) return;
  (record.*box.write)(chosen);
  roster::markModified(true);
}

} // namespace

void chooseRace() { chooseField(raceBox, roster::raceNames); }

void chooseClass() { chooseField(classBox, roster::classNames); }

} // namespace sheet
