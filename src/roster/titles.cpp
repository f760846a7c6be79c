// Values of the title texts.
#include "roster/titles.h"

// The build names the edition (src/roster/CMakeLists.txt); a compile outside it gets Linux.
#ifndef VANTOR_CREDIT_TEXT
#define VANTOR_CREDIT_TEXT "A roster editor for Linux"
#endif

namespace roster {
namespace {
TitleTexts state;
} // namespace

TitleTexts& titles() { return state; }

void setTitleTexts() {
  state.gameTitle = "Bard's Tale Construction Set";
  state.editorTitle = "Vantor Character Editor";
  state.versionText = "Version 1.0";
  state.creditText = VANTOR_CREDIT_TEXT;
  state.authorText = "by the vantor developers";
}

} // namespace roster
