// --export and --import through the command line: the roster files they read and write,
// what reaches standard output and standard error, and the exit status. The document's
// own rules are in roster_json_test; here they meet real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "roster/character_slots.h"
#include "roster/roster.h"
#include "run_editor.h"
#include "sample_data.h"
#include "screen/text_screen.h"

using Json = nlohmann::ordered_json;
using roster::CharacterRecord;
using samples::Bytes;
using samples::CharacterBuilder;
using testsupport::ScriptedBackend;
using testsupport::TempDir;

namespace {

struct Ran {
  int status = -1;
  std::string out, errors;
};

// vantor with `args`, standard input reading `input`. These commands never take the
// display.
Ran vantor(const std::vector<std::string>& args, const std::string& input = "") {
  testsupport::resetAll();
  ScriptedBackend backend;
  std::istringstream in(input);
  std::ostringstream out, errors;
  Ran ran;
  ran.status = cli::runCommandLine(args, backend, in, out, errors);
  EXPECT_FALSE(backend.opened());
  ran.out = out.str();
  ran.errors = errors.str();
  return ran;
}

Bytes bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// What any save of the roster in `file` writes: its occupied whole records among the
// first 100, in order.
Bytes savedForm(const Bytes& file) {
  Bytes out;
  const std::size_t records = std::min<std::size_t>(file.size() / 94, 100);
  for (std::size_t i = 0; i < records; ++i)
    if (file[94 * i] != 0) out.insert(out.end(), file.begin() + long(94 * i),
                                      file.begin() + long(94 * (i + 1)));
  return out;
}

std::string exported(const std::string& roster) {
  const Ran ran = vantor({"--export", roster});
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_EQ(ran.errors, "");
  return ran.out;
}

// The one line every import that went well prints: "vantor: NAME: ..." (or "NAME created").
bool isSummary(const std::string& errors, const std::string& roster) {
  const bool named = errors.starts_with("vantor: " + roster + ": ") ||
                     errors.starts_with("vantor: " + roster + " created: ");
  return named && errors.find('\n') == errors.size() - 1;
}

void importInto(const std::string& roster, const std::string& document) {
  const Ran ran = vantor({"--import", "-", roster}, document);
  EXPECT_EQ(ran.status, 0) << ran.errors;
  EXPECT_TRUE(isSummary(ran.errors, roster)) << ran.errors;
  EXPECT_EQ(ran.out, "");
}

// A file the game could have written: whole records, 100 at most.
bool wholeSize(const Bytes& file) { return file.size() % 94 == 0 && file.size() <= 9400; }

std::string notWhole(const std::string& name, const Bytes& file) {
  return name + " is not a whole roster (" + std::to_string(file.size()) + " bytes)";
}

std::string readWarning(const std::string& name, const Bytes& file) {
  const std::size_t read = std::min<std::size_t>(file.size() / 94, 100) * 94;
  return "vantor: warning: " + notWhole(name, file) + ": only the first " + std::to_string(read) +
         " are read\n";
}

// Why a file of records does not look like a roster, counted here from its bytes: most of
// its occupied records (among the first 100) with a race past 6 or a class past 12. ""
// when it does.
std::string oddRecords(const Bytes& file) {
  int occupied = 0, odd = 0;
  for (std::size_t at = 0; at + 94 <= std::min<std::size_t>(file.size(), 9400); at += 94) {
    if (file[at] == 0) continue;
    ++occupied;
    if (file[at + 18] > 6 || file[at + 19] > 12) ++odd;
  }
  if (2 * odd <= occupied) return "";
  return std::to_string(odd) + " of its " + std::to_string(occupied) +
         " characters have no race or class of the game";
}

// The editor's own save of `name`: F2 after the title screen, then quit.
Bytes savedByEditor(const TempDir& dir, const std::string& name) {
  ScriptedBackend backend;
  backend.esc().scan(screen::scan::f2).scan(screen::scan::altX);
  const testsupport::RunResult run = testsupport::runProgram(backend, {name});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(run.exhausted);
  return dir.read(name);
}

// The sample roster holds an empty slot, which every save drops; so the round trip gives
// what the editor's F2 writes, and from then on the file itself.
TEST(JsonRoundTrip, TheSampleRosterComesBackAsTheEditorSavesIt) {
  TempDir dir;
  const Bytes sample = samples::sampleRoster();
  for (const char* name : {"ORIGINAL.CHR", "COPY.CHR", "F2.CHR"}) dir.write(name, sample);
  const std::string document = exported("ORIGINAL.CHR");
  importInto("COPY.CHR", document);
  importInto("NEW.CHR", document); // a roster that was not there
  const Bytes f2 = savedByEditor(dir, "F2.CHR");
  EXPECT_EQ(f2, savedForm(sample));
  EXPECT_EQ(dir.read("COPY.CHR"), f2);
  EXPECT_EQ(dir.read("NEW.CHR"), f2);
  EXPECT_EQ(dir.read("ORIGINAL.CHR"), sample);
  importInto("COPY.CHR", exported("COPY.CHR"));
  EXPECT_EQ(dir.read("COPY.CHR"), f2);
}

// Random bytes: names without a zero byte or with any code, races and levels no dialog
// would write, empty slots, short tails, more than 100 records.
TEST(JsonRoundTrip, RostersOfRandomBytesComeBackByteForByte) {
  TempDir dir;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const bool whole = seed % 2 == 0; // whole records, none empty: the file is a save's
    const std::size_t size = whole ? 94 * (1 + random() % 100) : random() % 9700;
    Bytes file(size);
    for (uint8_t& b : file) b = uint8_t(random());
    for (std::size_t at = 0; whole && at < size; at += 94)
      if (file[at] == 0) file[at] = 1;
    dir.write("RANDOM.CHR", file);
    dir.write("COPY.CHR", file);
    if (savedForm(file).empty()) {
      const Ran ran = vantor({"--export", "RANDOM.CHR"});
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.errors, "vantor: There are no characters in RANDOM.CHR.\n");
      continue;
    }
    // Random races and classes are seldom the game's: such a file does not look like a
    // roster, which is said as a file that is no whole roster is, and the import then
    // needs --force.
    const std::string odd = oddRecords(file);
    if (!wholeSize(file) || !odd.empty()) {
      const auto doubt = [&odd](const std::string& name, const char* end) {
        return odd.empty() ? std::string()
                           : "vantor: warning: " + name + " does not look like a roster: " + odd + end;
      };
      const Ran ran = vantor({"--export", "RANDOM.CHR"});
      EXPECT_EQ(ran.status, 0);
      EXPECT_EQ(ran.errors, (wholeSize(file) ? "" : readWarning("RANDOM.CHR", file)) +
                                doubt("RANDOM.CHR", "\n"));
      const Ran refused = vantor({"--import", "-", "COPY.CHR"}, ran.out);
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(dir.read("COPY.CHR"), file);
      const Ran forced = vantor({"--import", "-", "--force", "COPY.CHR"}, ran.out);
      EXPECT_EQ(forced.status, 0);
      const std::string cut = wholeSize(file) ? ""
                                              : "vantor: warning: " + notWhole("COPY.CHR", file) +
                                                    ": saving keeps " +
                                                    std::to_string(savedForm(file).size()) +
                                                    " of them\n";
      const std::string said = cut + doubt("COPY.CHR", "\n");
      EXPECT_EQ(forced.errors.substr(0, said.size()), said);
      EXPECT_TRUE(isSummary(forced.errors.substr(said.size()), "COPY.CHR")) << forced.errors;
      EXPECT_EQ(dir.read("COPY.CHR"), savedForm(file));
      continue;
    }
    const std::string document = exported("RANDOM.CHR");
    importInto("COPY.CHR", document);
    EXPECT_EQ(dir.read("COPY.CHR"), whole ? file : savedForm(file));
    std::filesystem::remove(dir.path() / "NEW.CHR");
    importInto("NEW.CHR", document);
    EXPECT_EQ(dir.read("NEW.CHR"), savedForm(file));
  }
}

