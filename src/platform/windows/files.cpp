// Windows forms of the file services. Names are UTF-8 inside the program and UTF-16 at
// every call. A save fills a temporary file beside the roster and moves it over the
// roster in one step (MoveFileExW), so every failure leaves the old bytes in place. Where
// another program holds the roster open and refuses the move, but the roster itself may
// be written, the bytes go into the roster, its old bytes kept in memory to be written
// back if the write fails.
#include "platform/files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/windows/text.h"

namespace platform {
namespace {

// Reasons of our own beside errno's.
constexpr int notRegular = -1, inUse = -2, readOnlyFile = -3;
constexpr std::string_view tempSuffix = ".vantor-XXXXXX";
// More than any roster or object file (as on Linux).
constexpr uint64_t largestKept = uint64_t(64) << 20;
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int errnoOf(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME:
    return ENOENT;
  case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_CURRENT_DIRECTORY:
    return EACCES;
  case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return inUse;
  case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
  case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
  case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: case ERROR_DIRECTORY: return EINVAL;
  case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
  case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
  default: return EIO;
  }
}

int lastError() { return errnoOf(GetLastError()); }

std::string reasonText(int error) {
  if (error == notRegular) return "not a regular file";
  if (error == inUse) return "in use by another program";
  return std::strerror(error);
}

// The wide form of a name; an ill-formed one names no file.
bool wide(const std::string& path, std::wstring& out) {
  bool ok = true;
  out = wideFromUtf8(path, &ok);
  return ok && !path.empty();
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  return path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FILETIME's 100 ns ticks since 1601 as seconds and nanoseconds since 1970.
void unixTime(FILETIME t, int64_t& seconds, int64_t& nanoseconds) {
  const int64_t ticks = int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) -
                        int64_t(116444736000000000LL);
  seconds = ticks / 10000000;
  nanoseconds = (ticks % 10000000) * 100;
}

// The file calls: descriptors of the C library over handles that allow deletion, so that
// the ending handler can remove a temporary file still open.
int makeTempReal(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6) {
    errno = EINVAL;
    return -1;
  }
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned seed = unsigned(GetTickCount64() ^ GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = length - 6; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      pattern[i] = letters[(seed >> 16) % 36];
    }
    std::wstring name;
    if (!wide(pattern, name)) {
      errno = EINVAL;
      return -1;
    }
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, shareAll, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errnoOf(error) == inUse ? EACCES : errnoOf(error);
      return -1;
    }
    const int fd = _open_osfhandle(intptr_t(h), _O_BINARY);
    if (fd < 0) {
      CloseHandle(h);
      DeleteFileW(name.c_str());
      errno = EMFILE;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

std::ptrdiff_t writeReal(int fd, const void* data, std::size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : unsigned(size);
  return _write(fd, data, chunk);
}

int syncReal(int fd) {
  const auto h = HANDLE(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) {
    errno = EIO;
    return -1;
  }
  return 0;
}

int closeReal(int fd) { return _close(fd); }

// The move that replaces the target in one step, on the disk before it returns.
int renameReal(const char* from, const char* to) {
  std::wstring f, t;
  if (!wide(from, f) || !wide(to, t)) {
    errno = EINVAL;
    return -1;
  }
  if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  const int error = lastError();
  errno = error == inUse ? EACCES : error;
  return -1;
}

int truncateReal(int fd, int64_t size) { return _chsize_s(fd, size) == 0 ? 0 : -1; }

constexpr FileCalls realCalls{makeTempReal, writeReal, syncReal,
                              closeReal,    renameReal, truncateReal};
FileCalls calls = realCalls;

// The temporary file of the save under way, where the console's event handler (another
// thread) may read it at any moment: a fixed buffer, and a flag set once the name is whole.
struct UnfinishedSave {
  wchar_t path[4096] = {};
  volatile LONG known = 0;
};
UnfinishedSave unfinished;

void noteTemp(const std::string& temp) {
  const std::wstring w = wideFromUtf8(temp);
  if (w.size() >= sizeof unfinished.path / sizeof unfinished.path[0]) return;
  std::memcpy(unfinished.path, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  InterlockedExchange(&unfinished.known, 1);
}

void forgetTemp() { InterlockedExchange(&unfinished.known, 0); }

// What a name is, read without opening it: false with the error when it cannot be had.
bool attributesOf(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data, int& error) {
  std::wstring w;
  if (!wide(path, w)) {
    error = ENOENT;
    return false;
  }
  if (GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) return true;
  error = lastError();
  return false;
}

HANDLE openFile(const std::string& path, DWORD access, DWORD disposition, int& error) {
  std::wstring w;
  if (!wide(path, w)) {
    error = ENOENT;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE h = CreateFileW(w.c_str(), access, shareAll, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) error = lastError();
  return h;
}

bool readHandle(HANDLE h, std::size_t maxBytes, std::vector<uint8_t>& out) {
  out.assign(maxBytes, 0);
  std::size_t got = 0;
  while (got < maxBytes) {
    DWORD n = 0;
    const DWORD want = DWORD(std::min<std::size_t>(maxBytes - got, 1u << 20));
    if (!ReadFile(h, out.data() + got, want, &n, nullptr)) {
      out.resize(got);
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return true;
}

bool writeHandle(HANDLE h, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(h, bytes.data() + done, want, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return true;
}

// Looked at by name before opening, so that a directory is never opened, and again once
// open: a device (NUL, CON, COM1) opens like a file but is none. Gives 0 or the reason.
int readRegular(const std::string& path, bool writable, std::size_t maxBytes,
                std::vector<uint8_t>& out) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  int error = 0;
  const bool named = attributesOf(path, data, error);
  if (named && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  if (named && writable && (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return readOnlyFile;
  const HANDLE h = openFile(path, GENERIC_READ | (writable ? GENERIC_WRITE : 0), OPEN_EXISTING, error);
  if (h == INVALID_HANDLE_VALUE) return error;
  if (GetFileType(h) != FILE_TYPE_DISK) error = notRegular;
  else if (!readHandle(h, maxBytes, out)) error = lastError();
  CloseHandle(h);
  return error;
}

std::string readReason(int error) { return error == readOnlyFile ? "read-only" : reasonText(error); }

// A temporary file beside the target, filled, on the disk, and moved over the target.
// Gives 0 or the error; `moveRefused` says the move was what failed.
int writeReplacement(const std::string& target, std::span<const uint8_t> bytes,
                     const FILETIME* keepTime, bool readOnly, bool& moveRefused) {
  moveRefused = false;
  std::string temp = directoryOf(target);
  if (temp != "." && temp.back() != '/' && temp.back() != '\\' && temp.back() != ':') temp += '\\';
  if (temp == ".") temp.clear();
  temp += '.';
  temp += baseOf(target);
  temp += tempSuffix;
  const int fd = calls.makeTemp(temp.data());
  if (fd < 0) return errno;
  noteTemp(temp);
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const std::ptrdiff_t n = calls.write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) error = n == 0 ? EIO : errno;
    else done += std::size_t(n);
  }
  if (error == 0 && keepTime) {
    const auto h = HANDLE(_get_osfhandle(fd));
    if (!SetFileTime(h, nullptr, nullptr, keepTime)) error = lastError();
  }
  if (error == 0 && calls.sync(fd) != 0) error = errno;
  if (calls.close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && calls.rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    moveRefused = true;
  }
  const std::wstring w = wideFromUtf8(temp);
  if (error != 0) DeleteFileW(w.c_str());
  forgetTemp();
  if (error == 0 && readOnly) {
    std::wstring t;
    if (wide(target, t)) SetFileAttributesW(t.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  return error;
}

// The whole file becomes bytes. Gives 0 or the error.
int overwrite(HANDLE h, std::span<const uint8_t> bytes) {
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) return lastError();
  if (!writeHandle(h, bytes)) return lastError();
  if (!SetEndOfFile(h)) return lastError();
  if (!FlushFileBuffers(h)) return lastError();
  return 0;
}

// Into the file itself, its old bytes held in memory first and put back if the write fails.
int writeInPlace(const std::string& target, std::span<const uint8_t> bytes) {
  int error = 0;
  const HANDLE h = openFile(target, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, error);
  if (h == INVALID_HANDLE_VALUE) return error;
  LARGE_INTEGER size{};
  std::vector<uint8_t> old;
  if (GetFileType(h) != FILE_TYPE_DISK) error = notRegular;
  else if (!GetFileSizeEx(h, &size)) error = lastError();
  else if (uint64_t(size.QuadPart) > largestKept) error = EFBIG;
  else if (!readHandle(h, std::size_t(size.QuadPart), old)) error = lastError();
  if (error == 0) {
    error = overwrite(h, bytes);
    if (error != 0) (void)overwrite(h, old);
  }
  CloseHandle(h);
  return error;
}

// What stands at the name a save is about to replace: 0, the error, or notRegular.
int checkReplaceable(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  int error = 0;
  if (!attributesOf(path, data, error)) return error; // a roster removed since loading stays removed
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return notRegular;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return EACCES; // made read-only meanwhile
  const HANDLE h = openFile(path, 0, OPEN_EXISTING, error);
  if (h == INVALID_HANDLE_VALUE) return error == inUse ? 0 : error;
  if (GetFileType(h) != FILE_TYPE_DISK) error = notRegular;
  CloseHandle(h);
  return error;
}

// Windows' file systems take a name whatever its letter case: the name as typed serves.
std::string matchNameReal(const std::string& path) { return path; }

bool readWritableReal(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                      std::string& reason) {
  const int error = readRegular(path, true, maxBytes, out);
  if (error == 0) return true;
  reason = readReason(error);
  return false;
}

bool replaceReal(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  int error = checkReplaceable(path, data);
  if (error == 0) {
    bool moveRefused = false;
    error = writeReplacement(path, bytes, nullptr, false, moveRefused);
    // Held open by a program that refuses the move, or a folder that refuses the
    // temporary file: the file itself may still take the bytes.
    if (error == EACCES) error = writeInPlace(path, bytes);
  }
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

FileIdentity identityReal(const std::string& path) {
  FileIdentity id;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  int error = 0;
  if (!attributesOf(path, data, error)) {
    id.known = error == ENOENT;
    return id;
  }
  id.known = id.present = true;
  id.size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  unixTime(data.ftLastWriteTime, id.seconds, id.nanoseconds);
  id.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // The volume and the file's index where the system tells them; a file index can come
  // back for another file, so the size and the time above still count.
  const HANDLE h = openFile(path, 0, OPEN_EXISTING, error);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info)) {
      id.device = info.dwVolumeSerialNumber;
      id.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    // NTFS's change time is left out (the identity's ctime stays 0): it moves when the
    // read-only attribute is set and cleared again, as users of DOS files do, and would
    // read as another program's write; the write time and size still tell a changed file.
    CloseHandle(h);
  }
  return id;
}

bool createReal(const std::string& path, std::span<const uint8_t> bytes, uint32_t mode,
                std::string& reason) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  int error = 0;
  // Something took the name since it was found missing: it is replaced as any roster is.
  if (attributesOf(path, data, error)) return replaceReal(path, bytes, reason);
  bool moveRefused = false;
  error = writeReplacement(path, bytes, nullptr, (mode & 0222) == 0, moveRefused);
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

bool copyReal(const std::string& from, const std::string& to, std::string& reason) {
  int error = 0;
  std::vector<uint8_t> bytes;
  FILETIME written{};
  bool readOnly = false;
  const HANDLE h = openFile(from, GENERIC_READ, OPEN_EXISTING, error);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK) error = notRegular;
    else if (!GetFileInformationByHandle(h, &info) || !GetFileSizeEx(h, &size)) error = lastError();
    else if (uint64_t(size.QuadPart) > largestKept) error = EFBIG;
    else if (!readHandle(h, std::size_t(size.QuadPart), bytes)) error = lastError();
    written = info.ftLastWriteTime;
    readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    CloseHandle(h);
  }
  // An older read-only backup is replaced like any other.
  std::wstring t;
  if (error == 0 && wide(to, t)) {
    const DWORD attributes = GetFileAttributesW(t.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
      SetFileAttributesW(t.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  }
  bool moveRefused = false;
  if (error == 0) error = writeReplacement(to, bytes, &written, readOnly, moveRefused);
  if (error == 0) return true;
  reason = reasonText(error);
  return false;
}

bool isMissingReal(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  int error = 0;
  return !attributesOf(path, data, error) && error == ENOENT;
}

// The exclusive create takes the name first, so that a file that appears meanwhile is
// never overwritten; the contents then arrive as every save's do.
bool createNewReal(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  int error = 0;
  const HANDLE h = openFile(path, GENERIC_WRITE, CREATE_NEW, error);
  if (h == INVALID_HANDLE_VALUE) {
    reason = reasonText(error);
    return false;
  }
  CloseHandle(h);
  if (replaceReal(path, bytes, reason)) return true;
  std::wstring w;
  if (wide(path, w)) DeleteFileW(w.c_str());
  return false;
}

std::vector<DirectoryEntry> listIn(const std::wstring& pattern) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(DirectoryEntry{utf8FromWide(name),
                                     (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0});
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return entries;
}

std::vector<DirectoryEntry> listReal() { return listIn(L"*"); }

std::vector<DirectoryEntry> listDirectoryReal(const std::string& directory) {
  if (directory.empty()) return listReal();
  std::wstring w;
  if (!wide(directory, w)) return {};
  return listIn(w + L"*");
}

// Windows names take a backslash and "/" alike, and "C:" alone names a drive's current folder.
std::string directoryPartReal(const std::string& path) {
  const auto end = path.find_last_of("/\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

bool readRegularReal(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
                     std::string& reason) {
  const int error = readRegular(path, false, maxBytes, out);
  if (error == 0) return true;
  reason = readReason(error);
  return false;
}

bool removeReal(const std::string& path, std::string& reason) {
  std::wstring w;
  if (!wide(path, w)) {
    reason = reasonText(ENOENT);
    return false;
  }
  if (DeleteFileW(w.c_str())) return true;
  reason = reasonText(errnoOf(GetLastError()));
  return false;
}

constexpr FileServices realServices{matchNameReal,   readWritableReal, replaceReal,
                                    listReal,        readRegularReal,  identityReal,
                                    createReal,      copyReal,         isMissingReal,
                                    createNewReal,   removeReal,       listDirectoryReal,
                                    directoryPartReal};

} // namespace

const FileServices& systemFileServices() { return realServices; }

// The handle may still be open in the saving thread: opened to allow deletion, the file
// goes when the last handle closes, at the latest as the process ends.
void removeUnfinishedSave() {
  if (unfinished.known) DeleteFileW(unfinished.path);
}

// The name a write into the file itself would keep the old bytes under. This service
// writes in place only where another program holds the roster open, and then keeps no
// copy; the name still lets a start-up find one that a Linux save left on a shared disk.
std::string recoveryCopyOf(const std::string& path) { return path + ".vantor-recovery"; }

// Files copied off old disks keep the read-only attribute: the command prompt's attrib
// clears it, and so does the Read-only box of the file's Properties in Explorer.
std::string writableAdvice(const std::string& name) {
  const bool spaced = name.find_first_of(" &()^,;=") != std::string::npos;
  const std::string shown = spaced ? "\"" + name + "\"" : name;
  return "with attrib -r " + shown + ", or by clearing Read-only in its Properties";
}

// The console's close, log-off and shut-down events remove a save's temporary file for
// every command (the entry arms them before anything runs): nothing more to arm here.
void guardUnfinishedSaves() {}

FileCalls& fileCalls() { return calls; }
void resetFileCalls() { calls = realCalls; }

// As cmd writes a variable; the console, not a terminal; README.txt beside vantor.exe.
std::string environmentVariable(const std::string& name) { return "%" + name + "%"; }
std::string terminalWord() { return "console"; }
std::string moreHelp() { return "More in README.txt."; }

} // namespace platform
