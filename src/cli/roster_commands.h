// The commands that use the roster without the editor: --list, --export and --import.
// Each opens the roster by the editor's name rules and start-up checks; --import writes it
// back as the editor's save does.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace cli {

// Output that never arrived (a full disk, a closed pipe) must not look like success:
// 0, or 1 with a message.
int finishOutput(std::ostream& out, std::ostream& errors);

// files: what follows the options; the first names the roster. Each returns the exit
// status: 0 on success, 1 with a message on `errors` otherwise.
// `longList`: every value in a block per character (--long) instead of the table.
int listRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors,
               bool longList = false);
int exportRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors);

// source: the document's file, or "-" for `in`. The roster is written only when the whole
// document is valid and fits; a roster that does not exist yet is created. `replace`:
// the roster becomes the document's characters alone. A file that is no whole roster is
// written (and so cut to its records) only when `force`.
int importRoster(const std::string& source, std::span<const std::string> files,
                 std::istream& in, std::ostream& errors, bool replace = false,
                 bool force = false);

} // namespace cli
