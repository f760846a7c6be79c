// Reading object files into the catalogue, and which directory entries are offered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "objects/catalogue.h"
#include "run_editor.h"
#include "sample_data.h"

using objects::LoadResult;
using objects::ObjectCatalogue;
using samples::Bytes;
using samples::ObjectSpec;
using testsupport::TempDir;

namespace {

Bytes record(const std::string& name, uint8_t flag) {
  return samples::objectFile({{name, flag}});
}

TEST(ObjectReader, RecordCountIsTheSizeDividedByNinetyFour) {
  struct Case {
    std::size_t size;
    uint16_t count;
  };
  // One buffer of 300 records serves every case, each reading only a prefix of it.
  Bytes big;
  for (int i = 0; i < 300; ++i) {
    const Bytes r = record("Thing " + std::to_string(i), 0);
    big.insert(big.end(), r.begin(), r.end());
  }
  // 200 bytes hold two whole records (188 bytes) and a remainder of 12 that is dropped. The last
  // two cases show the limit of 256: neither a partial record nor 44 further whole ones raise the
  // count.
  for (const Case c : {Case{0, 0}, Case{93, 0}, Case{94, 1}, Case{200, 2}, Case{256 * 94, 256},
                       Case{256 * 94 + 93, 256}, Case{300 * 94, 256}}) {
    ObjectCatalogue cat;
    objects::readObjectFile(std::span(big).first(c.size), cat);
    EXPECT_EQ(cat.objectCount, c.count) << c.size << " bytes";
    // Slot 0 stays empty and records are stored from slot 1, so with a count of 256 the last slot
    // holds "Thing 255".
    EXPECT_EQ(cat.objectNames[0], "") << c.size;
    if (c.count > 0) {
      EXPECT_EQ(cat.objectNames[c.count], "Thing " + std::to_string(c.count - 1)) << c.size;
    }
  }
}

TEST(ObjectReader, NamesStopAtZeroAndAreCutToTwentyFour) {
  // With no zero byte anywhere in the record, only the length limit can end this name.
  Bytes noZero(94, 'N');
  struct Case {
    Bytes bytes;
    std::string name;
  };
  const std::vector<Case> cases = {
      {record("Sword", 0), "Sword"},
      {record("Twenty-four characters!!", 0), "Twenty-four characters!!"},
      {record("A name of thirty characters..", 1), "A name of thirty charact"},
      {record("", 0), ""},
      {noZero, std::string(24, 'N')},
  };
  for (const auto& c : cases) {
    ObjectCatalogue cat;
    objects::readObjectFile(c.bytes, cat);
    ASSERT_EQ(cat.objectCount, 1);
    EXPECT_EQ(cat.objectNames[1], c.name);
  }
}

TEST(ObjectReader, OnlyAZeroFlagByteIsFalse) {
  ObjectCatalogue cat;
  // Set beforehand so that the check below proves the read clears slot 0, rather than finding it
  // false already.
  cat.objectFlags[0] = true;
  // 1 and 128 have no bit in common, so a reader that tested a single bit would fail on one of
  // them.
  objects::readObjectFile(samples::objectFile({{"a", 1}, {"b", 128}, {"c", 0}, {"d", 255}}), cat);
  EXPECT_FALSE(cat.objectFlags[0]);
  EXPECT_TRUE(cat.objectFlags[1]);
  EXPECT_TRUE(cat.objectFlags[2]);
  EXPECT_FALSE(cat.objectFlags[3]);
  EXPECT_TRUE(cat.objectFlags[4]);
}

TEST(ObjectReader, AShortRecordIsReadAsFarAsItGoes) {
  // The bytes end inside the name, so the flag is never reached and comes back as 0.
  const Bytes bytes = {'A', 'B', 'C'};
  const objects::ObjectRecord r = objects::readObjectRecord(bytes);
  EXPECT_EQ(r.objName, "ABC");
  EXPECT_EQ(r.objFlag, 0);
}

TEST(ObjectReader, LeavesTheFileListAndTheListPositionAlone) {
  ObjectCatalogue cat;
  // These fields get distinctive values so that a reader resetting the whole catalogue would be
  // noticed; only the "junk" name below is expected to go.
  cat.fileNames[0] = "A.ITM";
  cat.fileCount = 1;
  cat.loaded = true;
  cat.listSelected = 5;
  cat.listTop = 3;
  cat.objectNames[0] = "junk";
  objects::readObjectFile(samples::objectFile({{"a", 0}}), cat);
  EXPECT_EQ(cat.objectNames[0], "");
  EXPECT_EQ(cat.fileNames[0], "A.ITM");
  EXPECT_EQ(cat.fileCount, 1);
  EXPECT_TRUE(cat.loaded);
  EXPECT_EQ(cat.listSelected, 5);
  EXPECT_EQ(cat.listTop, 3);
}

TEST(FileChoice, NamesEndingInItmInAnyCase) {
  for (const char* yes : {"A.ITM", "weapons.itm", "Mixed.Itm", "LONGER-THAN-12.ITM", ".ITM"})
    EXPECT_TRUE(objects::isObjectFileName(yes)) << yes;
  // These cover a missing dot, a longer or shorter extension, the extension in the middle, and the
  // empty name.
  for (const char* no : {"ITM", "A.ITMX", "AITM", "A.IT", "A.ITM.bak", "A_ITM", ""})
    EXPECT_FALSE(objects::isObjectFileName(no)) << no;
}

TEST(FileChoice, FirstTwentyWritableMatchesInDirectoryOrder) {
  std::vector<platform::DirectoryEntry> entries = {
      {"ROSTER.CHR", false}, {"LOCKED.ITM", true}, {"notes.txt", false}};
  // 25 candidates overfill the 20 places, so F20 to F24 are left out. Sorting by name would put
  // F10 right after F1, which tells directory order from alphabetical order.
  for (int i = 0; i < 25; ++i)
    entries.push_back({"F" + std::to_string(i) + ".itm", false});
  ObjectCatalogue cat;
  objects::chooseFileNames(entries, cat);
  ASSERT_EQ(cat.fileCount, 20);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(cat.fileNames[std::size_t(i)], "F" + std::to_string(i) + ".itm");

  // The first three entries hold no eligible file, so a count of 20 left from the call above would
  // show.
  objects::chooseFileNames(std::span(entries).first(3), cat);
  EXPECT_EQ(cat.fileCount, 0); // rebuilt, not added to
}

// loadCatalogue in a real directory. Only outcomes that show no file list are here; the
// list itself is exercised through the whole program.
class LoadCatalogue : public ::testing::Test {
protected:
  // Loads one object directly, without loadCatalogue, so loaded stays false and a later failure
  // can be told from a replaced catalogue.
  void SetUp() override {
    objects::resetCatalogue();
    auto& cat = objects::catalogue();
    objects::readObjectFile(samples::objectFile({{"Earlier", 1}}), cat);
  }
  void expectEarlierObjectsKept() {
    const auto& cat = objects::catalogue();
    EXPECT_EQ(cat.objectCount, 1);
    EXPECT_EQ(cat.objectNames[1], "Earlier");
    EXPECT_TRUE(cat.objectFlags[1]);
    EXPECT_FALSE(cat.loaded);
  }
  void makeReadOnly(const std::string& name) {
    namespace fs = std::filesystem;
    // The default option replaces the permissions, so the owner loses write access too. TempDir
    // gives it back before removal.
    fs::permissions(dir.path() / name,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  // Built before SetUp runs, so its directory is already the current one when a test calls
  // loadCatalogue.
  TempDir dir;
};

TEST_F(LoadCatalogue, NoObjectFile) {
  // 94 bytes make exactly one record, and ITEMS.TXT holds valid object data, so only the names can
  // rule these files out.
  dir.write("ROSTER.CHR", Bytes(94, 1));
  dir.write("ITEMS.TXT", samples::sampleArmour());
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::noFiles);
  expectEarlierObjectsKept();
}

TEST_F(LoadCatalogue, OnlyAReadOnlyObjectFile) {
  dir.write("ARMOUR.ITM", samples::sampleArmour());
  makeReadOnly("ARMOUR.ITM");
  // The file could be read, yet the outcome is the same as with no object file at all.
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::noFiles);
  expectEarlierObjectsKept();
}

TEST_F(LoadCatalogue, OneFileIsReadWithoutAList) {
  dir.write("armour.itm", samples::sampleArmour());
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::read);
  const auto& cat = objects::catalogue();
  EXPECT_EQ(cat.fileCount, 1);
  EXPECT_EQ(cat.objectCount, 12);
  // The first and last of the twelve records check both ends of the numbering from 1.
  EXPECT_EQ(cat.objectNames[1], "Leather Armor");
  EXPECT_EQ(cat.objectNames[12], "Robe");
  EXPECT_TRUE(cat.objectFlags[8]);
  EXPECT_EQ(dir.read("armour.itm"), samples::sampleArmour()); // only ever read
}

