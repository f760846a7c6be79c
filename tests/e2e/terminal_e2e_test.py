"""End-to-end journeys of the real vantor binary in tmux at 80 x 25: what a user sees, the
roster on disk, and the terminal given back at the end."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tmux_driver import VantorRun, make_sample_directory  # noqa: E402

BINARY = os.environ.get("VANTOR_BINARY", "build/vantor")
MAKE_SAMPLES = os.environ.get("VANTOR_MAKE_SAMPLES", "build/make-samples")
RECORD_SIZE = 94

MENU = "    View/Edit    Restore    Quit"
STATUS = " F2-Save  Alt-X-Quit  Shift-F10-Title  Alt-A-Author Info  Alt-G-Game Version"
TITLE = "Bard's Tale Construction Set"


def expected_main_screen(name="ROSTER.CHR", marker=" "):
    rows = [MENU.ljust(80), "\u2554" + "\u2550" * 25 + TITLE + "\u2550" * 25 + "\u2557"]
    work = [" "] * 78
    # work[i] is screen column i + 2: the name ends in column 78, the marker is at 77 - L.
    first = 79 - len(name)
    work[first - 2:first - 2 + len(name)] = list(name)
    work[77 - len(name) - 2] = marker
    rows.append("\u2551" + "".join(work) + "\u2551")
    rows += ["\u2551" + " " * 78 + "\u2551"] * 20
    rows.append("\u255a" + "\u2550" * 78 + "\u255d")
    rows.append(STATUS.ljust(80))
    return rows


# (column, row, PC attribute) of cells whose colours the main screen must show.
MAIN_SCREEN_COLOURS = [
    (1, 1, 0x70), (5, 1, 0x74), (6, 1, 0x70), (18, 1, 0x74), (29, 1, 0x74), (80, 1, 0x70),
    (1, 2, 0x17), (26, 2, 0x17), (27, 2, 0x1F), (54, 2, 0x1F), (55, 2, 0x17), (80, 2, 0x17),
    (1, 3, 0x17), (69, 3, 0x17), (80, 24, 0x17),
    (2, 25, 0x74), (3, 25, 0x74), (4, 25, 0x70), (11, 25, 0x74), (80, 25, 0x70),
]


def occupied_records(data):
    size = RECORD_SIZE
    return b"".join(data[i:i + size] for i in range(0, len(data), size) if data[i] != 0)


class Journey(unittest.TestCase):
    """Starts vantor with the sample roster and waits for the main screen."""

    term = "tmux-256color"
    env = None

    def start(self, term=None, env=None, files=None, width=80, height=25):
        self.run_ = VantorRun(BINARY, MAKE_SAMPLES, files, term=term or self.term,
                              env=env or self.env, width=width, height=height)
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term
        shown = self.tmux.wait_until(lambda: TITLE in self.tmux.text()[1])
        self.assertTrue(shown, "main screen never appeared:\n" + "\n".join(self.tmux.text()))
        # Whatever title screen start-up shows, a key that is no command closes it.
        self.tmux.send("Escape", pause=0.3)
        return self.run_

    def assert_screen(self, expected):
        got = self.tmux.wait_until(lambda: self.tmux.text() == expected and self.tmux.text())
        if not got:
            self.assertEqual("\n".join(self.tmux.text()), "\n".join(expected))

    def assert_colours(self, cells, expectations):
        for x, y, attr in expectations:
            cell = cells[y - 1][x - 1]
            self.assertEqual(cell.pc_attr(), attr,
                             "cell (%d, %d) %r should be 0x%02X" % (x, y, cell, attr))

    def assert_terminal_given_back(self):
        self.assertEqual(self.run_.exit_status(), 0)
        self.assertEqual(self.tmux.display("#{alternate_on} #{cursor_flag}"), "0 1")


class MainScreen(Journey):
    def test_text_and_colours_at_80_by_25(self):
        self.start()
        self.assert_screen(expected_main_screen())
        self.assert_colours(self.tmux.cells(), MAIN_SCREEN_COLOURS)
        self.assertEqual(self.tmux.display("#{alternate_on} #{cursor_flag}"), "1 0")

    def test_f2_writes_the_occupied_records(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.tmux.send("F2")
        written = self.tmux.wait_until(lambda: run.read("ROSTER.CHR") != original)
        self.assertTrue(written, "F2 did not write the roster")
        self.assertEqual(run.read("ROSTER.CHR"), occupied_records(original))
        self.assert_screen(expected_main_screen())

    def test_alt_x_quits_and_gives_the_terminal_back(self):
        self.start()
        self.tmux.send("M-x")
        self.assert_terminal_given_back()

    def test_quit_question_after_restore_and_n_leaves_the_file(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.tmux.send("r")
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("q")
        question = " ROSTER.CHR not saved. Save? (Y/N)"
        asked = self.tmux.wait_until(lambda: question in self.tmux.text()[5])
        self.assertTrue(asked, "\n".join(self.tmux.text()))
        self.assertIn("Verify", self.tmux.text()[4])
        self.tmux.send("n")
        self.assert_terminal_given_back()
        self.assertEqual(run.read("ROSTER.CHR"), original)


class WithoutATerminal(unittest.TestCase):
    def test_refuses_to_start_and_says_why(self):
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory)
        result = subprocess.run([os.path.abspath(BINARY)], cwd=directory,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr,
                         b"vantor: needs a terminal (standard input and output must be a terminal)\n")
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipping the end-to-end tests")
        sys.exit(77)
    unittest.main()
