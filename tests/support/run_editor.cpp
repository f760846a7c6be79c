/*
 * Gives a test its own current directory and runs the editor against a scripted backend. TempDir
 * changes the current directory of the whole process and puts the previous one back on
 * destruction, so nested instances must end in reverse order. runProgram resets the shared
 * subsystems first, then turns either a normal return or an exhausted script into a RunResult.
 */
#include "run_editor.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "editor/main_screen.h"
#include "objects/catalogue.h"
#include "platform/files.h"
#include "roster/roster.h"
#include "sample_data.h"
#include "screen/console.h"
#include "screen/window.h"

namespace testsupport {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  // An existing name gives false and another number is drawn; a real failure throws, so it cannot
  // loop forever.
  do {
    path_ = base / ("vantor-test-" + std::to_string(rd()));
  } while (!std::filesystem::create_directory(path_));
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // Tests may leave entries without permissions; give them back so removal works.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  samples::writeFile((path_ / name).string(), bytes);
}

std::vector<uint8_t> TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// symlink_status does not follow links, so a dangling symbolic link counts as existing.
bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void resetAll() {
  screen::resetConsole();
  screen::resetWindows();
  roster::resetRoster();
  objects::resetCatalogue();
  platform::resetFileCalls();
}

RunResult runProgram(ScriptedBackend& backend, const std::vector<std::string>& args) {
  resetAll();
  RunResult result;
  std::ostringstream errors;
  try {
    result.status = editor::runEditor(args, backend, errors);
  } catch (const ScriptExhausted&) {
    // status keeps its initial -1, and text written before the throw is still returned.
    result.exhausted = true;
  }
  result.errors = errors.str();
  // Reached after a return and after exhaustion alike, so no pointer to the caller's backend stays
  // attached.
  screen::attachBackend(nullptr);
  return result;
}

} // namespace testsupport
