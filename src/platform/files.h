// The file services the roster and the object files are kept with: finding the roster
// whatever the letter case of its name, proving access, reading, saving through a
// temporary file and a rename, and listing the current directory. Each platform fills the
// table below from a folder of its own (src/platform/posix/ and its neighbours); nothing
// above this seam knows which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The file to use for a roster called `path`. Files copied off DOS disks keep whatever
// letter case the copying tool gave them, so when nothing by that exact name exists, a
// regular file in the same directory whose name differs only in the case of a to z is
// taken (the lowest in byte order when there are several). Otherwise `path` itself.
std::string matchNameIgnoringCase(const std::string& path);

// Reads up to maxBytes from the start of a regular file that can be opened for both
// reading and writing. A file without any write permission bit counts as read-only, for
// root too. False when the file cannot be had that way, with `reason` saying why: the
// system's words ("No such file or directory"), or "read-only" for such a file.
bool readWritableFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                      std::string& reason);

// Replaces the file's contents with bytes so that a failure at any step leaves the old
// file as it was and no temporary file behind. A symbolic link stays a link: the file it
// leads to is replaced. Keeps the permission bits and, where the process may, the owner.
// A file that is gone, has lost every write permission bit or is no regular file any more
// ("not a regular file") is not written. Where the directory refuses the temporary file
// or the rename but the file itself may be written, and for a file with more than one
// hard link, the bytes go into the file itself; its old bytes are written back when that
// fails. On failure returns false with the system's reason in `reason`.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason);

// What tells one file from another, and a file from itself after a write: the file a
// path leads to (links followed), as the system describes it.
struct FileIdentity {
  bool known = false;   // false: the system could not say (the fields mean nothing)
  bool present = false; // something is there
  uint64_t device = 0, inode = 0, size = 0;
  int64_t seconds = 0, nanoseconds = 0; // last modification
  // Last change of the file or its description, which no program can set back as it can
  // the modification time (cp -p, rsync -t, touch -r). POSIX keeps it; a platform whose
  // system has none leaves both 0.
  int64_t ctimeSeconds = 0, ctimeNanoseconds = 0;
  uint32_t mode = 0; // permission bits
};
FileIdentity fileIdentity(const std::string& path);
// True when both describe the same, unmodified file. The permission bits do not count, and
// neither does the change time when they differ: a chmod moves it too.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// Writes a file that is not there any more (a link whose target went is followed) through
// the same temporary file and rename as replaceFile, with permission bits `mode`.
bool createFile(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
                std::string& reason);

// Copies the regular file at `from` (links followed) to `to`, with its permission bits
// and modification time, through a temporary file beside `to` renamed over it: an older
// `to` is replaced whole or not at all.
bool copyFile(const std::string& from, const std::string& to, std::string& reason);

// The ending of a simple backup's name: SIMPLE_BACKUP_SUFFIX as GNU tools take it (not
// empty, no "/"), "~" otherwise.
std::string backupSuffix();

// What the user does on this system to make the read-only file `name` (as typed) writable,
// as words to follow "make it writable ": "with chmod u+w 'my party.chr'" and the like.
std::string writableAdvice(const std::string& name);

// The words of the help text that differ from one system to the next: an environment
// variable as the user's shell writes it ("$NAME", "%NAME%"), what the program runs in
// ("terminal", "console"), and where the rest is told.
std::string environmentVariable(const std::string& name);
std::string terminalWord();
std::string moreHelp();

// True when nothing at all has the name, not even a link that leads nowhere.
bool isMissing(const std::string& path);

// Removes the name (a link itself, not what it leads to).
bool removeFile(const std::string& path, std::string& reason);

// Makes a file that does not exist yet and fills it as replaceFile does, with the mode a
// newly created file gets (0666 less the umask). The name is taken with an exclusive
// create first, so a file that appears meanwhile is never overwritten. On failure returns
// false with the reason, and nothing is left behind.
bool createNewFile(const std::string& path, std::span<const uint8_t> bytes, std::string& reason);

struct DirectoryEntry {
  std::string name;
  bool readOnly = false; // no write permission bit at all
};

