"""End-to-end journey of the safety nets in tmux at 80 x 25, started with -b: change the
maximum hit points on the sheet, undo and redo it, let another process rewrite the roster,
refuse to overwrite it from the quit question, then overwrite it with F2, and check the
bytes on disk and the backup."""

import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (BINARY, MAKE_SAMPLES, TITLE, Journey, expected_main_screen,  # noqa: E402
                     occupied_records, RECORD_SIZE, SHEET_STATUS, sheet_line,
                     run_unless_no_tmux)
from tmux_driver import VantorRun  # noqa: E402

MAX_HP, CUR_HP, GOLD = 32, 34, 68
CHANGED = " ROSTER.CHR changed on disk since it was read. Overwrite? (Y/N)"
QUESTION_STATUS = " Press Y to overwrite, N or Esc to keep the file on disk"


class SafetyJourney(Journey):
    def start_with_backup(self):
        self.run_ = VantorRun(BINARY, MAKE_SAMPLES, args=["-b"])
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term
        self.wait_for(lambda rows: any(TITLE in row for row in rows), "no main screen")
        self.tmux.send("Escape", pause=0.3)
        self.assert_screen(expected_main_screen())
        return self.run_

    def test_undo_redo_then_overwrite_a_roster_changed_on_disk(self):
        run = self.start_with_backup()
        original = run.read("ROSTER.CHR")

        # Miriel has 22 of 41 hit points: the maximum shows brown.
        self.tmux.send("v", "PageDown")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Miriel".ljust(23),
                      "PgDn did not page to the second character")
        self.tmux.send("h")
        self.wait_for_text("CHANGE MAX HIT POINTS")
        for key in "77":
            self.tmux.send(key)
        self.tmux.send("Enter")
        self.wait_for(lambda rows: sheet_line(rows, 6) == "Max HP: 77".ljust(23),
                      "the new maximum is not on the sheet")
        self.assertEqual(self.tmux.text()[2][66], "*")

        # Ctrl-Z: the old maximum at once, brown again, and no marker (back at the load).
        self.tmux.send("C-z")
        self.wait_for(lambda rows: sheet_line(rows, 6) == "Max HP: 41".ljust(23),
                      "Ctrl-Z did not bring the old maximum back")
        rows = self.tmux.text()
        self.assertEqual(rows[2][66], " ")
        self.assertEqual(rows[24], SHEET_STATUS.ljust(80))
        self.assert_colours(self.tmux.cells(), [(12, 8, 0x76), (13, 8, 0x76)])

        # Ctrl-Y: the change again, and the marker.
        self.tmux.send("C-y")
        self.wait_for(lambda rows: sheet_line(rows, 6) == "Max HP: 77".ljust(23),
                      "Ctrl-Y did not redo the change")
        self.assertEqual(self.tmux.text()[2][66], "*")
        self.assert_colours(self.tmux.cells(), [(12, 8, 0x70)])
        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))

        # The game writes the roster meanwhile: the first character's gold, a moment later.
        theirs = bytearray(original)
        struct.pack_into("<i", theirs, GOLD, 4242)
        with open(run.path("ROSTER.CHR"), "r+b") as f:
            f.write(theirs)
        later = os.stat(run.path("ROSTER.CHR")).st_mtime + 2
        os.utime(run.path("ROSTER.CHR"), (later, later))

        # Quit, Y to save: the question comes first; N keeps the game's file and the editor.
        self.tmux.send("M-x")
        self.wait_for_text(" ROSTER.CHR not saved. Save? (Y/N)")
        self.tmux.send("y")
        self.wait_for_text(CHANGED, row=6)
        rows = self.tmux.text()
        right = len(CHANGED) + 9
        inner = right - 8  # the text and one blank
        before = (inner - len("Verify")) // 2
        self.assertEqual(rows[4][6:right], "\u250c" + "\u2500" * before + "Verify" +
                         "\u2500" * (inner - before - 6) + "\u2510")
        self.assertEqual(rows[5][6:right], "\u2502" + CHANGED + " \u2502")
        self.assertEqual(rows[24], QUESTION_STATUS.ljust(80))
        self.assert_colours(self.tmux.cells(), [
            (7, 5, 0x7F), (8, 6, 0x70), (right + 1, 6, 0x08), (right + 1, 8, 0x08),
            (8, 25, 0x74), (9, 25, 0x70), (5, 1, 0x70)])
        self.tmux.send("n")
        self.assert_screen(expected_main_screen(marker="*"))
        self.assertEqual(run.read("ROSTER.CHR"), bytes(theirs))

        # F2: the same question; Y overwrites.
        self.tmux.send("F2")
        self.wait_for_text(CHANGED, row=6)
        self.tmux.send("y")
        self.assert_screen(expected_main_screen())

        expected = bytearray(occupied_records(original))
        struct.pack_into("<hh", expected, RECORD_SIZE + MAX_HP, 77, 77)
        self.assertEqual(run.read("ROSTER.CHR"), bytes(expected))
        # -b: the first save kept the file as it was on disk just before it.
        self.assertEqual(run.read("ROSTER.CHR~"), bytes(theirs))

        # The file the save left is remembered: a second F2 asks nothing.
        self.tmux.send("F2")
        time.sleep(0.3)
        self.assert_screen(expected_main_screen())
        self.tmux.send("M-x")  # saved: Quit asks nothing
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
