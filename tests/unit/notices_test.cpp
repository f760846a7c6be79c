// What a read-only roster is told: that it is read-only, and how to make it writable on
// the system at hand, the name written so that it can be typed back as it is.
#include <gtest/gtest.h>

#include <string>

#include "roster/notices.h"

namespace {

std::string readOnlyMessage(const std::string& typed, roster::Access access) {
  return roster::loadProblem(roster::LoadResult::cannotAccess, {typed, true, access}, "read-only");
}

TEST(Notices, AReadOnlyRosterIsToldHowToMakeItWritable) {
#ifdef _WIN32
  const struct {
    std::string typed, command;
  } cases[] = {
      {"RO.CHR", "attrib -r RO.CHR"},
      {"C:\\Games\\My Party.chr", "attrib -r \"C:\\Games\\My Party.chr\""},
  };
  const std::string more = ", or by clearing Read-only in its Properties";
#else
  const struct {
    std::string typed, command;
  } cases[] = {
      {"ro.chr", "chmod u+w ro.chr"},
      {"../disk/ROSTER.CHR", "chmod u+w ../disk/ROSTER.CHR"},
      {"my party.chr", "chmod u+w 'my party.chr'"},
      {"it's.chr", "chmod u+w 'it'\\''s.chr'"},
      {"-x.chr", "chmod u+w ./-x.chr"},
      {"$HOME.chr", "chmod u+w '$HOME.chr'"},
  };
  const std::string more;
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(readOnlyMessage(c.typed, roster::Access::readWrite),
              "vantor: " + c.typed + " is read-only; make it writable with " + c.command + more +
                  " (vantor --list and --export read it as it is)\n");
    // --import writes it too, and is told the same, without the commands that only read.
    EXPECT_EQ(readOnlyMessage(c.typed, roster::Access::createIfMissing),
              "vantor: " + c.typed + " is read-only; make it writable with " + c.command + more +
                  "\n");
  }
}

} // namespace