// The roster every import case starts from: Ann in slot 1, an empty slot 2, Bob in 3.
const CharacterRecord ann = CharacterBuilder("Ann").level(4).gold(77).build();
const CharacterRecord bob = CharacterBuilder("Bob").race(2).charClass(3).build();
Bytes baseRoster() { return samples::rosterFile({ann, samples::emptyRecord(), bob}); }

// The exported document of the base roster, changed by `edit`.
std::function<std::string(const std::string&)> edited(std::function<void(Json&)> edit) {
  return [edit](const std::string& exportedText) {
    Json doc = Json::parse(exportedText);
    edit(doc);
    return doc.dump(2);
  };
}

std::function<std::string(const std::string&)> literal(std::string document) {
  return [document](const std::string&) { return document; };
}

std::string header(const std::string& characters) {
  return R"({"format": "vantor-roster", "version": 1, "characters": [)" + characters + "]}";
}

CharacterRecord made(const std::function<void(CharacterRecord&)>& fill) {
  CharacterRecord r;
  fill(r);
  return r;
}

std::string hexOf(const CharacterRecord& r) {
  std::string hex;
  for (uint8_t b : r.bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

struct ImportCase {
  const char* what;
  std::function<std::string(const std::string&)> document; // from the base's export
  std::vector<CharacterRecord> after;                        // the file's records
  std::string errors; // when not empty: the import fails with these words (or, for a
                      // syntax error, words that start so) and the file is untouched
};

TEST(JsonImport, DocumentsChangeTheBytesTheyNameOrNothingAtAll) {
  const CharacterRecord richAnn = made([](CharacterRecord& r) {
    r = ann;
    r.setGold(5000);
  });
  // A character without raw bytes starts as the editor's new character does.
  const CharacterRecord cid = made([](CharacterRecord& r) {
    r = roster::newCharacter();
    r.setName("Cid");
    r.setRace(2);
    r.setCharClass(3);
    r.setLevel(3);
    r.setCurLevel(3);
    r.setMaxHP(20);
    r.setCurHP(20);
  });
  const CharacterRecord aerwen = made([](CharacterRecord& r) {
    r = bob;
    r.setName("\x92rwen \x81"); // Æ and ü in code page 437
  });
  const std::string c0 = "vantor: characters[0]";
  std::string ninetyNine;
  for (int i = 0; i < 99; ++i) ninetyNine += std::string(i ? "," : "") + R"({"name": "N"})";
  const std::vector<ImportCase> cases = {
      {"as exported: only the empty slot goes, as in every save", edited([](Json&) {}),
       {ann, bob}, ""},
      {"gold, as jq would set it",
       edited([](Json& d) { d["characters"][0]["gold"] = 5000; }), {richAnn, bob}, ""},
      {"a new character fills the empty slot",
       literal(header(R"({"name": "Cid", "race": "Dwarf", "class": "Bard", "level": 3,
                        "maxHP": 20})")),
       {ann, cid, bob}, ""},
      {"a slot past the end", literal(header(R"({"slot": 7, "raw": ")" + hexOf(cid) + "\"}")),
       {ann, bob, cid}, ""},
      {"raw alone replaces a slot byte for byte",
       literal(header(R"({"slot": 3, "raw": ")" + hexOf(cid) + "\"}")), {ann, cid}, ""},
      {"a name beyond ASCII",
       edited([](Json& d) { d["characters"][1]["name"] = "\u00C6rwen \u00FC"; }),
       {ann, aerwen}, ""},
      {"no characters rewrites the roster as it is", literal(header("")), {ann, bob}, ""},
      {"a slot alone starts from zeros, which is no character",
       literal(header(R"({"slot": 1, "gold": 5000})")), {},
       c0 + ": has no name (a record whose first byte is 0 is an empty slot)\n"},
      {"not JSON", literal("{\"format\": \"vantor-roster\",\n  \"version\": 1,,"), {},
       "vantor: JSON:2:16: syntax error while parsing object key"},
      {"an unknown key", edited([](Json& d) { d["characters"][0]["glod"] = 1; }), {},
       c0 + ".glod: unknown key\n"},
      {"a value out of range", edited([](Json& d) { d["characters"][1]["level"] = 0; }), {},
       "vantor: characters[1].level: 0 is out of range (1 to 99)\n"},
      {"a wrong type", edited([](Json& d) { d["characters"][0]["gold"] = "lots"; }), {},
       c0 + ".gold: must be a whole number, not \"lots\"\n"},
      {"a slot outside the roster", literal(header(R"({"slot": 0, "name": "Z"})")), {},
       c0 + ".slot: 0 is out of range (1 to 100)\n"},
      {"more than 100 characters", literal(header(ninetyNine)), {},
       "vantor: characters[98]: no room: a roster holds 100 characters at most\n"},
      {"a name code page 437 cannot hold",
       edited([](Json& d) { d["characters"][0]["name"] = "\u20ACuro"; }), {},
       c0 + ".name: \"\u20ACuro\" holds U+20AC, which code page 437 has no character for\n"},
      {"one bad character spoils the whole document",
       edited([](Json& d) {
         d["characters"][0]["gold"] = 1;
         d["characters"][1]["race"] = "Orc";
       }),
       {},
       "vantor: characters[1].race: \"Orc\" is not a race (Human, Elf, Dwarf, Hobbit, "
       "Half-elf, Half-orc, Gnome)\n"},
      {"another format", edited([](Json& d) { d["format"] = "roster"; }), {},
       "vantor: format: must be \"vantor-roster\", not \"roster\"\n"},
  };
  TempDir dir;
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("ROSTER.CHR", baseRoster());
    const std::string document = c.document(exported("ROSTER.CHR"));
    const Ran ran = vantor({"--import", "-"}, document);
    EXPECT_EQ(ran.out, "");
    if (c.errors.empty()) {
      EXPECT_EQ(ran.status, 0) << ran.errors;
      EXPECT_TRUE(isSummary(ran.errors, "ROSTER.CHR")) << ran.errors;
      EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(c.after));
    } else {
      EXPECT_EQ(ran.status, 1);
      if (c.errors.back() == '\n') EXPECT_EQ(ran.errors, c.errors);
      else EXPECT_EQ(ran.errors.substr(0, c.errors.size()), c.errors) << ran.errors;
      EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"ROSTER.CHR"}) << "no file left behind";
  }
}

