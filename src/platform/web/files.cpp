// The browser's file services: the game folder is the one the player picked in the page
// (File System Access, or the Origin Private File System in the tests), or, where the
// browser has no folder access or the player tries the examples, files the page holds in
// memory and hands back as downloads. The page keeps the folder (web/vantor-page.js,
// vantorHost.folder); every call here asks it afresh, so that what the game writes into
// the folder meanwhile is what the editor reads and what its changed-on-disk check sees.
//
// A save goes through createWritable, which writes a swap file and puts it in the file's
// place only when closed: a failure leaves the old file whole. The folder is flat, so a
// path is taken by its last name. What the folder cannot say: permission bits (every file
// counts as writable), links, and time finer than a millisecond (a file's identity is its
// size and modification time alone).
#include "platform/files.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Each returns 0 on success, or a buffer from malloc holding the reason, which the
// caller frees. Reads hand back their bytes the same way through *bytes and *length.
EM_ASYNC_JS(char*, hostRead, (const char* name, int maxBytes, char** bytes, int* length), {
  const r = await Module.vantorHost.folder.read(UTF8ToString(name));
  if (r.error) return allocateUTF8(r.error);
  const data = r.bytes.subarray(0, maxBytes);
  const p = _malloc(data.length || 1);
  HEAPU8.set(data, p);
  HEAP32[bytes >> 2] = p;
  HEAP32[length >> 2] = data.length;
  return 0;
});

// how: 0 replaces a file that is there, 1 writes whether it is there or not, 2 makes a
// file that is not there yet.
EM_ASYNC_JS(char*, hostWriteFile, (const char* name, const char* data, int length, int how), {
  const bytes = HEAPU8.slice(data, data + length);
  const error = await Module.vantorHost.folder.write(UTF8ToString(name), bytes, how);
  return error ? allocateUTF8(error) : 0;
});

// The names in the folder, each ending in a zero byte, in one buffer from malloc.
EM_ASYNC_JS(char*, hostList, (int* length), {
  const names = await Module.vantorHost.folder.list();
  const text = names.map(n => n + String.fromCharCode(0)).join("");
  const size = lengthBytesUTF8(text);
  const p = _malloc(size + 1);
  stringToUTF8(text, p, size + 1);
  HEAP32[length >> 2] = size;
  return p;
});

// 1 with the size and the modification time in ms, 0 when nothing has the name, -1
// when the folder cannot say.
EM_ASYNC_JS(int, hostIdentity, (const char* name, double* size, double* modified), {
  const r = await Module.vantorHost.folder.identity(UTF8ToString(name));
  if (r === null) return -1;
  if (!r.present) return 0;
  HEAPF64[size >> 3] = r.size;
  HEAPF64[modified >> 3] = r.lastModified;
  return 1;
});

