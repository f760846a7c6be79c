// The texts the editor shows about itself and the game, set once at start-up.
#pragma once

#include <string>
#include <string_view>

namespace roster {

struct TitleTexts {
  std::string gameTitle;
  std::string editorTitle;
  std::string versionText;
  std::string creditText;
  std::string authorText;
};

TitleTexts& titles();
void setTitleTexts();

inline constexpr std::string_view mainStatusText =
    " ~F2~-Save  ~Alt-X~-Quit  ~Shift-F10~-Title  ~Alt-A~-Author Info  ~Alt-G~-Game Version";

} // namespace roster
