"""What the end-to-end tests share: where the binaries are, the main screen as the user
must see it, and a test case base that starts vantor in tmux and waits for that screen."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_driver import VantorRun  # noqa: E402

BINARY = os.environ.get("VANTOR_BINARY", "build/vantor")
MAKE_SAMPLES = os.environ.get("VANTOR_MAKE_SAMPLES", "build/make-samples")
KEY_PROBE = os.environ.get("VANTOR_KEY_PROBE", "build/tests/e2e/key_probe")
RECORD_SIZE = 94

MENU = "    View/Edit    Restore    Quit"
STATUS = " F2-Save  Alt-X-Quit  Shift-F10-Title  Alt-A-Author Info  Alt-G-Game Version"
TITLE = "Bard's Tale Construction Set"
SHEET_STATUS = " Press highlighted letter or Esc"
# The pick-list bar and the text around it.
BAR, TEXT = 0x0F, 0x70

# The terminals the backend must serve; vt100 has no colours and no alternate screen.
TERMS = ["tmux-256color", "screen", "screen-256color", "xterm-256color", "vt100"]


HINT = " F1 Help   F3 Characters   Ctrl-Z Undo"


def expected_main_screen(name="ROSTER.CHR", marker=" ", double=True):
    h, v, corners = ("\u2550", "\u2551", "\u2554\u2557\u255a\u255d") if double else \
        ("\u2500", "\u2502", "\u250c\u2510\u2514\u2518")
    rows = [MENU.ljust(80), corners[0] + h * 25 + TITLE + h * 25 + corners[1]]
    # work[i] is screen column i + 2: the name ends in column 78, the marker is at 77 - L.
    work = [" "] * 78
    first = 79 - len(name)
    work[first - 2:first - 2 + len(name)] = list(name)
    work[77 - len(name) - 2] = marker
    rows.append(v + "".join(work) + v)
    rows += [v + " " * 78 + v] * 19
    rows.append(v + HINT.ljust(78) + v)  # row 23, the work area's last
    rows.append(corners[2] + h * 78 + corners[3])
    rows.append(STATUS.ljust(80))
    return rows


# (column, row, PC attribute) of cells whose colours the main screen must show.
MAIN_SCREEN_COLOURS = [
    (1, 1, 0x70), (5, 1, 0x74), (6, 1, 0x70), (18, 1, 0x74), (29, 1, 0x74), (80, 1, 0x70),
    (1, 2, 0x17), (26, 2, 0x17), (27, 2, 0x1F), (54, 2, 0x1F), (55, 2, 0x17), (80, 2, 0x17),
    (1, 3, 0x17), (69, 3, 0x17), (3, 23, 0x17), (39, 23, 0x17), (80, 24, 0x17),
    (2, 25, 0x74), (3, 25, 0x74), (4, 25, 0x70), (11, 25, 0x74), (80, 25, 0x70),
]


def sheet_line(rows, row):
    """Row `row` of the sheet's inner window: screen columns 4 to 26."""
    return rows[row + 1][3:26]


def occupied_records(data):
    size = RECORD_SIZE
    return b"".join(data[i:i + size] for i in range(0, len(data), size) if data[i] != 0)


class Journey(unittest.TestCase):
    """Starts vantor with the sample files and waits for the main screen."""

    def start(self, term="tmux-256color", env=None, files=None, width=80, height=25,
              dismiss_title=True):
        self.run_ = VantorRun(BINARY, MAKE_SAMPLES, files, term=term, env=env, width=width,
                              height=height)
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term
        shown = self.tmux.wait_until(lambda: any(TITLE in row for row in self.tmux.text()))
        self.assertTrue(shown, "main screen never appeared:\n" + "\n".join(self.tmux.text()))
        if dismiss_title:
            # The title screen closes on a key; Esc is no command of the main loop.
            self.tmux.send("Escape", pause=0.3)
        return self.run_

    def assert_screen(self, expected):
        got = self.tmux.wait_until(lambda: self.tmux.text() == expected)
        if not got:
            self.assertEqual("\n".join(self.tmux.text()), "\n".join(expected))

    def wait_for(self, predicate, what):
        shown = self.tmux.wait_until(lambda: predicate(self.tmux.text()))
        self.assertTrue(shown, what + ":\n" + "\n".join(self.tmux.text()))

    def assert_bar(self, first_row, last_row, x1, x2, bar_row):
        """Every cell of the list window is in the text colour except the bar's line,
        which is bright white on black across the whole window width."""
        def wrong():
            cells = self.tmux.cells()
            return ["cell (%d, %d) %r should be 0x%02X" % (x, y, cells[y - 1][x - 1], want)
                    for y in range(first_row, last_row + 1)
                    for want in [BAR if y == bar_row else TEXT]
                    for x in range(x1, x2 + 1) if not cells[y - 1][x - 1].looks_as(want)]
        self.tmux.wait_until(lambda: not wrong())
        self.assertEqual(wrong(), [])

    def wait_for_text(self, text, row=None):
        def seen():
            rows = self.tmux.text()
            return any(text in r for r in (rows if row is None else [rows[row - 1]]))
        if not self.tmux.wait_until(seen):
            self.fail("%r never appeared:\n%s" % (text, "\n".join(self.tmux.text())))

    def assert_colours(self, cells, expectations):
        for x, y, attr in expectations:
            cell = cells[y - 1][x - 1]
            self.assertTrue(cell.looks_as(attr),
                            "cell (%d, %d) %r should be 0x%02X" % (x, y, cell, attr))

    def assert_terminal_given_back(self, status=0, alternate_screen=True):
        self.assertEqual(self.run_.exit_status(), status)
        self.assertEqual(self.tmux.display("#{alternate_on} #{cursor_flag}"), "0 1")
        if not alternate_screen:
            # Nothing of the program's screen stays behind.
            self.assertEqual("".join(self.tmux.text()).strip(), "")

    def snapshot(self):
        """Every cell as a person sees it, and the cursor if shown: what a resize must
        give back."""
        looks = [[c.seen() for c in row] for row in self.tmux.cells()[:self.tmux.height]]
        cursor = self.tmux.display("#{cursor_flag} #{cursor_x} #{cursor_y}")
        # Where a hidden cursor stands is nothing the user sees.
        return looks, cursor if cursor.startswith("1") else "0"


def run_unless_no_tmux():
    """The entry point of each journey file: exit status 77 tells CTest to skip them all
    where tmux is missing."""
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipping the end-to-end tests")
        sys.exit(77)
    unittest.main(module="__main__")