// A character without raw bytes starts from the editor's new character, each field at the
// least value its dialog accepts, objects empty; a maximum the document gives brings its
// current value along, as the sheet's dialogs do.
TEST(JsonImport, ACharacterWithoutRawStartsAsANewOneInTheEditor) {
  const auto newbie = [](const std::function<void(CharacterRecord&)>& more) {
    CharacterRecord r;
    r.bytes.fill(0);
    r.bytes[0] = 'N', r.bytes[1] = 'e', r.bytes[2] = 'w';
    r.bytes[73] = r.bytes[72] = 1; // level, current level
    r.bytes[32] = r.bytes[34] = 1; // max and current hit points (low bytes)
    r.bytes[83] = 1;               // attacks
    for (int k = 0; k < 8; ++k) r.bytes[41 + 2 * k] = 64; // every object slot empty
    more(r);
    return r;
  };
  const struct {
    const char* what;
    std::string character;
    CharacterRecord expected;
  } cases[] = {
      {"a name alone", R"({"name": "New"})", newbie([](CharacterRecord&) {})},
      {"maximums carry their current values",
       R"({"name": "New", "level": 4, "maxHP": 30, "maxSP": 6,
           "abilities": {"iq": {"max": 17}, "luck": {"max": 9, "current": 2}}})",
       newbie([](CharacterRecord& r) {
         r.setLevel(4), r.setCurLevel(4), r.setMaxHP(30), r.setCurHP(30);
         r.setMaxSP(6), r.setCurSP(6);
         r.setMaxAbility(2, 17), r.setCurAbility(2, 17);
         r.setMaxAbility(5, 9), r.setCurAbility(5, 2);
       })},
      {"a current value given stays as given",
       R"({"name": "New", "maxHP": 30, "currentHP": 12, "currentLevel": 0})",
       newbie([](CharacterRecord& r) { r.setMaxHP(30), r.setCurHP(12), r.setCurLevel(0); })},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("ROSTER.CHR", baseRoster());
    const Ran ran = vantor({"--import", "-"}, header(c.character));
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile({ann, c.expected, bob}));
  }
  // The defaults are the least values: a document may not go below them.
  dir.write("ROSTER.CHR", baseRoster());
  const Ran low = vantor({"--import", "-"}, header(R"({"name": "New", "level": 0})"));
  EXPECT_EQ(low.status, 1);
  EXPECT_EQ(low.errors, "vantor: characters[0].level: 0 is out of range (1 to 99)\n");
  EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
}

