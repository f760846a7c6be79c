// Start-up questions about files an earlier run left, and the save that keeps the edits
// when the terminal closes. The questions use the look of the disk-change question.
#include "editor/recovery.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "editor/main_screen.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "roster/titles.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/message_box.h"
#include "screen/toolkit.h"
#include "screen/window.h"

namespace editor {
namespace {

constexpr int mostSaveFiles = 100; // NAME.save, NAME.save.1 ... NAME.save.99
constexpr std::size_t largestRecovery = std::size_t(64) << 20;

// A file is there (a name too long to have one is not).
bool exists(const std::string& path) { return platform::fileIdentity(path).present; }

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the recovery copy's bytes into the roster (as every save does, so that its links
// stay) and reads the roster again; the copy goes once they are there.
void restoreRecovery(const std::string& copy) {
  roster::Roster& r = roster::roster();
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!platform::readRegularFile(copy, largestRecovery, bytes, reason) ||
      !platform::replaceFile(r.rosterPath, bytes, reason)) {
    screen::showError(fittedName(" Can't restore ", r.rosterFileName, ": " + reason + "."));
    return;
  }
  (void)platform::removeFile(copy, reason);
  const std::string shownName = r.rosterFileName;
  (void)roster::loadRoster(reason);
  r.rosterFileName = shownName;
  roster::markModified(false);
}

void offerRecoveryCopy() {
  const roster::Roster& r = roster::roster();
  const std::string copy = platform::recoveryCopyOf(r.rosterPath);
  if (!exists(copy)) return;
  const std::string shownCopy = screen::screenText(copy);
  const std::array<std::string, 3> lines = {
      fittedName(" A save of ", r.rosterFileName, " did not finish; it may be damaged."),
      fittedName(" ", shownCopy, " holds it as it was."),
      " Restore it from there? (R restores, D deletes the copy, K keeps both)"};
  const uint8_t answer = askVerify(
      lines, " Press ~R~ to restore, ~D~ to delete the copy, ~K~ or ~Esc~ to keep both", "RDK");
  std::string reason;
  if (answer == 'R') restoreRecovery(copy);
  if (answer == 'D' && !platform::removeFile(copy, reason))
    screen::showError(fittedName(" Can't delete ", shownCopy, ": " + reason + "."));
}

void noteUnsavedWork() {
  const roster::Roster& r = roster::roster();
  std::string found;
  for (int n = 0; n < mostSaveFiles; ++n) {
    const std::string name = unsavedWorkName(r.rosterPath, n);
    if (!exists(name)) break;
    found = name;
  }
  // One in the home directory may be another roster's of the same name: it counts only
  // when it is newer than this roster, as the changes of a run that never saved them are.
  const char* home = std::getenv("HOME");
  if (found.empty() && home && *home) {
    const std::string inHome = std::string(home) + "/" + baseName(r.rosterPath) + ".save";
    const platform::FileIdentity saved = platform::fileIdentity(inHome);
    const platform::FileIdentity& rosterFile = r.identity;
    if (saved.present && (saved.seconds > rosterFile.seconds ||
                          (saved.seconds == rosterFile.seconds &&
                           saved.nanoseconds > rosterFile.nanoseconds)))
      found = inHome;
  }
  if (found.empty()) return;
  const std::array<std::string, 2> lines = {
      fittedName(" ", screen::screenText(found), " exists: the unsaved changes of an earlier run"),
      " that was ended from outside. Copy it over the roster to take them."};
  askVerify(lines, " Press any key", "");
}

} // namespace

std::string unsavedWorkName(const std::string& rosterPath, int number) {
  // Appended piece by piece: g++ 12 at -O2 takes "." + a temporary string for an overlap.
  std::string name = rosterPath + ".save";
  if (number != 0) {
    name += '.';
    name += std::to_string(number);
  }
  return name;
}

std::string unsavedWorkFileName() {
  const roster::Roster& r = roster::roster();
  if (!r.modified) return {};
  return std::filesystem::path(unsavedWorkName(r.rosterPath, 0)).filename().string();
}

void offerLeftovers() {
  offerRecoveryCopy();
  noteUnsavedWork();
}

std::string saveUnsavedWork() {
  const roster::Roster& r = roster::roster();
  if (!r.modified) return "";
  const std::vector<uint8_t> bytes = roster::rosterBytes();
  const std::string taken = std::strerror(EEXIST);
  std::string reason;
  for (int n = 0; n < mostSaveFiles; ++n) {
    const std::string name = unsavedWorkName(r.rosterPath, n);
    if (platform::createNewFile(name, bytes, reason)) return name;
    if (reason != taken) break; // the directory takes no file: the home directory then
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  const std::string inHome = std::string(home) + "/" + baseName(r.rosterPath);
  for (int n = 0; n < mostSaveFiles; ++n) {
    const std::string name = unsavedWorkName(inHome, n);
    if (platform::createNewFile(name, bytes, reason)) return name;
    if (reason != taken) break;
  }
  return "";
}

} // namespace editor
