// Ctrl-Z and Ctrl-Y through the whole program: what one step is, where the records end up
// after a run of commands, undos and redos, and what the marker says about them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "roster/history.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"
#include "screen/window.h"
#include "screen_text.h"

using samples::CharacterBuilder;
using testsupport::attrAt;
using testsupport::charAt;
using testsupport::liveScreen;
using testsupport::rowText;
using testsupport::ScriptedBackend;
using testsupport::TempDir;
namespace scan = screen::scan;

namespace {

constexpr char ctrlY = 25, ctrlZ = 26;
constexpr int markerColumn = 67; // 77 - the length of "ROSTER.CHR"

std::vector<roster::CharacterRecord> originalRecords() {
  return {CharacterBuilder("Ann")
              .level(5)
              .curLevel(2)
              .hitPoints(3, 30)
              .gold(50)
              .slot(1, 2, 0, 0)
              .slot(2, 11, 0, 0)
              .build(),
          samples::emptyRecord(), CharacterBuilder("Bo").gold(7).build()};
}

// A run of commands as words: "v" and "esc" open and close the sheet, "g=99" and the like
// give a sheet command a value, "x-esc" leaves a value dialog with Esc, "n=Cy" renames,
// "o1" empties the first object slot and leaves the inventory, "^z" and "^y" undo and
// redo, "r" and "f2" are the main loop's Restore and Save, "pgdn" and "pgup" page.
struct Word {
  const char* word;
  void (*add)(ScriptedBackend&);
};
const std::vector<Word> fixedWords = {
    {"v", [](ScriptedBackend& b) { b.ch('v'); }},
    {"esc", [](ScriptedBackend& b) { b.esc(); }},
    {"^z", [](ScriptedBackend& b) { b.ch(ctrlZ); }},
    {"^y", [](ScriptedBackend& b) { b.ch(ctrlY); }},
    {"r", [](ScriptedBackend& b) { b.ch('r'); }},
    {"f2", [](ScriptedBackend& b) { b.scan(scan::f2); }},
    {"pgdn", [](ScriptedBackend& b) { b.scan(scan::pgDn); }},
    {"pgup", [](ScriptedBackend& b) { b.scan(scan::pgUp); }},
    {"o1", [](ScriptedBackend& b) { b.ch('o').enter().enter().esc(); }},
};

void playWord(ScriptedBackend& backend, const std::string& w) {
  for (const Word& f : fixedWords) {
    if (w == f.word) {
      f.add(backend);
      return;
    }
  }
  if (w.size() > 2 && w[1] == '=') {
    backend.ch(w[0]).text(w.substr(2)).enter();
  } else if (w.size() == 5 && w.substr(1) == "-esc") {
    backend.ch(w[0]).esc();
  } else {
    ADD_FAILURE() << "unknown word " << w;
  }
}

void play(ScriptedBackend& backend, const std::string& words) {
  std::istringstream in(words);
  std::string w;
  while (in >> w) playWord(backend, w);
}

struct Ending {
  std::vector<uint8_t> records; // every slot, as the run left them
  bool modified = false;
  int marker = 0;
  int beeps = 0;
  std::vector<uint8_t> disk;
};

class Undo : public ::testing::Test {
protected:
  void SetUp() override {
    dir.write("ROSTER.CHR", samples::rosterFile(originalRecords()));
    dir.write("ARMOUR.ITM", samples::sampleArmour());
  }
  // Plays the words after the title screen, then looks at what they left, in the loop
  // they ended in.
  Ending run(const std::string& words) {
    dir.write("ROSTER.CHR", samples::rosterFile(originalRecords()));
    Ending e;
    ScriptedBackend backend;
    backend.esc();
    play(backend, words);
    backend.call([&] {
      for (int slot = 1; slot <= roster::roster().recordCount; ++slot) {
        const auto& bytes = roster::record(slot).bytes;
        e.records.insert(e.records.end(), bytes.begin(), bytes.end());
      }
      e.modified = roster::roster().modified;
      e.marker = charAt(liveScreen(), markerColumn, 3);
    });
    const auto result = testsupport::runProgram(backend);
    EXPECT_TRUE(result.exhausted) << words;
    e.beeps = backend.beeps();
    e.disk = dir.read("ROSTER.CHR");
    return e;
  }
  TempDir dir;
};

struct Case {
  const char* words;
  // The same records reached without undo or redo; "" for the records as loaded.
  const char* sameRecordsAs;
  char marker;
  int beeps;
  // The commands whose save the file on disk holds at the end; nullptr: never saved.
  const char* savedAs;
};

TEST_F(Undo, CommandRunsEndInTheirRecordsAndMarker) {
  const std::vector<Case> cases = {
      // Back at the load: no marker; forward again: the marker.
      {"v g=99 ^z", "", ' ', 0, nullptr},
      {"v g=99 ^z ^y", "v g=99", '*', 0, nullptr},
      {"v g=99 h=40 ^z", "v g=99", '*', 0, nullptr},
      {"v g=99 h=40 ^z ^z", "", ' ', 0, nullptr},
      {"v g=99 h=40 ^z ^z ^y ^y", "v g=99 h=40", '*', 0, nullptr},
      // One step per command, the copies it makes included: H stores and copies.
      {"v h=40 ^z", "", ' ', 0, nullptr},
      {"v h-esc", "v h-esc", '*', 0, nullptr},
      {"v h-esc ^z", "", ' ', 0, nullptr},
      // Nothing to undo or redo: a beep, nothing changes.
      {"v ^z", "", ' ', 1, nullptr},
      {"^y", "", ' ', 1, nullptr},
      {"v g=99 ^y", "v g=99", '*', 1, nullptr},
      {"v g=99 ^z ^z", "", ' ', 1, nullptr},
      {"v g=99 ^z ^y ^y", "v g=99", '*', 1, nullptr},
      // Commands that changed no byte and set no marker are no steps.
      {"v x-esc ^z", "", ' ', 1, nullptr},
      {"v g=50 ^z", "", ' ', 1, nullptr},
      {"v g=99 g=99 ^z", "", ' ', 0, nullptr},
      // A new change after an undo drops what could have been redone.
      {"v g=99 ^z h=40 ^y", "v h=40", '*', 1, nullptr},
      {"v g=99 h=40 ^z ^z g=12 ^z", "", ' ', 0, nullptr},
      // Saving keeps the history; the marker follows the records against the save.
      {"v g=99 esc f2 v ^z", "", '*', 0, "v g=99"},
      {"v g=99 esc f2 v ^z ^y", "v g=99", ' ', 0, "v g=99"},
      {"v g=99 h=40 esc f2 v ^z ^z ^y ^y", "v g=99 h=40", ' ', 0, "v g=99 h=40"},
      {"v g=99 esc f2 v h=40 ^z", "v g=99", ' ', 0, "v g=99"},
      // Restore is one step, in the main loop; a Restore that changed nothing but set the
      // marker is one too.
      {"r ^z", "", ' ', 0, nullptr},
      {"r ^z ^y", "r", '*', 0, nullptr},
      {"r f2 r", "r", '*', 0, "r"},
      {"r f2 r ^z", "r", ' ', 0, "r"},
      {"r f2 r ^z ^z", "", '*', 0, "r"},
      // The sheet's own commands undone from the main loop, and the other way round.
      {"v g=99 esc ^z", "", ' ', 0, nullptr},
      {"r v ^z", "", ' ', 0, nullptr},
      // Whichever character is on show: the step goes back where it was made.
      {"v pgdn g=1 pgup ^z", "", ' ', 0, nullptr},
      {"v pgdn g=1 pgup g=2 ^z ^z ^y", "v pgdn g=1", '*', 0, nullptr},
      // Names and the inventory editor's visit, its compaction included, are one step each.
      {"v n=Cy ^z", "", ' ', 0, nullptr},
      {"v n=Cy ^z ^y", "v n=Cy", '*', 0, nullptr},
      {"v o1 ^z", "", ' ', 0, nullptr},
      {"v o1 ^z ^y", "v o1", '*', 0, nullptr},
  };
  const auto original = samples::rosterFile(originalRecords());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const Ending got = run(c.words);
    const Ending same = run(c.sameRecordsAs);
    EXPECT_EQ(got.records, same.records);
    EXPECT_EQ(got.marker, c.marker);
    EXPECT_EQ(got.modified, c.marker == '*');
    EXPECT_EQ(got.beeps, c.beeps);
    if (c.savedAs) {
      std::string saving = c.savedAs;
      saving += std::string(saving[0] == 'v' ? " esc" : "") + " f2";
      const Ending saved = run(saving);
      EXPECT_EQ(got.disk, saved.disk);
      EXPECT_NE(got.disk, original);
    } else {
      EXPECT_EQ(got.disk, original);
    }
  }
}