// --replace: the roster becomes the document, so a new slot moves a character and leaving
// one out deletes it; without it the same documents keep what the roster had.
TEST(JsonImport, ReplaceMakesTheRosterExactlyTheDocument) {
  const auto edit = [](std::function<void(Json&)> change) {
    return edited(std::move(change));
  };
  const CharacterRecord cid = made([](CharacterRecord& r) {
    r = roster::newCharacter();
    r.setName("Cid");
  });
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> document;
    std::vector<CharacterRecord> withReplace, without;
  } cases[] = {
      {"Ann moves behind Bob", edit([](Json& d) { d["characters"][0]["slot"] = 5; }),
       {bob, ann}, {ann, bob, ann}},
      {"Ann left out is deleted", edit([](Json& d) { d["characters"].erase(0); }), {bob},
       {ann, bob}},
      {"a character without a slot fills the first gap",
       edit([](Json& d) { d["characters"].push_back({{"name", "Cid"}}); }), {ann, cid, bob},
       {ann, cid, bob}},
      {"a slot past the end", literal(header(R"({"slot": 9, "name": "Cid"})")), {cid},
       {ann, bob, cid}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool replace : {true, false}) {
      dir.write("ROSTER.CHR", baseRoster());
      const std::string document = c.document(exported("ROSTER.CHR"));
      // The option right after --import, as the usage shows it, or anywhere else.
      std::vector<std::string> args = {"--import", "-"};
      if (replace) args.insert(args.begin() + (c.what[0] == 'A' ? 1 : 0), "--replace");
      const Ran ran = vantor(args, document);
      EXPECT_EQ(ran.status, 0) << ran.errors;
      EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(replace ? c.withReplace : c.without))
          << "replace " << replace;
    }
  }
  // All or nothing: a document with a fault, or one that would leave no character,
  // changes nothing.
  const struct {
    std::string document;
    std::string errors;
  } refused[] = {
      {header(R"({"slot": 2, "name": "Cid"}, {"name": "Dee", "gold": -1})"),
       "vantor: characters[1].gold: -1 is out of range (0 to 2147483647)\n"},
      {header(""), "vantor: characters: --replace needs one character at least (a roster "
                   "without any cannot be edited)\n"},
  };
  for (const auto& r : refused) {
    dir.write("ROSTER.CHR", baseRoster());
    const Ran ran = vantor({"--import", "-", "--replace"}, r.document);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.errors, r.errors);
    EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
  }
  // Only --import takes it.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--replace"}, {"--replace", "--list"}, {"--export", "--replace"}}) {
    const Ran ran = vantor(args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.errors, "vantor: --replace goes with --import only\n"
                          "Try 'vantor --help' for more information.\n");
    EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
  }
}

// Exporting and listing only read: a roster without write permission is fine for them,
// and stays as it was. Importing into it is refused as the editor refuses it.
TEST(JsonCommands, ExportAndListReadARosterTheEditorCannotWrite) {
  TempDir dir;
  dir.write("ROSTER.CHR", baseRoster());
  const std::string writable = exported("ROSTER.CHR");
  const std::string listed = vantor({"--list"}).out;
  ASSERT_EQ(::chmod((dir.path() / "ROSTER.CHR").c_str(), 0444), 0);
  EXPECT_EQ(exported("ROSTER.CHR"), writable);
  const Ran list = vantor({"-l"});
  EXPECT_EQ(list.status, 0) << list.errors;
  EXPECT_EQ(list.out, listed);
  const Ran import = vantor({"--import", "-"}, writable);
  EXPECT_EQ(import.status, 1);
  // It can be read: the user hears how to make it writable.
  EXPECT_EQ(import.errors,
            "vantor: ROSTER.CHR is read-only; make it writable with chmod u+w ROSTER.CHR\n");
  EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "ROSTER.CHR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST(JsonCommands, ARosterThatIsNotThereIsMadeByImportAlone) {
  TempDir dir;
  dir.write("ROSTER.CHR", baseRoster());
  const std::string document = exported("ROSTER.CHR");
  const Ran missing = vantor({"--export", "new.chr"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.errors, "vantor: Can't access new.chr: No such file or directory.\n");
  // A document that fails makes nothing; nor does a link that leads nowhere.
  EXPECT_EQ(vantor({"--import", "-", "new.chr"}, header("3")).status, 1);
  std::filesystem::create_symlink("nowhere.chr", dir.path() / "LINK.CHR");
  const Ran dangling = vantor({"--import", "-", "LINK.CHR"}, document);
  EXPECT_EQ(dangling.status, 1);
  EXPECT_EQ(dangling.errors, "vantor: Can't access LINK.CHR: No such file or directory.\n");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"LINK.CHR", "ROSTER.CHR"}));
  const mode_t mask = ::umask(022);
  importInto("new.chr", document);
  ::umask(mask);
  EXPECT_EQ(dir.read("new.chr"), savedForm(baseRoster()));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "new.chr").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// The import writes as the editor's save does: through a link to the file it leads to,
