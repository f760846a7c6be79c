"""End-to-end journey of the character list in tmux at 80 x 25: F3, move, Enter, an edit
on the sheet, F3 over the sheet, a new character with its race and class, a copy, a
delete undone, F2, and the bytes on disk."""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (Journey, expected_main_screen, occupied_records,  # noqa: E402
                     RECORD_SIZE, sheet_line, run_unless_no_tmux)

GOLD = 68
BAR, TEXT = 0x0F, 0x70
LIST_STATUS = (" Enter-Sheet  Ins-New  F5-Copy  Del-Delete  Ctrl-Z-Undo  A-Z-Find"
               "  Esc-Back")
HEADING = " Slot  Name              Race      Class         Level  Condition "


def list_line(rows, line):
    """The list's line `line` (from 1) inside the box: columns 8 to 73."""
    return rows[5 + line - 1][7:73]


def entry(slot, name, race, klass, level, condition="OK"):
    return ("%5d  %-16s  %-8s  %-12s  %5d  %-9s " % (slot, name, race, klass, level,
                                                     condition))


def new_character(name, race, klass):
    """The record a new character starts as: the least value of every dialog, the eight
    object slots empty, every other byte zero."""
    record = bytearray(RECORD_SIZE)
    record[0:len(name)] = name.encode("ascii")
    record[18], record[19] = race, klass
    struct.pack_into("<hh", record, 32, 1, 1)  # max and current hit points
    record[72] = record[73] = 1                # current level, level
    record[83] = 1                             # attacks
    for k in range(8):
        record[41 + 2 * k] = 0x40
    return bytes(record)


class RosterJourney(Journey):
    def test_list_new_copy_delete_undo_and_save(self):
        run = self.start()
        original = run.read("ROSTER.CHR")

        self.tmux.send("F3")
        self.wait_for_text("CHARACTERS", row=4)
        rows = self.tmux.text()
        self.assertEqual(rows[4][7:73], HEADING)
        self.assertEqual(list_line(rows, 1), entry(1, "Aldric", "Human", "Warrior", 12))
        self.assertEqual(list_line(rows, 3),
                         entry(3, "Thorgrim", "Dwarf", "Paladin", 7, "Afflicted"))
        self.assertEqual(list_line(rows, 4), entry(5, "Pip", "Hobbit", "Rogue", 5))
        self.assertEqual(rows[11][6:74], "\u2514" + "\u2500" * 66 + "\u2518")
        self.assertEqual(rows[24], LIST_STATUS.ljust(80))
        self.assert_bar(6, 11, 8, 73, 6)

        # Down to Miriel, Enter: the sheet on her; 500 gold.
        self.tmux.send("Down")
        self.assert_bar(6, 11, 8, 73, 7)
        self.tmux.send("Enter")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Miriel".ljust(23),
                      "Enter did not open the sheet on Miriel")
        self.assertNotIn("CHARACTERS", self.tmux.text()[3])
        self.tmux.send("g", "5", "0", "0", "Enter")
        self.wait_for(lambda rows: sheet_line(rows, 11) == "Gold: 500".ljust(23),
                      "the gold did not change")

        # F3 over the sheet; a letter takes the bar to Sable.
        self.tmux.send("F3")
        self.wait_for_text("CHARACTERS", row=4)
        self.assert_bar(6, 11, 8, 73, 7)
        self.tmux.send("s")
        self.assert_bar(6, 11, 8, 73, 10)

        # Ins: a name, a race (Dwarf) and a class (Paladin); it goes into empty slot 4.
        self.tmux.send("IC")
        self.wait_for_text("NEW CHARACTER")
        self.wait_for_text("A new character for slot 4.")
        for key in "Newbie":
            self.tmux.send(key)
        self.tmux.send("Enter")
        self.wait_for_text("RACES")
        self.tmux.send("Down", "Down", "Enter")
        self.wait_for_text("CLASSES")
        self.tmux.send("Down", "Enter")
        self.wait_for(lambda rows: list_line(rows, 4) == entry(4, "Newbie", "Dwarf", "Paladin", 1),
                      "the new character is not in the list")
        self.assert_bar(6, 12, 8, 73, 9)
        self.assertEqual(self.tmux.text()[2][66], "*")

        # F5: a copy after the last character; the bar on it.
        self.tmux.send("F5")
        self.wait_for(lambda rows: list_line(rows, 8) == entry(8, "Newbie", "Dwarf", "Paladin", 1),
                      "F5 made no copy")
        self.assert_bar(6, 13, 8, 73, 13)

        # Del on Pip asks; Y deletes; Ctrl-Z brings him back.
        self.tmux.send("Up", "Up", "Up")
        self.assert_bar(6, 13, 8, 73, 10)
        self.tmux.send("DC")
        self.wait_for_text(" Delete Pip? (Y/N) ")
        self.assertEqual(self.tmux.text()[24],
                         " Press Y to delete, N or Esc to keep the character".ljust(80))
        self.tmux.send("y")
        self.wait_for(lambda rows: list_line(rows, 5) == entry(6, "Sable", "Half-orc", "Hunter", 6),
                      "Pip was not deleted")
        self.tmux.send("C-z")
        self.wait_for(lambda rows: list_line(rows, 5) == entry(5, "Pip", "Hobbit", "Rogue", 5),
                      "Ctrl-Z did not bring Pip back")

        # Esc: the sheet again, still on Miriel; Esc, F2.
        self.tmux.send("Escape")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Miriel".ljust(23),
                      "Esc did not go back to the sheet on Miriel")
        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("F2")
        self.assert_screen(expected_main_screen())

        records = occupied_records(original)
        records = [bytearray(records[i:i + RECORD_SIZE])
                   for i in range(0, len(records), RECORD_SIZE)]
        struct.pack_into("<i", records[1], GOLD, 500)
        newbie = new_character("Newbie", 2, 1)
        expected = b"".join(bytes(r) for r in records[:3]) + newbie + \
            b"".join(bytes(r) for r in records[3:]) + newbie
        self.assertEqual(run.read("ROSTER.CHR"), expected)
        self.tmux.send("M-x")
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
