// Running the whole program in a temporary directory with a scripted backend, from the
// documented initial state of every subsystem.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scripted_backend.h"

namespace testsupport {

// A fresh directory that is the current directory for the test's lifetime.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of the entries in the directory, sorted.
  std::vector<std::string> entries() const;

private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Puts every subsystem back in its state at program start, the file layer's system calls
// included: a fault a test swapped in never outlives it.
void resetAll();

struct RunResult {
  int status = -1;
  std::string errors;     // what the program wrote for the user before drawing
  bool exhausted = false; // the script ran out while the program waited
};

// resetAll, then runEditor with args (the arguments after the program name). A fault
// meant for the run is swapped in from the script, after this reset.
RunResult runProgram(ScriptedBackend& backend, const std::vector<std::string>& args = {});

} // namespace testsupport