// with that file's permission bits.
TEST(JsonCommands, ImportKeepsLinksAndPermissionBits) {
  TempDir dir;
  dir.write("REAL.CHR", baseRoster());
  ASSERT_EQ(::chmod((dir.path() / "REAL.CHR").c_str(), 0640), 0);
  std::filesystem::create_symlink("REAL.CHR", dir.path() / "LINK.CHR");
  importInto("LINK.CHR", edited([](Json& d) { d["characters"][0]["gold"] = 5000; })(
                             exported("REAL.CHR")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "LINK.CHR"));
  CharacterRecord rich = ann;
  rich.setGold(5000);
  EXPECT_EQ(dir.read("REAL.CHR"), samples::rosterFile({rich, bob}));
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "REAL.CHR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// With -b the import, as the editor's first save, keeps the roster as it was on disk.
TEST(JsonCommands, ImportKeepsABackupWhenAskedTo) {
  TempDir dir;
  dir.write("ROSTER.CHR", baseRoster());
  const std::string document =
      edited([](Json& d) { d["characters"][0]["gold"] = 5000; })(exported("ROSTER.CHR"));
  CharacterRecord rich = ann;
  rich.setGold(5000);
  const Bytes changed = samples::rosterFile({rich, bob});

  EXPECT_EQ(vantor({"--import", "-", "-b"}, document).status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR"), changed);
  EXPECT_EQ(dir.read("ROSTER.CHR~"), baseRoster());
  // The backup is replaced by the next run's; a roster that was not there has none.
  EXPECT_EQ(vantor({"--backup", "--import", "-"}, header("")).status, 0);
  EXPECT_EQ(dir.read("ROSTER.CHR~"), changed);
  EXPECT_EQ(vantor({"-b", "--import", "-", "NEW.CHR"}, document).status, 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"NEW.CHR", "ROSTER.CHR", "ROSTER.CHR~"}));

  // A backup that cannot be made stops the import.
  std::filesystem::create_directory(dir.path() / "ROSTER.CHR.old");
  ::setenv("SIMPLE_BACKUP_SUFFIX", ".old", 1);
  dir.write("ROSTER.CHR", baseRoster());
  const Ran refused = vantor({"-b", "--import", "-"}, document);
  ::unsetenv("SIMPLE_BACKUP_SUFFIX");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "vantor: Can't make the backup ROSTER.CHR.old: Is a directory.\n");
  EXPECT_EQ(dir.read("ROSTER.CHR"), baseRoster());
}

// Where the document comes from, where the roster's name stands, and command lines that
// cannot be followed.
TEST(JsonCommands, TheDocumentIsAFileOrStandardInput) {
  TempDir dir;
  dir.write("A.CHR", baseRoster());
  const std::string document =
      edited([](Json& d) { d["characters"][0]["gold"] = 5000; })(exported("A.CHR"));
  CharacterRecord rich = ann;
  rich.setGold(5000);
  const Bytes changed = samples::rosterFile({rich, bob});
  dir.write("doc.json", bytesOf(document));
  const std::string usageLine = "Try 'vantor --help' for more information.\n";
  const std::string done = "vantor: A.CHR: 2 characters written: 1 changed (slot 1), 1 unchanged "
                           "(slot 3); 1 empty slot closed up: slot 3 is now 2\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string errors;
  } cases[] = {
      {{"--import", "doc.json", "A.CHR"}, "", 0, done},
      {{"A.CHR", "--import", "doc.json"}, "", 0, done},
      {{"--import", "-", "A.CHR"}, document, 0, done},
      {{"--import", "-", "--", "A.CHR"}, document, 0, done},
      {{"--import", "-", "-q", "A.CHR"}, document, 0, ""},
      {{"--quiet", "--import", "-", "A.CHR"}, document, 0, ""},
      {{"--quiet", "--export", "A.CHR"}, "", 2,
       "vantor: --quiet goes with --import only\n" + usageLine},
      {{"--import", "-", "A.CHR"}, "", 1,
       "vantor: JSON:1:1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal\n"},
      {{"--import", "nope.json", "A.CHR"}, "", 1,
       "vantor: cannot read nope.json: No such file or directory\n"},
      {{"--import", ".", "A.CHR"}, "", 1, "vantor: cannot read .: Is a directory\n"},
      {{"--import"}, "", 2,
       "vantor: --import needs a JSON document: a file, or - for standard input\n" + usageLine},
      {{"--import", "doc.json", "--import", "doc.json", "A.CHR"}, "", 2,
       "vantor: --import can be given once only\n" + usageLine},
      {{"--export", "--import", "doc.json", "A.CHR"}, "", 2,
       "vantor: --list, --export and --import cannot be given together\n" + usageLine},
      {{"-l", "--export", "A.CHR"}, "", 2,
       "vantor: --list, --export and --import cannot be given together\n" + usageLine},
      {{"--import", "doc.json", "--lsit", "A.CHR"}, "", 2,
       "vantor: unknown option '--lsit'\n" + usageLine},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += "[" + a + "]";
    SCOPED_TRACE(what);
    dir.write("A.CHR", baseRoster());
    const Ran ran = vantor(c.args, c.input);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.errors, c.errors);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(dir.read("A.CHR"), c.status == 0 ? changed : baseRoster());
  }
}

// A file that is no whole roster (here some other file) would be cut by the import's
// save: refused without --force, the file as it was; --force writes and says so.
TEST(JsonCommands, ImportCutsAFileThatIsNoWholeRosterOnlyWithForce) {
  TempDir dir;
  dir.write("A.CHR", baseRoster());
  const std::string document = exported("A.CHR");
  Bytes text(31037, 'x');
  for (std::size_t i = 0; i < text.size(); i += 61) text[i] = '\n';
  dir.write("TEXT.CHR", text);
  const std::string partial = "TEXT.CHR is not a whole roster (31037 bytes)";
  // Nor do its records look like characters: that is said too.
  const std::string doubt = "TEXT.CHR does not look like a roster: 100 of its 100 characters "
                            "have no race or class of the game";
  const Ran refused = vantor({"--import", "-", "TEXT.CHR"}, document);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors,
            "vantor: " + partial + ": saving keeps 9400 of them; --force writes it all the same\n"
            "vantor: " + doubt + "; --force writes it all the same\n");
  EXPECT_EQ(dir.read("TEXT.CHR"), text);
  const Ran listed = vantor({"--list", "TEXT.CHR"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "vantor: warning: " + partial + ": only the first 9400 are read\n"
                           "vantor: warning: " + doubt + "\n");
  const Ran forced = vantor({"--force", "--import", "-", "TEXT.CHR"}, document);
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.errors, "vantor: warning: " + partial + ": saving keeps 9400 of them\n"
                           "vantor: warning: " + doubt + "\n"
                           "vantor: TEXT.CHR: 2 characters written: 2 changed (slots 1, 3)\n");
  EXPECT_EQ(dir.read("TEXT.CHR").size(), 9400u);
  // Now whole, but still mostly lines of text: only that is said.
  EXPECT_EQ(vantor({"--list", "TEXT.CHR"}).errors,
            "vantor: warning: TEXT.CHR does not look like a roster: 98 of its 100 characters "
            "have no race or class of the game\n");
}

