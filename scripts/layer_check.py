#!/usr/bin/env python3
"""Checks that every #include under src/ points down the layers, that system headers stay
inside the platform folders, and that no platform folder reaches into another's.

    layer_check.py [SRC_DIR]        (SRC_DIR defaults to the src/ beside this script)

Prints one line per offending include, as FILE:LINE: reason, and exits 1 when there is
any; exits 0 otherwise. The libraries link in the same order (src/CMakeLists.txt), so
this check catches at compile time what the linker would catch later, and also the
header-only reach that no linker sees."""

import os
import re
import sys

# The layers from the bottom up: each may include its own headers and those of every
# layer before it. "files" is the file-service seam (the headers at the top of
# src/platform/), "vt" the pure terminal code every platform that speaks escape sequences
# shares.
ORDER = ["files", "screen", "vt", "roster", "objects", "sheet", "info", "editor", "cli", "main"]

# A platform folder (src/platform/NAME/) implements the seam and the screen's Backend: it
# sees the layers up to this one, and its own folder. Its main.cpp is the program's entry
# (the layer main) and may include its own platform's headers too.
PLATFORM_SEES = "vt"

# The one library the layers above the platform may include with <...>: the JSON parser.
LIBRARIES = {"nlohmann/json.hpp"}

# The C++ standard library's headers: names with no dot and no folder (<string>,
# <cstdint>, <span>). Anything else in <...> is the system's or a library's.
STANDARD = re.compile(r"^[a-z_]+$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def place_of(path):
    """(layer, platform) of a file or header from its path relative to src/: the layer is
    None when the path names no layer, the platform the folder of src/platform/ it lies
    in (None outside them)."""
    parts = path.split("/")
    if len(parts) == 3 and parts[0] == "platform":
        return ("main" if parts[2] == "main.cpp" else "platform"), parts[1]
    if len(parts) != 2:
        return None, None
    folder = parts[0]
    if folder == "platform":
        return "files", None
    return (folder if folder in ORDER else None), None


def layer_of(path):
    return place_of(path)[0]


def may_include(user, user_platform, used, used_platform):
    if used == "platform":
        return user_platform == used_platform
    if user == "platform":
        return ORDER.index(used) <= ORDER.index(PLATFORM_SEES)
    return used == user or ORDER.index(used) < ORDER.index(user)


def check_include(source, kind, target):
    """The reason why `source` (relative to src/) may not include `target`, or None."""
    user, user_platform = place_of(source)
    if kind == "<":
        if user_platform is not None:
            return None
        if STANDARD.match(target) or target in LIBRARIES:
            return None
        return "<%s> is a system header: only the folders of src/platform/ may include one" % target
    used, used_platform = place_of(os.path.normpath(target))
    if used is None:
        return '"%s" is not a header of a layer of src/' % target
    if may_include(user, user_platform, used, used_platform):
        return None
    if used == "platform":
        if user_platform is not None:
            return '%s may not include "%s": one platform folder never includes another\'s' % (
                source, target)
        return '%s may not include "%s": only the %s platform itself may include it' % (
            user, target, used_platform)
    if user == "platform":
        return '%s may not include "%s": a platform sees no layer above %s' % (
            source, target, PLATFORM_SEES)
    return '%s may not include "%s": %s is above %s' % (user, target, used, user)


def sources(src_dir):
    for folder, dirs, files in os.walk(src_dir):
        dirs.sort()
        for name in sorted(files):
            if os.path.splitext(name)[1] in (".h", ".hpp", ".cpp", ".cc"):
                yield os.path.relpath(os.path.join(folder, name), src_dir).replace(os.sep, "/")


def check_tree(src_dir):
    """Every offence under src_dir, as (file relative to src_dir, line number, reason)."""
    found = []
    for source in sources(src_dir):
        if layer_of(source) is None:
            found.append((source, 0, "the file lies in no layer"))
            continue
        with open(os.path.join(src_dir, source), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                reason = check_include(source, m.group(1), m.group(2))
                if reason:
                    found.append((source, number, reason))
    return found


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    src_dir = os.path.normpath(argv[1] if len(argv) > 1 else os.path.join(here, "..", "src"))
    if not os.path.isdir(src_dir):
        print("layer_check: no such folder: %s" % src_dir, file=sys.stderr)
        return 2
    found = check_tree(src_dir)
    for source, number, reason in found:
        print("%s:%d: %s" % (os.path.join(src_dir, source), number, reason))
    if found:
        print("layer_check: %d include(s) against the layer order %s" %
              (len(found), " -> ".join(ORDER)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
