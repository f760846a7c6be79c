#!/usr/bin/env python3
"""The layer check run on small trees made here: a tree that keeps the order passes, and
each kind of wrong include fails, naming its file and line."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import layer_check  # noqa: E402

# A tree that keeps every rule: each layer includes the one below, system headers stay in
# the platform folders, and a platform's terminal is included by its own entry alone.
GOOD_TREE = {
    "platform/files.h": "#pragma once\n#include <string>\n",
    "platform/files.cpp": '#include "platform/files.h"\n#include <cstdlib>\n',
    "platform/posix/files.cpp": '#include "platform/files.h"\n#include <dirent.h>\n',
    "platform/posix/terminal_backend.h": '#pragma once\n#include "screen/backend.h"\n',
    "platform/posix/terminal_backend.cpp":
        '#include "platform/posix/terminal_backend.h"\n#include "vt/screen_encoder.h"\n'
        '#include <term.h>\n#include <termios.h>\n',
    "platform/posix/main.cpp":
        '#include "cli/command_line.h"\n#include "platform/posix/terminal_backend.h"\n',
    "platform/web/web_backend.cpp": '#include "vt/key_table.h"\n#include <emscripten.h>\n',
    "screen/backend.h": "#pragma once\n#include <string>\n",
    "screen/console.cpp": '#include "screen/backend.h"\n#include "platform/files.h"\n',
    "vt/screen_encoder.h": '#pragma once\n#include "screen/backend.h"\n#include <cstdint>\n',
    "vt/key_table.h": '#pragma once\n#include <string_view>\n',
    "roster/roster.h": '#pragma once\n#include "screen/backend.h"\n',
    "objects/catalogue.h": '#pragma once\n#include "platform/files.h"\n#include "roster/roster.h"\n',
    "sheet/sheet.cpp": '#include "objects/catalogue.h"\n#include "roster/roster.h"\n',
    "info/info_screens.cpp": '#include "roster/roster.h"\n',
    "editor/main_screen.h": '#pragma once\n',
    "editor/main_screen.cpp":
        '#include "editor/main_screen.h"\n#include "info/info_screens.h"\n#include "sheet/sheet.h"\n',
    "cli/command_line.cpp":
        '#include "editor/main_screen.h"\n#include "vt/cp437.h"\n#include <nlohmann/json.hpp>\n',
}

# One wrong line each: (file it goes into, the line, what the report must name).
BAD_LINES = [
    ("roster/roster.cpp", '#include "sheet/sheet.h"', "sheet is above roster"),
    ("roster/roster.cpp", '#include "editor/main_screen.h"', "editor is above roster"),
    ("screen/window.cpp", '#include "roster/roster.h"', "roster is above screen"),
    ("screen/window.cpp", '#include "vt/key_table.h"', "vt is above screen"),
    ("vt/cp437.cpp", '#include "roster/roster.h"', "roster is above vt"),
    ("sheet/sheet.cpp", '#include "info/info_screens.h"', "info is above sheet"),
    ("info/info_screens.cpp", '#  include "editor/main_screen.h"', "editor is above info"),
    ("editor/main_screen.cpp", '#include "cli/command_line.h"', "cli is above editor"),
    ("platform/files.cpp", '#include "screen/backend.h"', "screen is above files"),
    ("platform/posix/terminal_backend.cpp", '#include "roster/roster.h"',
     "a platform sees no layer above vt"),
    ("editor/main_screen.cpp", '#include "platform/posix/terminal_backend.h"',
     "only the posix platform itself may include it"),
    ("cli/command_line.cpp", '#include "platform/posix/terminal_backend.h"',
     "only the posix platform itself may include it"),
    ("platform/files.cpp", '#include "platform/posix/terminal_backend.h"',
     "only the posix platform itself may include it"),
    ("platform/web/web_backend.cpp", '#include "platform/posix/terminal_backend.h"',
     "one platform folder never includes another's"),
    ("platform/posix/main.cpp", '#include "platform/web/web_backend.h"',
     "one platform folder never includes another's"),
    ("vt/key_table.cpp", "#include <unistd.h>", "<unistd.h> is a system header"),
    ("vt/terminal_input.cpp", "#include <sys/epoll.h>", "<sys/epoll.h> is a system header"),
    ("platform/files.cpp", "#include <sys/types.h>", "<sys/types.h> is a system header"),
    ("screen/console.cpp", "#include <curses.h>", "<curses.h> is a system header"),
    ("editor/main_screen.cpp", "#include <ncursesw/curses.h>", "<ncursesw/curses.h>"),
    ("cli/options.cpp", "#include <ext/stdio_sync_filebuf.h>", "<ext/stdio_sync_filebuf.h>"),
    ("sheet/sheet.cpp", "#include <term.h>", "<term.h>"),
    ("objects/catalogue.cpp", "#include <dirent.h>", "<dirent.h>"),
    ("roster/roster.cpp", '#include "record.h"', '"record.h" is not a header of a layer'),
    ("roster/roster.cpp", '#include "../tests/support/run_editor.h"', "not a header of a layer"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "a", encoding="utf-8") as f:
            f.write(text)


def run_check(root):
    """The check's exit status and what it printed, as its command line gives them."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        status = layer_check.main(["layer_check.py", root])
    return status, out.getvalue()


class LayerCheck(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD_TREE)
            self.assertEqual(run_check(root), (0, ""))

    def test_each_wrong_include_fails_naming_its_file_and_line(self):
        for path, line, reason in BAD_LINES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                write_tree(root, GOOD_TREE)
                # Two ordinary lines first, so the report's line number is checked too.
                write_tree(root, {path: "// a comment\n#include <vector>\n" + line + "\n"})
                status, out = run_check(root)
                self.assertEqual(status, 1, out)
                offences = [o for o in out.splitlines() if not o.startswith("layer_check:")]
                self.assertEqual(len(offences), 1, out)
                where = os.path.join(root, path) + ":"
                self.assertTrue(offences[0].startswith(where), offences[0])
                number = len(GOOD_TREE.get(path, "").splitlines()) + 3
                self.assertTrue(offences[0].startswith("%s%d:" % (where, number)), offences[0])
                self.assertIn(reason, offences[0])

    def test_every_offence_is_reported_not_only_the_first(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, GOOD_TREE)
            write_tree(root, {"roster/roster.cpp": '#include "sheet/sheet.h"\n',
                              "screen/window.cpp": "#include <termios.h>\n"})
            status, out = run_check(root)
            self.assertEqual(status, 1)
            self.assertIn(os.path.join(root, "roster/roster.cpp") + ":1:", out)
            self.assertIn(os.path.join(root, "screen/window.cpp") + ":1:", out)
            self.assertIn("2 include(s)", out)

    def test_a_file_outside_every_layer_fails(self):
        for path in ["tools/sample.cpp", "roster/deeper/part.cpp", "platform/posix/deeper/x.cpp"]:
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                write_tree(root, GOOD_TREE)
                write_tree(root, {path: "int x;\n"})
                status, out = run_check(root)
                self.assertEqual(status, 1)
                self.assertIn(os.path.join(root, path) + ":0: the file lies in no layer", out)

    def test_a_missing_folder_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as root:
            status, _ = run_check(os.path.join(root, "absent"))
            self.assertEqual(status, 2)


if __name__ == "__main__":
    unittest.main()
