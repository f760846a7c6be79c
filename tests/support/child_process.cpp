/*
 * Forks, runs a callable in the child and carries its returned text back over a pipe; the parent
 * reads to end of file and only then reaps the child. The other public functions are steps for
 * such a body: they change the calling process's rights or mounts for good, and give failures as
 * text. mountPrivateDisk has to come before remountReadOnly on the same path.
 */
#include "child_process.h"

#include <sched.h>
#include <sys/mount.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testsupport {
namespace {

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

// End of file comes only once every write end is closed, so the parent must close its own copy
// before calling this.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, std::size_t(n));
  }
}

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Closing flushes the buffered text, so a refusal by the kernel shows in the stream state
  // returned below.
  out.close();
  return bool(out);
}

// A user namespace in which this process is root, for when it is not root already.
std::string enterOwnUserNamespace() {
  // Read before unshare, because in a namespace with no mapping yet these calls give the overflow
  // id.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("unshare");
  // An unprivileged process may write gid_map only after setgroups is denied. A map line is inside
  // id, outside id, length: for uid 1000, "0 1000 1" makes that user root inside.
  if (!writeProcFile("/proc/self/setgroups", "deny") ||
      !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return "cannot map the user namespace";
  return "";
}

} // namespace

ChildResult runInChild(const std::function<std::string()>& body) {
  ChildResult result;
  int fds[2];
  if (::pipe(fds) != 0) {
    result.output = failed("pipe");
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string output;
    // An exception that escaped would unwind into the child's copy of the test runner.
    try {
      output = body();
    } catch (const std::exception& e) {
      output = std::string("exception: ") + e.what();
    }
    writeAll(fds[1], output);
    ::_exit(0); // no test-runner teardown in the child
  }
  ::close(fds[1]);
  if (pid < 0) {
    result.output = failed("fork");
    ::close(fds[0]);
    return result;
  }
  // Must precede waitpid: a child with more output than the pipe holds blocks in write until
  // someone reads.
  result.output = readAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  result.exited = WIFEXITED(status);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

std::string becomeUnprivileged() {
  if (::geteuid() != 0) return "";
  const gid_t nobody = 65534;
  // The user id goes last, since without root the groups can no longer be changed.
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
    return failed("giving up root");
  return "";
}

std::string mountPrivateDisk(const std::filesystem::path& at, const std::string& size) {
  if (::unshare(CLONE_NEWNS) != 0) {
    const std::string own = enterOwnUserNamespace();
    if (!own.empty()) return own;
  }
  // Under shared propagation the new mount could otherwise appear outside this namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return failed("making mounts private");
  const std::string options = "size=" + size + ",mode=0755";
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return failed("mount tmpfs");
  return "";
}

std::string remountReadOnly(const std::filesystem::path& at) {
  if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    return failed("remount read-only");
  return "";
}

} // namespace testsupport
