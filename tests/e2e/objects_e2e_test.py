"""End-to-end journey through the inventory editor in tmux at 80 x 25, with the sample
object files: choose the object file, put an object into a slot from the scrolling object
list, come back to find the catalogue kept and the list where it was left, save, and check
that only that slot's bytes changed on disk."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (Journey, expected_main_screen, occupied_records,  # noqa: E402
                     BAR, SHEET_STATUS, TEXT, run_unless_no_tmux)

SLOT_ITEM, SLOT_FLAGS, SLOT_EXTRA = 40, 41, 56  # of slot 1; slot k is 2 (k - 1) or k - 1 on
SLOT_STATUS = " Choose object to change or press Esc"
OBJECT_STATUS = " Choose new object or press Esc to leave it the same"
DOWN_MARK, UP_MARK = "\u2193", "\u2191"
# The sample weapons file, objects 13 to 33: the last page of the object list.
LAST_PAGE = ["Crossbow", "Throwing Star", "Flail", "Morning Star", "Trident", "Scimitar",
             "Rapier", "Silver Dagger", "Frost Blade", "Flame Sword", "Thunder Maul",
             "Rune Spear", "Shadow Knife", "Oaken Club", "Bone Wand", "Crystal Rod",
             "Storm Staff", "Ember Sling", "Glass Arrow", "Iron Fist", "Moon Sickle"]
FROST_BLADE = 21


def slot_line(rows, k):
    """Slot k of the slot box (27, 8)-(55, 17): screen columns 28 to 54, row 8 + k."""
    return rows[7 + k][27:54]


def object_line(rows, y):
    """Row y of the object box (51, 2)-(78, 24): screen columns 52 to 77."""
    return rows[y - 1][51:77]


class ObjectJourney(Journey):
    def test_choose_an_object_for_a_slot_and_save(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.tmux.send("v")
        self.wait_for(lambda rows: rows[2][3:26] == "Name: Aldric".ljust(23),
                      "the sheet did not open on the first character")

        # Two object files: the box (30, 11)-(45, 14) offers them in directory order.
        self.tmux.send("o")
        self.wait_for(lambda rows: "*.ITM" in rows[10], "O did not offer the object files")
        rows = self.tmux.text()
        self.assertEqual(rows[10][29:45], "\u250c" + "\u2500" * 4 + "*.ITM" + "\u2500" * 5 + "\u2510")
        files = [rows[11][30:44], rows[12][30:44]]
        self.assertEqual(sorted(files), [" ARMOUR.ITM   ", " WEAPONS.ITM  "])
        self.assertEqual(rows[13][29:45], "\u2514" + "\u2500" * 14 + "\u2518")
        self.assertEqual(rows[24], " Choose object file to use or press Esc".ljust(80))
        self.assert_bar(12, 13, 31, 44, bar_row=12)
        if files[1] == " WEAPONS.ITM  ":
            self.tmux.send("Down")
            self.assert_bar(12, 13, 31, 44, bar_row=13)
        self.tmux.send("Enter")

        # The slot box (27, 8)-(55, 17), titled with the character's name.
        self.wait_for(lambda rows: "Aldric's objects" in rows[7], "no slot list")
        rows = self.tmux.text()
        self.assertEqual(rows[7][26:55],
                         "\u250c" + "\u2500" * 5 + "Aldric's objects" + "\u2500" * 6 + "\u2510")
        self.assertEqual([slot_line(rows, k) for k in range(1, 9)],
                         [s.ljust(27) for s in ["  Short Sword", " *Short Bow", "  Silver Dagger",
                                                "", "", "", "", ""]])
        self.assertEqual(rows[24], SLOT_STATUS.ljust(80))
        self.assert_bar(9, 16, 28, 54, bar_row=9)

        # Slot 2 holds a marked object with slotExtra 255; its object list is the whole
        # weapons file behind the empty entry: 35 entries in 21 rows, box (51, 2)-(78, 24).
        self.tmux.send("Down")
        self.assert_bar(9, 16, 28, 54, bar_row=10)
        self.tmux.send("Enter")
        self.wait_for(lambda rows: "OBJECT LIST" in rows[1], "Enter did not open the object list")
        rows = self.tmux.text()
        self.assertEqual(rows[1][50:78],
                         "\u250c" + "\u2500" * 7 + "OBJECT LIST" + "\u2500" * 8 + "\u2510")
        self.assertEqual(object_line(rows, 3), " " * 26)
        self.assertEqual(object_line(rows, 4), " Torch".ljust(26))
        self.assertEqual(object_line(rows, 23), " Rapier".ljust(26))
        self.assertEqual(rows[23][50:78], "\u2514" + "\u2500" * 25 + DOWN_MARK + "\u2518")
        self.assertEqual(rows[24], OBJECT_STATUS.ljust(80))
        self.assert_bar(3, 23, 52, 77, bar_row=3)

        # PgDn: the last page (top 15) with the bar on entry 22; Down to "Frost Blade".
        self.tmux.send("PageDown")
        self.wait_for(lambda rows: object_line(rows, 23) == " Moon Sickle".ljust(26),
                      "PgDn did not page the object list")
        self.assert_bar(3, 23, 52, 77, bar_row=10)
        self.tmux.send("Down")
        self.assert_bar(3, 23, 52, 77, bar_row=11)
        rows = self.tmux.text()
        self.assertEqual([object_line(rows, y) for y in range(3, 24)],
                         [(" " + name).ljust(26) for name in LAST_PAGE])
        self.assertEqual(rows[23][75:78], "\u2500" + UP_MARK + "\u2518")

        self.tmux.send("Enter")
        self.wait_for(lambda rows: "OBJECT LIST" not in rows[1] and
                      slot_line(rows, 2) == "  Frost Blade".ljust(27),
                      "the chosen object is not in slot 2")
        rows = self.tmux.text()
        self.assertEqual(slot_line(rows, 1), "  Short Sword".ljust(27))
        self.assertEqual(slot_line(rows, 3), "  Silver Dagger".ljust(27))
        self.assertEqual(rows[24], SLOT_STATUS.ljust(80))
        self.assert_bar(9, 16, 28, 54, bar_row=10)

        self.tmux.send("Escape", pause=0.3)
        self.wait_for(lambda rows: rows[24] == SHEET_STATUS.ljust(80),
                      "Esc did not go back to the sheet")
        rows = self.tmux.text()
        self.assertNotIn("objects", rows[7])
        self.assertEqual(rows[2][66], "*")

        # Again: no file list, the catalogue is kept; the object list reopens where the bar
        # was left, and Esc there leaves slot 1 alone.
        self.tmux.send("o")
        self.wait_for(lambda rows: "Aldric's objects" in rows[7], "no slot list the second time")
        self.assertEqual(slot_line(self.tmux.text(), 2), "  Frost Blade".ljust(27))
        self.tmux.send("Enter")
        self.wait_for(lambda rows: "OBJECT LIST" in rows[1], "no object list the second time")
        self.assert_bar(3, 23, 52, 77, bar_row=11)
        self.assertEqual(object_line(self.tmux.text(), 11), " Frost Blade".ljust(26))
        self.tmux.send("Escape", pause=0.3)
        self.wait_for(lambda rows: "OBJECT LIST" not in rows[1] and rows[24] == SLOT_STATUS.ljust(80),
                      "Esc did not close the object list")
        self.assertEqual(slot_line(self.tmux.text(), 1), "  Short Sword".ljust(27))
        self.tmux.send("Escape", pause=0.3)
        self.wait_for(lambda rows: rows[24] == SHEET_STATUS.ljust(80), "not back on the sheet")

        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("F2")
        self.assert_screen(expected_main_screen())

        # Slot 2 now holds object 21 (flag 0): flags cleared and slotExtra 0; the empty
        # slots behind stay as they were.
        expected = bytearray(occupied_records(original))
        self.assertEqual(expected[SLOT_ITEM + 2:SLOT_ITEM + 4], bytes([11, 0x80]))
        self.assertEqual(expected[SLOT_EXTRA + 1], 255)
        expected[SLOT_ITEM + 2], expected[SLOT_FLAGS + 2] = FROST_BLADE, 0
        expected[SLOT_EXTRA + 1] = 0
        self.assertEqual(run.read("ROSTER.CHR"), bytes(expected))
        self.tmux.send("M-x")  # saved: Quit asks nothing
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