namespace platform {
namespace {

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string prefixOf(const std::string& path) { return path.substr(0, path.size() - nameOf(path).size()); }

// A reason from the page, freed; empty for none.
std::string taken(char* reason) {
  if (!reason) return {};
  std::string text = reason;
  std::free(reason);
  return text;
}

std::vector<std::string> names() {
  int length = 0;
  char* buffer = hostList(&length);
  std::vector<std::string> out;
  for (int i = 0; i < length;) {
    const std::string name = buffer + i;
    out.push_back(name);
    i += int(name.size()) + 1;
  }
  std::free(buffer);
  return out;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool readNamed(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out,
               std::string& reason) {
  char* bytes = nullptr;
  int length = 0;
  const int most = int(std::min<std::size_t>(maxBytes, 1u << 30));
  reason = taken(hostRead(nameOf(path).c_str(), most, &bytes, &length));
  if (!reason.empty()) return false;
  out.assign(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
  std::free(bytes);
  return true;
}

bool writeNamed(const std::string& path, std::span<const uint8_t> bytes, int how,
                std::string& reason) {
  reason = taken(hostWriteFile(nameOf(path).c_str(), reinterpret_cast<const char*>(bytes.data()),
                               int(bytes.size()), how));
  return reason.empty();
}

std::string matchNameWeb(const std::string& path) {
  const std::string base = nameOf(path);
  std::string best;
  for (const std::string& name : names()) {
    if (name == base) return path;
    if (sameIgnoringCase(name, base) && (best.empty() || name < best)) best = name;
  }
  return best.empty() ? path : prefixOf(path) + best;
}

bool replaceWeb(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  return writeNamed(path, bytes, 0, reason);
}

std::vector<DirectoryEntry> listWeb() {
  std::vector<DirectoryEntry> entries;
  for (const std::string& name : names()) entries.push_back(DirectoryEntry{name, false});
  return entries;
}

FileIdentity identityWeb(const std::string& path) {
  FileIdentity id;
  double size = 0, modified = 0;
  const int found = hostIdentity(nameOf(path).c_str(), &size, &modified);
  id.known = found >= 0;
  id.present = found > 0;
  if (!id.present) return id;
  id.size = uint64_t(size);
  const auto ms = int64_t(modified);
  id.seconds = ms / 1000;
  id.nanoseconds = ms % 1000 * 1000000;
  id.mode = 0666;
  return id;
}

bool createWeb(const std::string& path, std::span<const uint8_t> bytes, uint32_t,
               std::string& reason) {
  return writeNamed(path, bytes, 1, reason);
}

// The folder cannot set a modification time: the backup has the time it was made.
bool copyWeb(const std::string& from, const std::string& to, std::string& reason) {
  std::vector<uint8_t> bytes;
  return readNamed(from, std::size_t(64) << 20, bytes, reason) && writeNamed(to, bytes, 1, reason);
}

bool isMissingWeb(const std::string& path) {
  FileIdentity id = identityWeb(path);
  return id.known && !id.present;
}

bool createNewWeb(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  return writeNamed(path, bytes, 2, reason);
}

// The page removes no file of the player's folder: nothing it writes needs removing (no
// recovery copy, no temporary file of its own), so a removal is refused with its reason.
constexpr FileServices webServices{matchNameWeb, readNamed,   replaceWeb,   listWeb,
                                   readNamed,    identityWeb, createWeb,    copyWeb,
                                   isMissingWeb, createNewWeb, nullptr};

// Nothing here calls the system: the page's folder is the only store.
int noTemp(char*) { return -1; }
std::ptrdiff_t noWrite(int, const void*, std::size_t) { return -1; }
int noSync(int) { return -1; }
int noClose(int) { return -1; }
int noRename(const char*, const char*) { return -1; }
int noTruncate(int, int64_t) { return -1; }
constexpr FileCalls noCalls{noTemp, noWrite, noSync, noClose, noRename, noTruncate};
FileCalls calls = noCalls;

} // namespace

const FileServices& systemFileServices() { return webServices; }

// The browser throws away the swap file of a write that was never closed.
void removeUnfinishedSave() {}

// The page writes a file through the browser's swap file and never into the file itself,
// so it keeps no recovery copy; the name still lets a start-up find one a native save left
// in the same folder.
std::string recoveryCopyOf(const std::string& path) { return path + ".vantor-recovery"; }

// The page cannot change a file's read-only mark: that is done on the computer that holds
// the folder, and the page then opens the folder again.
std::string writableAdvice(const std::string&) {
  return "on the computer that holds the folder (its Properties, or chmod u+w), then open "
         "the folder again";
}

// A page has no signals: closing the tab ends the program between two keys.
void guardUnfinishedSaves() {}

FileCalls& fileCalls() { return calls; }
void resetFileCalls() { calls = noCalls; }

// The page's help is the native one's: its terminal is xterm.js.
std::string environmentVariable(const std::string& name) { return "$" + name; }
std::string terminalWord() { return "terminal"; }
std::string moreHelp() { return "More in man vantor."; }

} // namespace platform