// The entries of the current directory, in the order the directory gives them.
std::vector<DirectoryEntry> listCurrentDirectory();
// The same for the directory `directory` names: "" for the current one, else a path
// ending in its separator, as directoryPart gives it. A directory that cannot be read has
// no entries.
std::vector<DirectoryEntry> listDirectory(const std::string& directory);

// The directory part of a path as typed, up to and with its last "/" (or the platform's
// own separator); "" for a bare name. The object files are looked for there, beside the
// roster.
std::string directoryPart(const std::string& path);

// Reads a regular file for reading only; false when it cannot be opened or is not a
// regular file, with `reason` saying why as readWritableFile does.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                     std::string& reason);
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out);

// The services above as a table, so that a whole program run can be served from files
// held in memory (the whole-program fuzz target); resetFileServices puts the real ones
// back. The functions above always go through it.
struct FileServices {
  std::string (*matchNameIgnoringCase)(const std::string& path);
  bool (*readWritableFile)(const std::string& path, std::size_t maxBytes,
                           std::vector<uint8_t>& out, std::string& reason);
  bool (*replaceFile)(const std::string& path, std::span<const uint8_t> bytes,
                      std::string& reason);
  std::vector<DirectoryEntry> (*listCurrentDirectory)();
  bool (*readRegularFile)(const std::string& path, std::size_t maxBytes,
                          std::vector<uint8_t>& out, std::string& reason);
  // Later additions; a table that leaves them out gets "cannot tell" and refusals.
  FileIdentity (*fileIdentity)(const std::string& path);
  bool (*createFile)(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
                     std::string& reason);
  bool (*copyFile)(const std::string& from, const std::string& to, std::string& reason);
  bool (*isMissing)(const std::string& path);
  bool (*createNewFile)(const std::string& path, std::span<const uint8_t> bytes,
                        std::string& reason);
  bool (*removeFile)(const std::string& path, std::string& reason);
  // Without it, only the current directory can be listed (by listCurrentDirectory); a
  // table that leaves it out needs no entry for it.
  std::vector<DirectoryEntry> (*listDirectory)(const std::string& directory) = nullptr;
  // Without it, a path's directory ends at its last "/".
  std::string (*directoryPart)(const std::string& path) = nullptr;
};
FileServices& fileServices();
void resetFileServices();
// The real services of the platform the program is built for (src/platform/NAME/).
const FileServices& systemFileServices();

// What the last replaceFile or createFile left behind beyond its result, for the message:
// each call starts it afresh.
struct SaveReport {
  // A write into the file itself failed and its old bytes could not be put back: the file
  // on disk may hold parts of both.
  bool mayBeDamaged = false;
  // The bytes went into the file itself, whether the write then failed or not: what is
  // on disk now is the save's doing, not another program's.
  bool wroteInPlace = false;
  // Where the old bytes of a write into the file itself are kept until it is done ("" for
  // none): left behind only beside a file that may be damaged.
  std::string recoveryCopy;
  // Another program wrote the file while the save was under way, too late to stop it:
  // that version was kept under this name (the backup's) rather than lost.
  std::string otherVersionKept;
};
SaveReport& saveReport();

// The name of the recovery copy a write into the file at `path` keeps beside it (links
// followed): a file by that name at start-up is left from a save that never finished.
std::string recoveryCopyOf(const std::string& path);

// Removes the temporary file of a save still under way, if there is one, and a file a
// save was creating, with nothing but unlink: for the handlers of the signals that end
// the program, which must not leave the half-made copy of the roster behind.
void removeUnfinishedSave();

// Handlers for the signals that end the program, for a program that has no terminal's
// handlers to do it: each removes what removeUnfinishedSave removes, then ends the
// program by that signal as before. A signal the user chose to ignore stays ignored.
void guardUnfinishedSaves();

// The system calls replaceFile makes. Tests swap entries to make faults that cannot be
// had for real on the machine at hand; resetFileCalls puts the real calls back.
struct FileCalls {
  int (*makeTemp)(char* pattern);
  std::ptrdiff_t (*write)(int fd, const void* data, std::size_t size);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*truncate)(int fd, int64_t size);
};
FileCalls& fileCalls();
void resetFileCalls();

} // namespace platform
