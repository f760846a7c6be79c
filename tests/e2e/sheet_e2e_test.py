"""End-to-end journey of the character sheet in tmux at 80 x 25: open the sheet, page to a
wounded character, change the maximum hit points, save, and check the bytes on disk."""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (Journey, expected_main_screen, occupied_records,  # noqa: E402
                     RECORD_SIZE, SHEET_STATUS, sheet_line, run_unless_no_tmux)

MAX_HP, CUR_HP = 32, 34


class SheetJourney(Journey):
    def test_change_max_hit_points_and_save(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.tmux.send("v")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23),
                      "the sheet did not open on the first character")
        rows = self.tmux.text()
        self.assertEqual(rows[1][2:27], "\u250c" + "\u2500" * 23 + "\u2510")
        self.assertEqual(rows[15][2:27], "\u2514" + "\u2500" * 14 + "PgUp/PgDn\u2518")
        self.assertEqual(rows[24], SHEET_STATUS.ljust(80))
        self.assertEqual(sheet_line(rows, 6), "Max HP: 96".ljust(23))

        # Miriel has 22 of 41 hit points: the maximum shows brown.
        self.tmux.send("PageDown")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Miriel".ljust(23),
                      "PgDn did not page to the second character")
        rows = self.tmux.text()
        self.assertEqual(sheet_line(rows, 2), "Race: Elf".ljust(23))
        self.assertEqual(sheet_line(rows, 3), "Class: Sorcerer".ljust(23))
        self.assertEqual(sheet_line(rows, 6), "Max HP: 41".ljust(23))
        self.assert_colours(self.tmux.cells(), [
            (4, 3, 0x74), (5, 3, 0x70), (5, 7, 0x74), (8, 8, 0x74), (12, 8, 0x76), (13, 8, 0x76),
            (12, 9, 0x70), (28, 5, 0x08), (30, 25, 0x74)])

        self.tmux.send("h")
        self.wait_for(lambda rows: "CHANGE MAX HIT POINTS" in rows[8],
                      "H did not open the value dialog")
        rows = self.tmux.text()
        self.assertEqual(rows[8][20:57],
                         "\u250c" + "\u2500" * 7 + "CHANGE MAX HIT POINTS" + "\u2500" * 7 + "\u2510")
        self.assertEqual(rows[10][21:56], "Current max hit points is 41.".ljust(35))
        self.assertEqual(rows[12][21:56], "Range is 1..32767.".ljust(35))
        self.assertEqual(rows[14][21:56], "Enter new amount: ".ljust(35))
        self.assertEqual(rows[24],
                         " Enter new max hit points or press Esc to leave it at 41".ljust(80))
        self.assertEqual(self.tmux.display("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 39 14")

        # A refused entry is cleared and asked again; then a good one.
        for key in "12x":
            self.tmux.send(key)
        self.tmux.send("Enter")
        self.wait_for(lambda rows: rows[14][21:56] == "Enter new amount: ".ljust(35),
                      "the refused entry was not cleared")
        for key in "123":
            self.tmux.send(key)
        self.tmux.send("Enter")
        self.wait_for(lambda rows: sheet_line(rows, 6) == "Max HP: 123".ljust(23),
                      "the new maximum is not on the sheet")
        rows = self.tmux.text()
        self.assertEqual(rows[24], SHEET_STATUS.ljust(80))
        self.assertEqual(rows[2][66], "*")
        self.assertNotIn("CHANGE", rows[8])
        self.assert_colours(self.tmux.cells(), [(12, 8, 0x70), (14, 8, 0x70)])
        self.assertEqual(self.tmux.display("#{cursor_flag}"), "0")

        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("F2")
        self.assert_screen(expected_main_screen())

        saved = run.read("ROSTER.CHR")
        expected = bytearray(occupied_records(original))
        struct.pack_into("<hh", expected, RECORD_SIZE + MAX_HP, 123, 123)
        self.assertEqual(saved, bytes(expected))
        self.tmux.send("M-x")  # saved: Quit asks nothing
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