// The export names every field as it stands in the record, names in UTF-8.
TEST(JsonCommands, ExportPrintsTheDocumentOfTheRoster) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("\x8E\x94rn").build()}));
  const Ran ran = vantor({"--export"});
  ASSERT_EQ(ran.status, 0) << ran.errors;
  const Json doc = Json::parse(ran.out);
  ASSERT_EQ(doc["characters"].size(), 1u);
  EXPECT_EQ(doc["characters"][0]["name"], "\u00C4\u00F6rn");
  EXPECT_EQ(doc["characters"][0]["raw"], hexOf(CharacterBuilder("\x8E\x94rn").build()));
  const std::string start = "{\n  \"format\": \"vantor-roster\",\n  \"version\": 1,\n";
  EXPECT_EQ(ran.out.substr(0, start.size()), start);
}

} // namespace

namespace {

// Which files of whole records look like no roster, on both sides of the rule: a name as
// the game's object files have, or most occupied records with a race or class outside
// the game's tables. --list warns, --import refuses without --force and writes with it.
TEST(JsonCommands, AFileThatDoesNotLookLikeARosterIsWarnedOfAndWrittenOnlyWithForce) {
  const CharacterRecord odd = CharacterBuilder("Odd").race(7).build();
  const CharacterRecord oddClass = CharacterBuilder("Ugh").charClass(13).build();
  const CharacterRecord edges = CharacterBuilder("Edge").race(6).charClass(12).build();
  CharacterRecord emptyButOdd = samples::emptyRecord();
  emptyButOdd.setRace(200);
  const std::string noRace = "have no race or class of the game";
  const struct {
    const char* what;
    std::string name;
    Bytes file;
    std::string doubt; // "" for a roster
  } cases[] = {
      {"a roster the game could write", "ROSTER.CHR", samples::rosterFile({ann, bob}), ""},
      {"the last race and class of the tables", "ROSTER.CHR", samples::rosterFile({edges}), ""},
      {"one odd record among three characters", "ROSTER.CHR",
       samples::rosterFile({ann, odd, bob}), ""},
      {"one odd of two: half is not most", "ROSTER.CHR", samples::rosterFile({ann, oddClass}), ""},
      {"an empty slot's bytes do not count", "ROSTER.CHR",
       samples::rosterFile({ann, emptyButOdd}), ""},
      {"ITM not at the end of the name", "ITM.CHR", samples::rosterFile({ann}), ""},
      {"two odd of three", "ROSTER.CHR", samples::rosterFile({odd, ann, oddClass}),
       "2 of its 3 characters " + noRace},
      {"a race past the table, alone", "ROSTER.CHR", samples::rosterFile({odd}),
       "1 of its 1 characters " + noRace},
      {"the game's object file", "WEAPONS.ITM", samples::sampleWeapons(),
       "its name is an object file's (*.ITM)"},
      {"an object file's name in lower case, whatever it holds", "party.itm",
       samples::rosterFile({ann, bob}), "its name is an object file's (*.ITM)"},
  };
  TempDir dir;
  const std::string document = header(R"({"name": "Cid"})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write(c.name, c.file);
    const Ran listed = vantor({"--list", c.name});
    EXPECT_EQ(listed.status, 0);
    const std::string warning = "vantor: warning: " + c.name + " does not look like a roster: " + c.doubt + "\n";
    EXPECT_EQ(listed.errors, c.doubt.empty() ? "" : warning);
    EXPECT_EQ(vantor({"--export", c.name}).errors, c.doubt.empty() ? "" : warning);
    const Ran imported = vantor({"--import", "-", c.name}, document);
    if (c.doubt.empty()) {
      EXPECT_EQ(imported.status, 0) << imported.errors;
      EXPECT_TRUE(isSummary(imported.errors, c.name)) << imported.errors;
      continue;
    }
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.errors, "vantor: " + c.name + " does not look like a roster: " + c.doubt +
                                   "; --force writes it all the same\n");
    EXPECT_EQ(dir.read(c.name), c.file);
    const Ran forced = vantor({"--import", "-", "--force", c.name}, document);
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.errors.substr(0, warning.size()), warning);
    EXPECT_TRUE(isSummary(forced.errors.substr(warning.size()), c.name)) << forced.errors;
    EXPECT_NE(dir.read(c.name), c.file);
  }
  // A roster that --import makes does not change a file, whatever its name.
  importInto("NEW.ITM", document);
}

} // namespace

