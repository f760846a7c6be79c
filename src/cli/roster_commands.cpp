// The roster without the editor. Reading only needs a readable roster; --import needs a
// writable one, or none yet. Nothing is written before the document has been read whole
// and every character has found its slot.
#include "cli/roster_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <vector>

#include "cli/roster_blocks.h"
#include "cli/roster_json.h"
#include "cli/roster_list.h"
#include "cli/text_encoding.h"
#include "objects/catalogue.h"
#include "platform/files.h"
#include "cli/stdio_buffer.h"
#include "roster/notices.h"
#include "roster/roster.h"

namespace cli {
namespace {

// Far beyond any roster's document (100 characters take some 200 KB), but a bound on what
// a mistaken file or endless pipe can make the program hold.
constexpr std::size_t largestDocument = 16 * 1024 * 1024;

// The roster named by files[0] (ROSTER.CHR without one). Messages name it as typed, with
// the system's reason, as the editor's start-up does.
bool openRoster(std::span<const std::string> files, roster::Access access, std::ostream& errors) {
  roster::Roster& r = roster::roster();
  r.rosterPath = files.empty() ? std::string(roster::defaultRosterName) : files[0];
  r.rosterFileName = r.rosterPath;
  std::string reason;
  const roster::LoadResult loaded = roster::loadRoster(reason, access);
  if (loaded == roster::LoadResult::ok) return true;
  // A roster being filled by --import may be empty, or not there at all yet.
  if (loaded == roster::LoadResult::noCharacters && access == roster::Access::createIfMissing)
    return true;
  errors << roster::loadProblem(loaded, {r.rosterFileName, !files.empty(), access}, reason);
  return false;
}

// Reading a file that is no whole roster shows only part of it, and one that does not
// look like a roster shows what may be no characters at all: the user hears so.
void warnIfPartial(std::ostream& errors) {
  const std::string& name = roster::roster().rosterFileName;
  const roster::PartialFile file = roster::partialFile();
  if (file.partial)
    errors << "vantor: warning: " << roster::partialText(name, file.size) << ": only the first "
           << roster::bytesRead() << " are read\n";
  const roster::RosterDoubt doubt = roster::rosterDoubt();
  if (doubt.doubtful)
    errors << "vantor: warning: " << roster::doubtText(name) << ": " << doubt.reason << '\n';
}

// Writing one back cuts it, or puts records over what may be another file of the game:
// refused unless --force, and said either way. True to write.
bool mayCutPartial(bool force, std::ostream& errors) {
  const std::string& name = roster::roster().rosterFileName;
  const std::string prefix = force ? "vantor: warning: " : "vantor: ";
  const std::string howToGoOn = force ? "" : "; --force writes it all the same";
  const roster::PartialFile file = roster::partialFile();
  if (file.partial)
    errors << prefix << roster::partialText(name, file.size) << ": saving keeps "
           << roster::rosterBytes().size() << " of them" << howToGoOn << '\n';
  const roster::RosterDoubt doubt = roster::rosterDoubt();
  if (doubt.doubtful)
    errors << prefix << roster::doubtText(name) << ": " << doubt.reason << howToGoOn << '\n';
  return force || (!file.partial && !doubt.doubtful);
}

bool readAll(std::istream& in, std::string& text, std::string& reason) {
  text.clear();
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, std::size_t(in.gcount()));
    if (text.size() > largestDocument) {
      reason = "larger than 16 MiB, which no roster's document is";
      return false;
    }
  }
  if (!in.bad()) return true;
  reason = errno != 0 ? std::strerror(errno) : "read error";
  return false;
}

bool readSource(const std::string& source, std::istream& in, std::string& text,
                std::string& reason) {
  if (source == "-") {
    errno = 0;
    if (!readAll(in, text, reason)) return false;
    // A closed or unreadable standard input reads as an empty one to the stream; the C
    // library's file knows better.
    const int error = errno;
    if (!std::ferror(stdin)) return true;
    reason = error != 0 ? std::strerror(error) : "read error";
    return false;
  }
  errno = 0;
  // Named as UTF-8, so that a system whose file names are not bytes (Windows) opens the
  // name the user gave rather than its look in some code page.
  std::ifstream file(std::filesystem::path(std::u8string_view(
                         reinterpret_cast<const char8_t*>(source.data()), source.size())),
                     std::ios::binary);
  if (!file) {
    reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  return readAll(file, text, reason);
}

int report(const std::vector<std::string>& problems, std::ostream& errors) {
  for (const std::string& problem : problems) errors << "vantor: " << problem << '\n';
  return 1;
}

} // namespace

