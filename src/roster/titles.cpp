// Values of the title texts.
#include "roster/titles.h"

namespace roster {
namespace {
TitleTexts state;
} // namespace

TitleTexts& titles() { return state; }

void setTitleTexts() {
  state.gameTitle = "Bard's Tale Construction Set";
  state.editorTitle = "Vantor Character Editor";
  state.versionText = "Version 1.0";
  state.creditText = "For Linux, Windows and the web";
  state.authorText = "by the vantor developers";
}

} // namespace roster