namespace {

// An older document than the roster: a save closed up the empty slot, so the slots it
// names hold the next characters. Each case starts from a roster on disk and a document
// exported from another state of it, and either writes or refuses with the slot and both
// names, leaving the file as it was.
TEST(JsonImport, AnOlderDocumentNeverWritesOneCharacterOverAnother) {
  const CharacterRecord cid = CharacterBuilder("Cid").level(2).build();
  CharacterRecord richCid = cid;
  richCid.setGold(5000);
  CharacterRecord changedBob = bob;
  changedBob.setGold(1234);
  // A, empty, B, C, exported; then C's gold changed in the document.
  const Bytes gapped = samples::rosterFile({ann, samples::emptyRecord(), bob, cid});
  const Bytes closed = samples::rosterFile({ann, bob, richCid}); // after one import
  const auto exportOf = [](const Bytes& file) {
    TempDir dir;
    dir.write("X.CHR", file);
    return exported("X.CHR");
  };
  const auto setGold = [](int index, int gold) {
    return edited([index, gold](Json& d) { d["characters"][index]["gold"] = gold; });
  };
  const std::string older = setGold(2, 5000)(exportOf(gapped));
  const std::string advice =
      "vantor: nothing is written: the roster has changed since the document was exported (a "
      "save closes up empty slots, moving the characters after them up). Export it again, or "
      "give --force to write it all the same, or --replace to make the roster exactly the "
      "document's characters\n";
  Json byHand = Json::parse(older);
  for (Json& c : byHand["characters"]) c.erase("exported");
  const struct {
    const char* what;
    Bytes roster;
    std::string document;
    std::vector<std::string> options;
    std::vector<CharacterRecord> after; // empty: refused with `errors`
    std::string errors;
  } cases[] = {
      {"the roster as exported", gapped, older, {}, {ann, bob, richCid}, ""},
      {"the same document again, after the save closed the gap", closed, older, {}, {},
       "vantor: characters[1]: slot 3 holds Cid now, not Bob as when the document was exported\n"
       "vantor: characters[2]: slot 4 is empty now and Cid is in slot 3\n" + advice},
      {"--force writes it all the same: Bob twice", closed, older, {"--force"},
       {ann, bob, bob, richCid}, ""},
      {"--replace makes the roster the document", closed, older, {"--replace"},
       {ann, bob, richCid}, ""},
      {"a document written by hand, without exported, as ever", closed, byHand.dump(), {},
       {ann, bob, bob, richCid}, ""},
      {"the character changed since the export", samples::rosterFile({ann, changedBob}),
       exportOf(samples::rosterFile({ann, bob})), {}, {},
       "vantor: characters[1]: slot 2 holds a Bob that has changed since the document was "
       "exported\n" + advice},
      {"the same import twice writes what is there already", closed,
       setGold(2, 5000)(exportOf(samples::rosterFile({ann, bob, cid}))), {},
       {ann, bob, richCid}, ""},
      {"the character moved up, its slot empty now", samples::rosterFile({ann, bob}),
       exportOf(samples::rosterFile({ann, samples::emptyRecord(), bob})), {}, {},
       "vantor: characters[1]: slot 3 is empty now and Bob is in slot 2\n" + advice},
      {"a slot the user gave, where another character is",
       samples::rosterFile({ann, bob}),
       edited([](Json& d) {
         d["characters"][0]["slot"] = 2;
         d["characters"].erase(1);
       })(exportOf(samples::rosterFile({ann, bob}))),
       {}, {}, "vantor: characters[0]: slot 2 holds Bob, whom Ann (exported from slot 1) would "
               "replace\n" + advice},
      {"a slot the user gave, empty", samples::rosterFile({ann, bob}),
       edited([](Json& d) { d["characters"][0]["slot"] = 3; })(
           exportOf(samples::rosterFile({ann, bob}))),
       {}, {ann, bob, ann}, ""},
      {"a character without a slot is never checked", closed,
       edited([](Json& d) {
         d["characters"][1].erase("slot");
         d["characters"].erase(2);
       })(older), {},
       {ann, bob, richCid, bob}, ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("ROSTER.CHR", c.roster);
    std::vector<std::string> args = {"--import", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Ran ran = vantor(args, c.document);
    if (c.after.empty()) {
      EXPECT_EQ(ran.status, 1);
      EXPECT_EQ(ran.errors, c.errors);
      EXPECT_EQ(dir.read("ROSTER.CHR"), c.roster);
      continue;
    }
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_TRUE(isSummary(ran.errors, "ROSTER.CHR")) << ran.errors;
    EXPECT_EQ(dir.read("ROSTER.CHR"), samples::rosterFile(c.after));
  }
  // Into a roster of its own: nobody there to write over.
  importInto("BEFORE.CHR", older);
  EXPECT_EQ(dir.read("BEFORE.CHR"), closed);
}

} // namespace

namespace {

// Every import says in one line on standard error what it did to the roster: how many
// characters it wrote, which were new, changed or already so and in which slots, which
// --replace removed, and which slots the save closed up.
TEST(JsonImport, EveryImportSaysWhatItWrote) {
  std::string fiveNew;
  for (int i = 1; i <= 5; ++i) fiveNew += std::string(i > 1 ? "," : "") + R"({"name": "N)" + std::to_string(i) + "\"}";
  const std::string mine = "vantor: ROSTER.CHR: ";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::function<std::string(const std::string&)> document;
    std::string said;
  } cases[] = {
      {"as exported", {}, edited([](Json&) {}),
       mine + "2 characters written: 2 unchanged (slots 1, 3); 1 empty slot closed up: slot 3 "
              "is now 2\n"},
      {"one changed", {}, edited([](Json& d) { d["characters"][1]["gold"] = 9; }),
       mine + "2 characters written: 1 changed (slot 3), 1 unchanged (slot 1); 1 empty slot "
              "closed up: slot 3 is now 2\n"},
      {"new ones fill the gap, then follow", {}, literal(header(fiveNew)),
       mine + "5 characters written: 5 new (slots 2, 4-7)\n"},
      {"a slot past the end", {}, literal(header(R"({"slot": 7, "name": "Cid"})")),
       mine + "1 character written: 1 new (slot 7); 4 empty slots closed up: slot 3 is now 2, "
              "slot 7 is now 3\n"},
      {"nothing to write", {}, literal(header("")),
       mine + "no characters written; 1 empty slot closed up: slot 3 is now 2\n"},
      {"--replace leaving Ann out", {"--replace"}, edited([](Json& d) { d["characters"].erase(0); }),
       mine + "1 character written: 1 unchanged (slot 3); 1 emptied (slot 1); 2 empty slots "
              "closed up: slot 3 is now 1\n"},
      {"--replace with someone else in Ann's slot", {"--replace"},
       literal(header(R"({"slot": 1, "name": "Cid"})")),
       mine + "1 character written: 1 changed (slot 1); 1 emptied (slot 3)\n"},
      {"a roster made anew", {"NEW.CHR"}, edited([](Json&) {}),
       "vantor: NEW.CHR created: 2 characters written: 2 new (slots 1, 3); 1 empty slot closed "
       "up: slot 3 is now 2\n"},
      {"--quiet", {"--quiet"}, edited([](Json& d) { d["characters"][1]["gold"] = 9; }), ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("ROSTER.CHR", baseRoster());
    std::filesystem::remove(dir.path() / "NEW.CHR");
    std::vector<std::string> args = {"--import", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = vantor(args, c.document(exported("ROSTER.CHR")));
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.errors, c.said);
    EXPECT_EQ(ran.out, "");
  }
}

} // namespace

namespace {

// What Windows PowerShell 5.1 makes of "vantor --export > roster.json": UTF-16 LE with a
// byte-order mark and CRLF lines. It imports as the UTF-8 document does; without the mark
// it is refused with how to write UTF-8, and nothing is written.
TEST(JsonImport, PowerShellsUtf16DocumentImportsAsItsUtf8Would) {
  TempDir dir;
  dir.write("ROSTER.CHR", samples::rosterFile({CharacterBuilder("B\x94rk").build()}));
  const std::string utf8 =
      edited([](Json& d) { d["characters"][0]["gold"] = 5000; })(exported("ROSTER.CHR"));
  const auto utf16 = [&utf8](bool little, bool mark) {
    std::string bytes = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    // The document's few characters beyond ASCII ("ö") all lie below U+0800.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      char32_t c = uint8_t(utf8[i]);
      if (c >= 0xC0) c = (c & 0x1F) << 6 | (uint8_t(utf8[++i]) & 0x3F);
      if (c == '\n') bytes += little ? std::string("\r\0", 2) : std::string("\0\r", 2);
      const std::string unit = {char(c & 0xFF), char(c >> 8)};
      bytes += little ? unit : std::string{unit[1], unit[0]};
    }
    return bytes;
  };
  const Bytes before = dir.read("ROSTER.CHR");
  importInto("UTF8.CHR", utf8);
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "LE" : "BE");
    dir.write("ROSTER.CHR", before);
    dir.write("roster.json", bytesOf(utf16(little, true)));
    const Ran ran = vantor({"--import", "roster.json"});
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_TRUE(isSummary(ran.errors, "ROSTER.CHR")) << ran.errors;
    EXPECT_EQ(dir.read("ROSTER.CHR"), dir.read("UTF8.CHR"));
    dir.write("ROSTER.CHR", before);
    const Ran unmarked = vantor({"--import", "-"}, utf16(little, false));
    EXPECT_EQ(unmarked.status, 1);
    EXPECT_EQ(unmarked.errors,
              "vantor: standard input: the document is UTF-16 without a byte-order mark, which "
              "vantor cannot tell from other text; save it as UTF-8 (in PowerShell: | Out-File "
              "-Encoding utf8 roster.json) and import that\n");
    EXPECT_EQ(dir.read("ROSTER.CHR"), before);
  }
}

} // namespace

