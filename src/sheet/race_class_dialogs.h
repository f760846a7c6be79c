// The R and C commands of the sheet: race and class chosen from the game's lists.
#pragma once

namespace sheet {

void chooseRace();
void chooseClass();

} // namespace sheet
