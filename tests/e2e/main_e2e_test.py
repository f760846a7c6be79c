"""The first journeys of the real vantor binary in tmux at 80 x 25: what a user sees, the
roster on disk, and the terminal given back at the end."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (BINARY, MAIN_SCREEN_COLOURS, MAKE_SAMPLES, Journey,  # noqa: E402
                     expected_main_screen, occupied_records, run_unless_no_tmux)
from tmux_driver import make_sample_directory  # noqa: E402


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
        self.wait_for_text(" ROSTER.CHR not saved. Save? (Y/N)", row=6)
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
    run_unless_no_tmux()