namespace {

// --list --long names the objects from the one object file beside the roster, or from the
// file --objects names; with several beside it nobody is there to choose, and they go by
// number as they do without any.
TEST(JsonCommands, ListLongNamesObjectsFromTheObjectFileBesideTheRoster) {
  const Bytes party =
      samples::rosterFile({CharacterBuilder("Al").slot(1, 1, 0, 0).slot(2, 0, 0x80, 0).build()});
  const Bytes weapons = samples::objectFile({{"Torch"}, {"Long Sword"}});
  const Bytes armour = samples::objectFile({{"Robe"}, {"Buckler"}});
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    int status;
    std::string objects; // Object 1 and 2 lines, or the message
  } cases[] = {
      {"one object file beside the roster", {{"games/W.ITM", weapons}}, {"games/P.CHR"}, 0,
       "[Al] Object 1: Long Sword\n[Al] Object 2: Torch*\n"},
      {"in lower case, in the current directory", {{"w.itm", weapons}}, {"P.CHR"}, 0,
       "[Al] Object 1: Long Sword\n[Al] Object 2: Torch*\n"},
      {"none", {}, {"games/P.CHR"}, 0, "[Al] Object 1: 1\n[Al] Object 2: 0*\n"},
      {"two: nobody to choose", {{"games/W.ITM", weapons}, {"games/A.ITM", armour}},
       {"games/P.CHR"}, 0, "[Al] Object 1: 1\n[Al] Object 2: 0*\n"},
      {"--objects names one of them", {{"games/W.ITM", weapons}, {"games/A.ITM", armour}},
       {"games/P.CHR", "--objects", "games/A.ITM"}, 0,
       "[Al] Object 1: Buckler\n[Al] Object 2: Robe*\n"},
      {"--objects=FILE from anywhere", {{"A.ITM", armour}}, {"--objects=A.ITM", "games/P.CHR"}, 0,
       "[Al] Object 1: Buckler\n[Al] Object 2: Robe*\n"},
      {"--objects that cannot be read", {}, {"games/P.CHR", "--objects", "NONE.ITM"}, 1,
       "vantor: cannot read NONE.ITM: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "games");
    dir.write("games/P.CHR", party);
    dir.write("P.CHR", party);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    std::vector<std::string> args = {"--list", "--long"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = vantor(args);
    EXPECT_EQ(ran.status, c.status);
    if (c.status != 0) {
      EXPECT_EQ(ran.errors, c.objects);
      EXPECT_EQ(ran.out, "");
      continue;
    }
    EXPECT_EQ(ran.errors, "");
    EXPECT_NE(ran.out.find(c.objects), std::string::npos) << ran.out;
  }
}

} // namespace
