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
// `longList`: every value in a block per character (--long) instead of the table, objects
// by their names in `objectFile` or, without it, in the one object file beside the roster.
int listRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors,
               bool longList = false, const std::string& objectFile = {});
int exportRoster(std::span<const std::string> files, std::ostream& out, std::ostream& errors);

struct ImportChoices {
  bool replace = false; // the roster becomes the document's characters alone
  // Write even a file that is no whole roster or does not look like one, and a document
  // older than the roster.
  bool force = false;
  bool quiet = false; // no line about what was written
};

// source: the document's file, or "-" for `in`, in UTF-8 or UTF-16 with its byte-order
// mark. The roster is written only when the whole document is valid and fits; a roster
// that does not exist yet is created. A file that is no whole roster or does not look like
// one is written (and so cut to its records) only with `force`, and so is a document whose
// characters were exported from slots that hold other characters now. A write that went
// well is told in one line on `errors` (what was written where, and the empty slots closed
// up) unless `quiet`.
int importRoster(const std::string& source, std::span<const std::string> files, std::istream& in,
                 std::ostream& errors, const ImportChoices& choices = {});

} // namespace cli
