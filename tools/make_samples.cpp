// Writes the bundled sample roster and object files into a directory, for `make run`
// and for trying the editor by hand.
#include <iostream>
#include <string>

#include "sample_data.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  const bool ok = samples::writeFile(dir + "/ROSTER.CHR", samples::sampleRoster()) &&
                  samples::writeFile(dir + "/WEAPONS.ITM", samples::sampleWeapons()) &&
                  samples::writeFile(dir + "/ARMOUR.ITM", samples::sampleArmour());
  if (!ok) {
    std::cerr << "make-samples: cannot write into " << dir << '\n';
    return 1;
  }
  return 0;
}