// The equivalents above must really differ from the load where they say so, or the
// table would prove nothing.
TEST_F(Undo, TheTablesEquivalentsAreChanges) {
  const Ending loaded = run("");
  for (const char* words : {"v g=99", "v h=40", "v h-esc", "v n=Cy", "v o1", "r", "v pgdn g=1"}) {
    SCOPED_TRACE(words);
    EXPECT_NE(run(words).records, loaded.records);
  }
}

TEST_F(Undo, TheSheetShowsTheUndoneValueAtOnce) {
  screen::TextScreen before{}, changed{}, undone{}, redone{};
  ScriptedBackend backend;
  backend.esc().ch('v').call([&] { before = liveScreen(); });
  backend.ch('h').text("40").enter().call([&] { changed = liveScreen(); });
  backend.ch(ctrlZ).call([&] { undone = liveScreen(); });
  backend.ch(ctrlY).call([&] { redone = liveScreen(); });
  testsupport::runProgram(backend);
  EXPECT_EQ(rowText(changed, 8, 4, 26), "Max HP: 40" + std::string(13, ' '));
  // Undone: the sheet as it was before H, cell for cell, the brown maximum included.
  EXPECT_EQ(undone, before);
  EXPECT_EQ(attrAt(undone, 12, 8), 0x76);
  EXPECT_EQ(redone, changed);
  EXPECT_EQ(charAt(redone, markerColumn, 3), '*');
  EXPECT_EQ(screen::windowDepth(), 2u); // still in the sheet
}

