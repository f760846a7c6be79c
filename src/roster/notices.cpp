// The words about the roster file. Reasons come from the file services in the system's
// own words; they are compared with the same words made here, never parsed.
#include "roster/notices.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace roster {

bool isWholeRosterSize(uint64_t size) {
  return size % recordSize == 0 && size <= recordSize * rosterCapacity;
}

// Only the regular file the load or the last save left counts: whatever took its place
// since is the disk question's business, and a save refuses anything but a regular file.
PartialFile partialFile() {
  const Roster& r = roster();
  const platform::FileIdentity now = platform::fileIdentity(r.rosterPath);
  if (!platform::sameFile(now, r.identity) || isWholeRosterSize(now.size)) return {};
  return {true, now.size};
}

RosterDoubt rosterDoubt() {
  const Roster& r = roster();
  const bool mostlyOdd = 2 * r.oddCharacters > r.characters;
  if (!r.objectFileName && !mostlyOdd) return {};
  if (!platform::sameFile(platform::fileIdentity(r.rosterPath), r.identity)) return {};
  if (r.objectFileName) return {true, "its name is an object file's (*.ITM)"};
  return {true, std::to_string(r.oddCharacters) + " of its " + std::to_string(r.characters) +
                    " characters have no race or class of the game"};
}

std::string doubtText(const std::string& name) { return name + " does not look like a roster"; }

std::string partialText(const std::string& name, uint64_t size) {
  return name + " is not a whole roster (" + std::to_string(size) + " bytes)";
}

std::size_t bytesRead() { return std::size_t(roster().recordCount) * recordSize; }

namespace {

// What the user can do about it, where the reason alone does not say.
std::string advice(const LoadAsked& asked, const std::string& reason) {
  if (reason == std::strerror(EISDIR)) {
    const bool slash = !asked.typed.empty() && asked.typed.back() == '/';
    return " Name the roster file in it, as " + asked.typed + (slash ? "" : "/") + "ROSTER.CHR.";
  }
  if (reason == std::strerror(ENOENT) && !asked.named)
    return " Name the roster to open (vantor FILE), or see vantor --help.";
  return {};
}

} // namespace

std::string loadProblem(LoadResult result, const LoadAsked& asked, const std::string& reason) {
  if (result == LoadResult::ok) return {};
  if (result == LoadResult::noCharacters || reason.empty())
    return "vantor: " + loadMessage(result, asked.typed) + '\n';
  // It can be read: what the user needs is how to write it (copies off old disks often
  // keep a read-only mark).
  if (reason == "read-only")
    return "vantor: " + asked.typed + " is read-only; make it writable " +
           platform::writableAdvice(asked.typed) +
           (asked.access == Access::readWrite ? " (vantor --list and --export read it as it is)"
                                              : "") +
           '\n';
  return "vantor: Can't access " + asked.typed + ": " + reason + '.' + advice(asked, reason) + '\n';
}

} // namespace roster
