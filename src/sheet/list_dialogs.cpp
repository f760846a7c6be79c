// The ability-score and spell-level lists: five entries each, Enter changes the one under
// the bar through the value-change dialog and the entry is rewritten in place.
#include "sheet/list_dialogs.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "roster/record.h"
#include "roster/roster.h"
#include "screen/pick_list.h"
#include "screen/text_screen.h"
#include "screen/toolkit.h"
#include "screen/window.h"
#include "sheet/value_dialog.h"

namespace sheet {
namespace {

constexpr int entryCount = 5;
constexpr uint8_t abilityWidth = 19, spellWidth = 11;
// Where the value dialog opens over the list.
constexpr uint8_t valueColumn = 22, valueRow = 8, valueShadow = 2;

using Entries = std::array<std::string, entryCount>;

struct ListDialog {
  std::string_view title;
  std::string_view status;
  int right; // the box spans columns 31 to `right`, rows 8 to 14
  uint8_t width;
  std::string (*entry)(int k);
  void (*change)(int k);
};

std::string entryText(const roster::NameTable& names, int k, uint8_t value, uint8_t width) {
  std::string text = names[std::size_t(k - 1)] + ": " + numberText(value);
  if (text.size() > width) text.resize(width);
  return text;
}

// An ability change sets the maximum, and the current score follows it whatever the value
// dialog gave back; the dialog itself marks a real change.
void changeAbility(int k) {
  roster::CharacterRecord& record = roster::currentRecord();
  const int32_t value = changeValue(roster::abilityNames[std::size_t(k - 1)], valueColumn,
                                    valueRow, valueShadow, record.maxAbility(k), 0, 255);
  record.setMaxAbility(k, uint8_t(value));
  record.setCurAbility(k, uint8_t(value));
}

void changeSpellLevel(int k) {
  roster::CharacterRecord& record = roster::currentRecord();
  const std::string label = roster::spellClassNames[std::size_t(k - 1)] + " level";
  const int32_t value =
      changeValue(label, valueColumn, valueRow, valueShadow, record.spellLevel(k), 0, 8);
  record.setSpellLevel(k, uint8_t(value));
}

const ListDialog abilityDialog{"ABILITY SCORES",
                               " Choose ability score to change or press ~Esc",
                               53,
                               abilityWidth,
                               abilityScoreEntry,
                               changeAbility};
const ListDialog spellDialog{"SPELL LEVELS",
                             " Choose spell level to change or press ~Esc",
                             45,
                             spellWidth,
                             spellLevelEntry,
                             changeSpellLevel};

void runListDialog(const ListDialog& dialog) {
  Entries entries;
  for (int k = 1; k <= entryCount; ++k) entries[std::size_t(k - 1)] = dialog.entry(k);
  screen::openDialog(31, 8, dialog.right, 14, dialog.title, 2);
  int16_t selected = 1, top = 1;
  uint16_t key = 0;
  screen::Redraw redraw = screen::Redraw::page;
  while (key != screen::keyEsc) {
    // Again on every pass: the value dialog leaves its own status line behind it.
    screen::showStatus(dialog.status);
    screen::pickFromList(entries, dialog.width, entryCount, selected, top, key, redraw);
    redraw = screen::Redraw::none;
    if (key != screen::keyEnter) continue;
    dialog.change(selected);
    entries[std::size_t(selected - 1)] = dialog.entry(selected);
    redraw = screen::Redraw::selectedLine;
  }
  screen::popWindow();
}

} // namespace

std::string abilityScoreEntry(int k) {
  const uint8_t value = roster::currentRecord().maxAbility(k);
  return entryText(roster::abilityNames, k, value, abilityWidth);
}

std::string spellLevelEntry(int k) {
  const uint8_t value = roster::currentRecord().spellLevel(k);
  return entryText(roster::spellClassNames, k, value, spellWidth);
}

void changeAbilityScores() { runListDialog(abilityDialog); }

void changeSpellLevels() { runListDialog(spellDialog); }

} // namespace sheet
