// POSIX forms of the file services. Nothing here draws or reads keys. A save fills a
// temporary file beside the file a link leads to and renames it over that file, so every
// failure leaves the old bytes in place. Only where that cannot be done (a directory that
// refuses it, a file with several hard links) are the bytes written into the file itself,
// with its old bytes kept in memory to be written back if the write fails, and in a
// recovery copy beside it for a write that is cut short where nothing can put them back.
#include "platform/files.h"
#include "platform/posix/signal_end.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

int makeTempReal(char* pattern) { return ::mkstemp(pattern); }
std::ptrdiff_t writeReal(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int syncReal(int fd) { return ::fsync(fd); }
int closeReal(int fd) { return ::close(fd); }
int renameReal(const char* from, const char* to) { return ::rename(from, to); }
int truncateReal(int fd, int64_t size) { return ::ftruncate(fd, off_t(size)); }

constexpr FileCalls realCalls{makeTempReal, writeReal, syncReal, closeReal, renameReal,
                              truncateReal};
FileCalls calls = realCalls;

constexpr int mostLinksFollowed = 40;   // as the kernel's own limit
constexpr std::size_t longestName = 255; // NAME_MAX of the usual Linux file systems
constexpr std::string_view tempSuffix = ".vantor-XXXXXX";
constexpr std::string_view recoverySuffix = ".vantor-recovery";
// More than any roster or object file: a file this large that took the roster's name is
// neither held in memory to be put back nor copied as its backup.
constexpr off_t largestKept = off_t(64) << 20;

void readUpTo(int fd, std::size_t maxBytes, std::vector<uint8_t>& out) {
  out.assign(maxBytes, 0);
  std::size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd, out.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  out.resize(got);
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint8_t lowerByte(char c) {
  const auto b = uint8_t(c);
  return b >= 'A' && b <= 'Z' ? uint8_t(b + 32) : b;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerByte(a[i]) != lowerByte(b[i])) return false;
  return true;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looked at by name before opening, so that a device or a pipe is never opened at all,
// and again once open, in case another file took the name in between. `writable`: a file
// without any write permission bit is refused. Gives "" or why the file cannot be had.
std::string readRegular(const std::string& path, int openMode, bool writable,
                        std::size_t maxBytes, std::vector<uint8_t>& out) {
  const auto unfit = [writable](const struct stat& st) -> std::string {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (writable && (st.st_mode & 0222) == 0) return "read-only";
    return {};
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (std::string why = unfit(st); !why.empty()) return why;
  const int fd = ::open(path.c_str(), openMode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  std::string why = ::fstat(fd, &st) == 0 ? unfit(st) : std::strerror(errno);
  if (why.empty()) readUpTo(fd, maxBytes, out);
  ::close(fd);
  return why;
}

// Follows the links of the last name only, so that the rename lands on the file the
// user's link leads to and the link itself stays. Gives 0 or the reason it could not; a
// name that leads nowhere gives 0 and the name a new file would take.
int resolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop <= mostLinksFollowed; ++hop) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0)
      return errno == ENOENT ? 0 : errno; // the caller sees it gone
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (std::size_t(n) >= link.size()) return ENAMETOOLONG; // changed under us
    link.resize(std::size_t(n));
    target = link.front() == '/' ? link : directoryOf(target) + "/" + link;
  }
  return ELOOP;
}

// A hidden name beside the target, short enough for the directory to take.
std::string tempPattern(const std::string& target) {
  std::string base = baseOf(target);
  const std::size_t room = longestName - 1 - tempSuffix.size();
  if (base.size() > room) base.resize(room);
  return directoryOf(target) + "/." + base + std::string(tempSuffix);
}

// A file size limit must give the write an error, not end the program with the edits.
struct FileSizeSignalIgnored {
  struct sigaction previous {};
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous);
  }
  ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous, nullptr); }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

// The owner first: changing it clears the set-user and set-group bits the mode restores.
void keepOwner(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(fd, uid_t(-1), st.st_gid);
}

// keepTime: the copy gets the modification time of the file it copies, as a backup should.
int fillTemp(int fd, const struct stat& st, std::span<const uint8_t> bytes, bool keepTime) {
  const FileSizeSignalIgnored guard;
  if (!writeAll(fd, bytes)) return errno;
  keepOwner(fd, st);
  if (::fchmod(fd, st.st_mode & 07777) != 0) return errno;
  if (keepTime) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(fd, times) != 0) return errno;
  }
  if (calls.sync(fd) != 0) return errno;
  return 0;
}

void syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The temporary file of the save under way, where a signal handler may read it at any
// moment: a fixed buffer, and a flag set only once the name in it is whole.
struct UnfinishedSave {
  char path[4096] = {};
  volatile sig_atomic_t known = 0;
};
UnfinishedSave unfinished;
// A file the exclusive create has made and the save has not filled yet.
UnfinishedSave created;

// Notes `path` in `note` with every signal held off, so that no handler finds it half
// written.
void notePath(UnfinishedSave& note, const std::string& path) {
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  if (path.size() < sizeof note.path) {
    std::memcpy(note.path, path.c_str(), path.size() + 1);
    note.known = 1;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// The signals that end a program, held off while a file is neither its old self nor its
// new one: they act as soon as the write is done. A fault of the program's own cannot
// wait and is left through.
struct EndingSignalsHeld {
  sigset_t previous {};
  EndingSignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
      sigdelset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// Every signal is held off while the file is made and its name noted, so that no handler
// can run in between and miss it.
int makeNotedTemp(std::string& temp) {
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const int fd = calls.makeTemp(temp.data());
  const int made = errno;
  if (fd >= 0 && temp.size() < sizeof unfinished.path) {
    std::memcpy(unfinished.path, temp.c_str(), temp.size() + 1);
    unfinished.known = 1;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = made;
  return fd;
}

// How a replacement went: 0 or the error, and whether it was the directory's part (making
// the temporary file, renaming it) that failed rather than the writing.
struct Replaced {
  int error = 0;
  bool directoryRefused = false;
};

// The error of a save that found the file it replaces written by another program.
constexpr int changedMeanwhile = -2;

bool sameContents(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && sameContents(a, b) &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The file a save replaces as it was when the save looked at it, with a descriptor that
// keeps it readable after the rename has taken its name.
struct Watched {
  int fd = -1;
  struct stat at {};
  ~Watched() {
    if (fd >= 0) ::close(fd);
  }
};

bool readAll(int fd, std::vector<uint8_t>& out);

// A version another program wrote into the file while the save was under way (after its
// last look, before the rename): kept under the backup's name instead of lost.
void keepOtherVersion(const std::string& target, const Watched& watched);

Replaced writeReplacement(const std::string& target, const struct stat& st,
                          std::span<const uint8_t> bytes, bool keepTime = false,
                          const Watched* watched = nullptr) {
  std::string temp = tempPattern(target);
  const int fd = makeNotedTemp(temp);
  if (fd < 0) return {errno, true};
  Replaced r{fillTemp(fd, st, bytes, keepTime), false};
  if (calls.close(fd) != 0 && r.error == 0) r.error = errno;
  // The last look, right before the rename: what another program wrote while the copy was
  // made and flushed is not overwritten. What comes later still is caught after it.
  struct stat now {};
  if (r.error == 0 && watched && ::stat(target.c_str(), &now) == 0 &&
      !sameFile(now, watched->at))
    r.error = changedMeanwhile;
  if (r.error == 0 && calls.rename(temp.c_str(), target.c_str()) != 0) r = {errno, true};
  if (r.error == 0 && watched) keepOtherVersion(target, *watched);
  if (r.error != 0) ::unlink(temp.c_str());
  // Only now: a handler that runs before this finds the name gone, which is harmless.
  unfinished.known = 0;
  if (r.error != 0) return r;
  syncDirectory(directoryOf(target));
  return r;
}

bool readAll(int fd, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t block[4096];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.insert(out.end(), block, block + n);
  }
}

void keepOtherVersion(const std::string& target, const Watched& watched) {
  struct stat after {};
  if (watched.fd < 0 || ::fstat(watched.fd, &after) != 0 || sameContents(after, watched.at))
    return;
  std::vector<uint8_t> theirs;
  if (::lseek(watched.fd, 0, SEEK_SET) != 0 || !readAll(watched.fd, theirs)) return;
  const std::string kept = target + backupSuffix();
  if (writeReplacement(kept, after, theirs, true).error == 0) saveReport().otherVersionKept = kept;
}

// The copy goes through the real calls but for the temporary file's making, which the
// directory decides: the faults a test makes in the writes are meant for the roster's.
bool writeRecoveryCopy(const std::string& path, const struct stat& st,
                       std::span<const uint8_t> old) {
  const FileCalls aimed = calls;
  calls = realCalls;
  calls.makeTemp = aimed.makeTemp;
  const bool written = writeReplacement(path, st, old, true).error == 0;
  calls = aimed;
  return written;
}

// The whole file becomes bytes, from its first byte on. Gives 0 or the error.
int overwrite(int fd, std::span<const uint8_t> bytes) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  if (!writeAll(fd, bytes)) return errno;
  if (calls.truncate(fd, int64_t(bytes.size())) != 0) return errno;
  if (calls.sync(fd) != 0) return errno;
  return 0;
}

// Into the file itself: its owner, permission bits and every hard link stay as they are.
// The old bytes are held in memory, and where the directory takes a file, flushed to a
// recovery copy beside it as well, which is removed once the new bytes are flushed: only
// a power loss or SIGKILL during the write can leave it, with a file that may be torn. The
// ending signals wait until the write is over. A failed write puts the old bytes back
// before the failure is told.
int writeInPlace(const std::string& target, std::span<const uint8_t> bytes) {
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return errno;
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? -1 : 0;
  if (error == 0 && st.st_size > largestKept) error = EFBIG;
  std::vector<uint8_t> old;
  if (error == 0 && !readAll(fd, old)) error = errno;
  if (error != 0) {
    calls.close(fd);
    return error;
  }
  const std::string recovery = target + std::string(recoverySuffix);
  const bool kept = baseOf(recovery).size() <= longestName && writeRecoveryCopy(recovery, st, old);
  const EndingSignalsHeld held;
  const FileSizeSignalIgnored guard;
  saveReport().wroteInPlace = true;
  error = overwrite(fd, bytes);
  const bool restored = error == 0 || overwrite(fd, old) == 0;
  if (calls.close(fd) != 0 && error == 0) error = errno;
  if (!restored) {
    saveReport().mayBeDamaged = true;
    if (kept) saveReport().recoveryCopy = recovery;
  } else if (kept) {
    ::unlink(recovery.c_str());
  }
  return error;
}

// A refusal of the directory's, not of the file's: the file itself may still be written.
bool directoryOnlyRefusal(int error, const std::string& target) {
  return (error == EACCES || error == EPERM) &&
         ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string reasonText(int error) {
  if (error == changedMeanwhile) return "another program changed it during the save";
  return error < 0 ? "not a regular file" : std::strerror(error);
}

// What stands at the name a save is about to replace, links followed: 0, the error, or
// -1 for anything but a regular file.
int checkReplaceable(const std::string& path, std::string& target, struct stat& st) {
  int error = resolveLinks(path, target); // a roster removed since loading stays removed
  if (error == 0 && ::stat(target.c_str(), &st) != 0) error = errno;
  if (error == 0 && !S_ISREG(st.st_mode)) error = -1; // a device or a pipe is never replaced
  if (error == 0 && (st.st_mode & 0222) == 0) error = EACCES; // made read-only meanwhile
  return error;
}

std::string matchNameReal(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  const std::string base = baseOf(path);
  const std::string prefix = path.substr(0, path.size() - base.size());
  DIR* dir = base.empty() ? nullptr : ::opendir(directoryOf(path).c_str());
  if (!dir) return path;
  std::string best;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!sameIgnoringCase(name, base) || !isRegularFile(prefix + name)) continue;
    if (best.empty() || name < best) best = name;
  }
  ::closedir(dir);
  return best.empty() ? path : prefix + best;
}

bool readWritableReal(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                      std::string& reason) {
  reason = readRegular(path, O_RDWR, true, maxBytes, out);
  return reason.empty();
}

bool replaceReal(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  std::string target;
  struct stat st {};
  int error = checkReplaceable(path, target, st);
  if (error == 0 && st.st_nlink > 1) {
    error = writeInPlace(target, bytes); // a rename would part the links
  } else if (error == 0) {
    Watched watched;
    watched.at = st;
    watched.fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (watched.fd >= 0 && ::fstat(watched.fd, &watched.at) != 0) watched.at = st;
    const Replaced r = writeReplacement(target, st, bytes, false, &watched);
    error = r.error;
    if (r.directoryRefused && directoryOnlyRefusal(error, target))
      error = writeInPlace(target, bytes);
  }
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

FileIdentity identityReal(const std::string& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    id.known = errno == ENOENT || errno == ENOTDIR;
    return id;
  }
  id.known = id.present = true;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = uint64_t(st.st_size);
  id.seconds = int64_t(st.st_mtim.tv_sec);
  id.nanoseconds = int64_t(st.st_mtim.tv_nsec);
  id.ctimeSeconds = int64_t(st.st_ctim.tv_sec);
  id.ctimeNanoseconds = int64_t(st.st_ctim.tv_nsec);
  id.mode = uint32_t(st.st_mode & 07777);
  return id;
}

bool createReal(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
                std::string& reason) {
  std::string target;
  int error = resolveLinks(path, target);
  struct stat st {};
  // Something took the name since it was found missing: it is replaced as any roster is.
  if (error == 0 && ::lstat(target.c_str(), &st) == 0) return replaceReal(path, bytes, reason);
  if (error == 0) {
    st = {};
    st.st_mode = S_IFREG | mode_t(mode & 07777);
    st.st_uid = ::geteuid();
    st.st_gid = ::getegid();
    error = writeReplacement(target, st, bytes).error;
  }
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

bool copyReal(const std::string& from, const std::string& to, std::string& reason) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st {};
  std::vector<uint8_t> bytes;
  int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? -1 : 0;
  if (error == 0 && st.st_size > largestKept) error = EFBIG;
  if (error == 0 && !readAll(fd, bytes)) error = errno;
  if (fd >= 0) ::close(fd);
  if (error == 0) error = writeReplacement(to, st, bytes, true).error;
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

// Nothing at all has the name, not even a link that leads nowhere.
bool isMissingReal(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The exclusive create takes the name first, so that a file that appears meanwhile is
// never overwritten; the contents then arrive as every save's do.
bool createNewReal(const std::string& path, std::span<const uint8_t> bytes,
                   std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  ::close(fd);
  notePath(created, path);
  const bool written = replaceReal(path, bytes, reason);
  if (!written) ::unlink(path.c_str());
  created.known = 0;
  return written;
}

bool removeReal(const std::string& path, std::string& reason) {
  if (::unlink(path.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

// `directory`: "" for the current one, else a path ending in "/".
std::vector<DirectoryEntry> listInReal(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    const std::string path = directory + name;
    const bool readOnly = ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
    entries.push_back(DirectoryEntry{name, readOnly});
  }
  ::closedir(dir);
  return entries;
}

std::vector<DirectoryEntry> listReal() { return listInReal(""); }

bool readRegularReal(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                     std::string& reason) {
  reason = readRegular(path, O_RDONLY, false, maxBytes, out);
  return reason.empty();
}

constexpr FileServices realServices{matchNameReal,   readWritableReal, replaceReal,
                                    listReal,        readRegularReal,  identityReal,
                                    createReal,      copyReal,         isMissingReal,
                                    createNewReal,   removeReal,       listInReal};

} // namespace

const FileServices& systemFileServices() { return realServices; }

void removeUnfinishedSave() {
  if (unfinished.known) ::unlink(unfinished.path);
  if (created.known) ::unlink(created.path);
}

// Quoted for the shell where the name needs it, and kept from looking like an option.
std::string writableAdvice(const std::string& name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("._/+,-~", c) != nullptr;
  });
  std::string shown = name.front() == '-' ? "./" + name : name;
  if (!plain) {
    std::string quoted = "'";
    for (char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    shown = quoted + "'";
  }
  return "with chmod u+w " + shown;
}

std::string recoveryCopyOf(const std::string& path) {
  std::string target;
  if (resolveLinks(path, target) != 0) target = path;
  return target + std::string(recoverySuffix);
}

namespace {

extern "C" void onSignalDuringSave(int sig) {
  removeUnfinishedSave();
  endBySignal(sig);
}

} // namespace

void guardUnfinishedSaves() {
  struct sigaction action {};
  action.sa_handler = onSignalDuringSave;
  sigfillset(&action.sa_mask);
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                        SIGXCPU, SIGVTALRM, SIGPROF}) {
    struct sigaction previous {};
    if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
      ::sigaction(sig, &action, nullptr);
  }
}

FileCalls& fileCalls() { return calls; }
void resetFileCalls() { calls = realCalls; }

std::string environmentVariable(const std::string& name) { return "$" + name; }
std::string terminalWord() { return "terminal"; }
std::string moreHelp() { return "More in man vantor."; }

} // namespace platform
