"""One journey of the real binary under each TERM the editor must serve (and NO_COLOR):
the title screen at start, the main screen's text and colours (or its monochrome looks),
Shift-F10, Alt letters, Ctrl-PgDn in the race list and in the object list, Enter, F2
writing the file, and Alt-X giving the terminal back."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (MAIN_SCREEN_COLOURS, TERMS, Journey, expected_main_screen,  # noqa: E402
                     occupied_records, run_unless_no_tmux)
from tmux_driver import seen  # noqa: E402

RACE = 18
SHEET_STATUS = " Press highlighted letter or Esc"
SLOT_STATUS = " Choose object to change or press Esc"
GNOME = 6

# The PC attributes these screens use, as a monochrome display shows them:
# (bold, underline, reverse).
MONOCHROME = {0x70: (False, False, True), 0x74: (True, False, True),
              0x17: (False, False, False), 0x1F: (True, False, False),
              0x0F: (True, False, False)}

# The race box (30, 6)-(41, 14): seven names in rows 7 to 13, columns 31 to 40.
RACE_ROWS = range(7, 14)


class TermJourney(Journey):
    term = None
    env = None

    @property
    def monochrome(self):
        return self.term == "vt100" or bool((self.env or {}).get("NO_COLOR"))

    def send(self, *keys, pause=None):
        """Keys with short pauses, as every step below waits for its screen anyway; Esc
        still waits out the Esc delay, lest it join the next key as Alt."""
        for key in keys:
            self.tmux.send(key, pause=pause or (0.15 if key == "Escape" else 0.05))

    def wrong_looks(self, expectations):
        """(column, row, PC attribute) cells that do not show their colours, or in
        monochrome their looks with no colour at all."""
        cells = self.tmux.cells()
        wrong = []
        for x, y, attr in expectations:
            cell = cells[y - 1][x - 1]
            if self.monochrome:
                looks = zip(("bold", "underline", "reverse"), MONOCHROME[attr])
                ok = cell.seen() == seen(cell.char, None, None, [n for n, on in looks if on])
            else:
                ok = cell.looks_as(attr)
            if not ok:
                wrong.append("cell (%d, %d) %r should look as 0x%02X" % (x, y, cell, attr))
        return wrong

    def assert_looks(self, expectations):
        self.tmux.wait_until(lambda: not self.wrong_looks(expectations))
        self.assertEqual(self.wrong_looks(expectations), [])

    def assert_no_colour_anywhere(self):
        coloured = [(x + 1, y + 1) for y, row in enumerate(self.tmux.cells())
                    for x, cell in enumerate(row) if cell.fg is not None or cell.bg is not None]
        self.assertEqual(coloured, [])

    def open_and_close(self, key, text, row):
        self.send(key)
        self.wait_for_text(text, row=row)
        self.send("Escape")
        self.assert_screen(expected_main_screen())

    def test_journey(self):
        run = self.start(term=self.term, env=self.env, dismiss_title=False)
        original = run.read("ROSTER.CHR")
        self.wait_for_text("Vantor Character Editor", row=10)
        self.send("Escape")
        self.assert_screen(expected_main_screen())
        self.assert_looks(MAIN_SCREEN_COLOURS)
        if self.monochrome:
            self.assert_no_colour_anywhere()
        if self.term != "vt100":  # which has no way to hide the cursor
            self.assertEqual(self.tmux.display("#{cursor_flag}"), "0")

        self.open_and_close("S-F10", "Vantor Character Editor", 10)
        self.open_and_close("M-a", "AUTHOR INFO", 2)
        self.open_and_close("M-g", "GAME VERSION", 9)

        # Ctrl-PgDn puts the bar on the last race; Enter stores it.
        self.send("v")
        self.wait_for_text("Name: Aldric", row=3)
        self.send("r")
        self.wait_for_text("RACES", row=6)
        self.send("C-PageDown")
        # (Letters only: a blank's foreground is nothing anyone sees, and tmux may not
        # keep it where the terminal erases rather than writes.)
        bar = [(x, 13, 0x0F) for x in (32, 33, 36)]
        self.assert_looks(bar + [(x, y, 0x70) for y in RACE_ROWS[:-1] for x in (32, 33)])
        self.assertEqual(self.tmux.text()[12][30:40], " Gnome    ")
        if self.monochrome:
            self.assert_no_colour_anywhere()
        self.send("Enter")
        self.wait_for_text("Race: Gnome ", row=4)

        # In the weapons' object list, 35 entries in 21 rows, Ctrl-PgDn (unlike PgDn) goes
        # to the very last entry, on the last row, with the up mark below.
        self.send("o")
        self.wait_for_text("*.ITM", row=11)
        if self.tmux.text()[12][30:44] == " WEAPONS.ITM  ":
            self.send("Down")
        self.send("Enter")
        self.wait_for_text("Aldric's objects", row=8)
        self.send("Down", "Enter")
        self.wait_for_text("OBJECT LIST", row=2)
        self.send("C-PageDown")
        self.wait_for_text(" Moon Sickle ", row=23)
        self.assert_looks([(53, 23, 0x0F), (57, 23, 0x0F), (53, 22, 0x70), (53, 3, 0x70)])
        self.assertEqual(self.tmux.text()[23][75:78], "\u2500\u2191\u2518")
        self.send("Escape", pause=0.3)
        self.wait_for_text(SLOT_STATUS, row=25)
        self.send("Escape", pause=0.3)
        self.wait_for_text(SHEET_STATUS, row=25)
        self.send("Escape")
        self.assert_screen(expected_main_screen(marker="*"))

        self.send("F2")
        self.assert_screen(expected_main_screen())
        expected = bytearray(occupied_records(original))
        expected[RACE] = GNOME
        self.assertEqual(run.read("ROSTER.CHR"), bytes(expected))

        self.send("M-x")
        self.assert_terminal_given_back(alternate_screen=self.term != "vt100")


# One test class a terminal, so that each can also run alone.
CONFIGURATIONS = [(term, None) for term in TERMS] + [("tmux-256color", {"NO_COLOR": "1"})]
for _term, _env in CONFIGURATIONS:
    _name = "Term_" + _term.replace("-", "_") + ("_NO_COLOR" if _env else "")
    globals()[_name] = type(_name, (TermJourney,), {"term": _term, "env": _env})
del TermJourney  # only its subclasses run


if __name__ == "__main__":
    run_unless_no_tmux()
