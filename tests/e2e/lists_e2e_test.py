"""End-to-end journey through the class and race lists in tmux at 80 x 25: open the class
list on the present class, move the bar to the last entry, store it, look into the race
list and leave it with Esc, save, and check that only the class byte changed on disk."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (Journey, expected_main_screen, occupied_records,  # noqa: E402
                     BAR, SHEET_STATUS, TEXT, sheet_line, run_unless_no_tmux)

CHAR_CLASS = 19
CLASSES = ["Warrior", "Paladin", "Rogue", "Bard", "Hunter", "Monk", "Conjurer", "Magician",
           "Sorcerer", "Wizard", "Archmage", "Monster", "Illusion"]


class ListJourney(Journey):
    def test_choose_the_last_class_and_leave_the_race_list_with_esc(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.tmux.send("v")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23),
                      "the sheet did not open on the first character")
        self.assertEqual(sheet_line(self.tmux.text(), 3), "Class: Warrior".ljust(23))

        # The class box (30, 4)-(45, 18): thirteen names in columns 31 to 44, rows 5 to 17.
        self.tmux.send("c")
        self.wait_for(lambda rows: "CLASSES" in rows[3], "C did not open the class list")
        rows = self.tmux.text()
        self.assertEqual(rows[3][29:45], "\u250c\u2500\u2500\u2500CLASSES\u2500\u2500\u2500\u2500\u2510")
        self.assertEqual([rows[4 + i][30:44] for i in range(13)],
                         [(" " + name).ljust(14) for name in CLASSES])
        # The whole list fits: the frame keeps its own edge where a scroll mark would go.
        self.assertEqual(rows[17][29:45], "\u2514" + "\u2500" * 14 + "\u2518")
        self.assertEqual(rows[24], " Choose new class or press Esc".ljust(80))
        self.assert_colours(self.tmux.cells(), [(28, 25, 0x74), (27, 25, 0x70)])
        self.assert_bar(5, 17, 31, 44, bar_row=5)  # opens on the present class

        self.tmux.send("Down")
        self.assert_bar(5, 17, 31, 44, bar_row=6)
        self.tmux.send("C-PageDown")
        self.assert_bar(5, 17, 31, 44, bar_row=17)
        rows = self.tmux.text()
        self.assertEqual(rows[16][30:44], " Illusion     ")
        self.assertEqual(rows[17][29:45], "\u2514" + "\u2500" * 14 + "\u2518")

        self.tmux.send("Enter")
        self.wait_for(lambda rows: sheet_line(rows, 3) == "Class: Illusion".ljust(23),
                      "the chosen class is not on the sheet")
        rows = self.tmux.text()
        self.assertNotIn("CLASSES", rows[3])
        self.assertEqual(rows[24], SHEET_STATUS.ljust(80))
        self.assertEqual(rows[2][66], "*")

        # The race box (30, 6)-(41, 14) opens on "Human"; Esc after a move changes nothing.
        self.tmux.send("r")
        self.wait_for(lambda rows: "RACES" in rows[5], "R did not open the race list")
        rows = self.tmux.text()
        self.assertEqual(rows[6][30:40], " Human    ")
        self.assertEqual(rows[12][30:40], " Gnome    ")
        self.assert_bar(7, 13, 31, 40, bar_row=7)
        self.tmux.send("Down")
        self.assert_bar(7, 13, 31, 40, bar_row=8)
        self.tmux.send("Escape", pause=0.3)
        self.wait_for(lambda rows: "RACES" not in rows[5] and rows[24] == SHEET_STATUS.ljust(80),
                      "Esc did not close the race list")
        rows = self.tmux.text()
        self.assertEqual(sheet_line(rows, 2), "Race: Human".ljust(23))
        self.assertEqual(sheet_line(rows, 3), "Class: Illusion".ljust(23))

        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("F2")
        self.assert_screen(expected_main_screen())

        expected = bytearray(occupied_records(original))
        self.assertEqual(expected[CHAR_CLASS], 0)
        expected[CHAR_CLASS] = 12
        self.assertEqual(run.read("ROSTER.CHR"), bytes(expected))
        self.tmux.send("M-x")  # saved: Quit asks nothing
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
