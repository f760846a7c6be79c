// Running part of a test in a forked child, for faults that must not reach the test
// runner itself: resource limits, another user's rights, private mounts. The child
// reports back in text; the test asserts in the parent.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

struct ChildResult {
  bool exited = false; // ended by returning from the body, not by a signal
  int signal = 0;      // the signal that ended it, when it did not exit
  std::string output;  // what the body returned
};

// Runs body in a child process and waits for it. An exception in the body is reported
// in the output as "exception: " and its text.
ChildResult runInChild(const std::function<std::string()>& body);

// Steps for a child body; each gives "" or the reason it could not be done, for the
// parent to skip with.
//
// Takes the rights of user and group 65534 (nobody) when running as root.
std::string becomeUnprivileged();
// Mounts a tmpfs of `size` ("64k") at `at`, in a mount namespace of the child's own, so
// the mount vanishes with the child.
std::string mountPrivateDisk(const std::filesystem::path& at, const std::string& size);
// Remounts what mountPrivateDisk mounted as read-only.
std::string remountReadOnly(const std::filesystem::path& at);

// The child's line of report for a skip, and its test in the parent.
inline const std::string skipMark = "SKIP: ";
inline bool isSkip(const ChildResult& r) { return r.output.rfind(skipMark, 0) == 0; }

} // namespace testsupport