int finishOutput(std::ostream& out, std::ostream& errors) {
  out.flush();
  if (out) return 0;
  // The system's reason where the stream is over a C file that kept it.
  const auto* file = dynamic_cast<const StdioBuffer*>(out.rdbuf());
  errors << "vantor: cannot write to standard output";
  if (file && file->error() != 0) errors << ": " << std::strerror(file->error());
  errors << '\n';
  return 1;
}

int listRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors,
               bool longList, const std::string& objectFile) {
  if (!openRoster(files, roster::Access::readOnly, errors)) return 1;
  warnIfPartial(errors);
  std::string reason;
  if (longList && !objectFile.empty() && !objects::loadObjectFile(objectFile, reason)) {
    errors << "vantor: cannot read " << objectFile << ": " << reason << '\n';
    return 1;
  }
  // The game keeps its object files beside the roster; with several, nobody is here to
  // choose one, and the objects go by number.
  if (longList && objectFile.empty())
    objects::loadOnlyObjectFile(platform::directoryPart(roster::roster().rosterPath));
  out << (longList ? rosterBlocks() : rosterTable());
  return finishOutput(out, errors);
}

int exportRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors) {
  if (!openRoster(files, roster::Access::readOnly, errors)) return 1;
  warnIfPartial(errors);
  out << exportDocument();
  return finishOutput(out, errors);
}

int importRoster(const std::string& source, std::span<const std::string> files, std::istream& in,
                 std::ostream& errors, const ImportChoices& choices) {
  // The document first: a pipe may take its time, and the roster is read only once it
  // is here, so that what is written back is what the file holds now.
  std::string text, reason;
  if (!readSource(source, in, text, reason)) {
    errors << "vantor: cannot read " << (source == "-" ? "standard input" : source) << ": "
           << reason << '\n';
    return 1;
  }
  std::string problem;
  if (!documentText(text, problem)) {
    errors << "vantor: " << (source == "-" ? "standard input" : source) << ": " << problem << '\n';
    return 1;
  }
  std::vector<ImportedCharacter> characters;
  std::vector<std::string> problems;
  if (!readDocument(text, characters, problems)) return report(problems, errors);
  if (!openRoster(files, roster::Access::createIfMissing, errors)) return 1;
  const roster::Roster before = roster::roster();
  std::vector<int> placedSlots;
  if (!placeCharacters(characters, problems, choices.replace, &placedSlots))
    return report(problems, errors);
  // What is wrong with the file itself first: no check of its slots helps there.
  if (!mayCutPartial(choices.force, errors)) return 1;
  if (!choices.replace && !choices.force && !checkStillCurrent(characters, before, problems)) {
    roster::roster() = before;
    report(problems, errors);
    errors << "vantor: nothing is written: the roster has changed since the document was "
              "exported (a save closes up empty slots, moving the characters after them up). "
              "Export it again, or give --force to write it all the same, or --replace to "
              "make the roster exactly the document's characters\n";
    return 1;
  }
  // A signal during the write must not leave the temporary file, nor a roster it was
  // creating, behind: the editor's terminal handlers do that for its saves.
  platform::guardUnfinishedSaves();
  const roster::SaveResult saved = roster::writeRoster(reason);
  if (saved == roster::SaveResult::backupFailed)
    errors << "vantor: Can't make the backup " << roster::shownBackupName() << ": " << reason
           << ".\n";
  if (saved == roster::SaveResult::writeFailed)
    errors << "vantor: Can't save " << roster::roster().rosterFileName << ": " << reason << ".\n";
  for (const std::string& line : roster::saveAftermath(false))
    errors << "vantor:" << line << '\n';
  if (saved != roster::SaveResult::ok) return 1;
  if (!choices.quiet)
    errors << importSummary(roster::roster().rosterFileName, !before.onDisk, before, placedSlots);
  return 0;
}

} // namespace cli