TEST_F(LoadCatalogue, AReadOnlyFileBesideAWritableOneLeavesOne) {
  dir.write("LOCKED.ITM", samples::objectFile({{"Locked", 0}}));
  makeReadOnly("LOCKED.ITM");
  dir.write("OPEN.ITM", samples::objectFile({{"Open", 0}}));
  // Two candidates would call for a list; with one ruled out, the other is read directly, and the
  // object's name tells which it was.
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::read);
  EXPECT_EQ(objects::catalogue().fileCount, 1);
  EXPECT_EQ(objects::catalogue().objectNames[1], "Open");
}

TEST_F(LoadCatalogue, ALongNameIsOpenedByItsWholeName) {
  // At 22 characters the name exceeds the 12 of an 8.3 name, so a shortened copy would not find
  // the file.
  dir.write("A-RATHER-LONG-NAME.ITM", samples::objectFile({{"Long", 0}}));
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::read);
  EXPECT_EQ(objects::catalogue().objectNames[1], "Long");
}

TEST_F(LoadCatalogue, ADirectoryNamedLikeAnObjectFileCannotBeOpened) {
  std::filesystem::create_directory(dir.path() / "FAKE.ITM");
  // The entry passes the choice by name and fails only on opening, hence cannotOpen and not
  // noFiles.
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::cannotOpen);
  expectEarlierObjectsKept();
}

TEST_F(LoadCatalogue, AFileShorterThanOneRecordGivesNoObjects) {
  dir.write("TINY.ITM", Bytes(50, 'x'));
  // Too little data is still a successful read: unlike the failures above, it replaces the object
  // loaded in SetUp, leaving a count of 0.
  EXPECT_EQ(objects::loadCatalogue(), LoadResult::read);
  EXPECT_EQ(objects::catalogue().objectCount, 0);
  EXPECT_EQ(objects::catalogue().objectNames[0], "");
}

} // namespace
