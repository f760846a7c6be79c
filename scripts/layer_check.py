#!/usr/bin/env python3
"""Checks that every #include under src/ points down the layers, and that the system
headers of the terminal and of directory listing stay inside src/platform/.

    layer_check.py [SRC_DIR]        (SRC_DIR defaults to the src/ beside this script)

Prints one line per offending include, as FILE:LINE: reason, and exits 1 when there is
any; exits 0 otherwise. The libraries link in the same order (src/CMakeLists.txt), so
this check catches at compile time what the linker would catch later, and also the
header-only reach that no linker sees."""

import os
import re
import sys

# The layers from the bottom up: each may include its own headers and those of every
# layer before it. The platform folder holds two: its file services at the very bottom,
# and the terminal, which implements the screen's Backend.
ORDER = ["files", "screen", "roster", "objects", "sheet", "info", "editor", "cli", "main"]

# Layers beside the order: the last layer of ORDER they may see, and the only layers
# that may see them.
SIDE = {"terminal": ("screen", {"cli", "main"})}

# System headers only the platform may include.
PLATFORM_ONLY = {"curses.h", "ncurses.h", "term.h", "termios.h", "dirent.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a file or header, from its path relative to src/; None when the path
    names no layer."""
    parts = path.split("/")
    if parts == ["main.cpp"]:
        return "main"
    if len(parts) != 2:
        return None
    folder, name = parts
    if folder == "platform":
        return "files" if os.path.splitext(name)[0] == "files" else "terminal"
    return folder if folder in ORDER else None


def rank(layer):
    return ORDER.index(SIDE[layer][0]) if layer in SIDE else ORDER.index(layer)


def may_include(user, used):
    if user == used:
        return True
    if used in SIDE:
        return user in SIDE[used][1]
    if user in SIDE:
        return ORDER.index(used) <= rank(user)
    return ORDER.index(used) < ORDER.index(user)


def check_include(source, kind, target):
    """The reason why `source` (relative to src/) may not include `target`, or None."""
    user = layer_of(source)
    if kind == "<":
        if source.startswith("platform/"):
            return None
        # <ncursesw/curses.h> and the like count as well.
        if os.path.basename(target) in PLATFORM_ONLY:
            return "<%s> belongs to src/platform/ alone" % target
        return None
    used = layer_of(os.path.normpath(target))
    if used is None:
        return '"%s" is not a header of a layer of src/' % target
    if may_include(user, used):
        return None
    if used in SIDE:
        return '%s may not include "%s": only %s may include the %s' % (
            user, target, " and ".join(sorted(SIDE[used][1])), used)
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