TEST_F(Undo, TheMainLoopChangesOnlyTheMarker) {
  screen::TextScreen before{}, restored{}, undone{};
  ScriptedBackend backend;
  backend.esc().call([&] { before = liveScreen(); });
  backend.ch('r').call([&] { restored = liveScreen(); });
  backend.ch(ctrlZ).call([&] { undone = liveScreen(); });
  testsupport::runProgram(backend);
  auto marked = before;
  marked[screen::cellIndex(markerColumn, 3)].ch = '*';
  EXPECT_EQ(restored, marked);
  EXPECT_EQ(undone, before);
}

// The history reaches back at least 100 steps over the whole run; beyond what it holds,
// the oldest steps are gone and the undo stops at the oldest one kept.
TEST_F(Undo, HistoryDepth) {
  const auto words = [](int from, int to, const char* tail) {
    std::string w = "v";
    for (int g = from; g <= to; ++g) w += " g=" + std::to_string(g);
    return w + tail;
  };
  std::string undos;
  for (int i = 0; i < 150; ++i) undos += " ^z";
  Ending e = run(words(1, 150, undos.c_str()));
  EXPECT_EQ(e.records, run("").records);
  EXPECT_EQ(e.beeps, 0);
  EXPECT_EQ(e.marker, ' ');

  const int depth = int(roster::historyDepth);
  std::string all;
  for (int i = 0; i < depth + 5; ++i) all += " ^z";
  e = run(words(1, depth + 5, all.c_str()));
  EXPECT_EQ(e.beeps, 5);
  EXPECT_EQ(e.records, run(words(1, 5, "")).records); // the first five steps are gone
  EXPECT_EQ(e.marker, '*');
}

} // namespace
