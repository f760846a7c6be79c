"""The mouse in the real binary, in tmux: SGR reports written to its terminal open the sheet,
a field, a race chosen by two clicks, an object chosen with the wheel, and F2 on the status
line, which must write the roster the same keys write; a click outside a list leaves it;
the centred screen maps clicks through its offset. And the mouse modes: asked for where the
terminal reports the mouse and not with --no-mouse or VANTOR_MOUSE=0, and switched off at
the end, at a signal and while stopped."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (BINARY, MAKE_SAMPLES, TITLE, Journey,  # noqa: E402
                     expected_main_screen, sheet_line, SHEET_STATUS, run_unless_no_tmux)
from tmux_driver import VantorRun  # noqa: E402

SLOT_STATUS = " Choose object to change or press Esc"


def press(x, y, button=0):
    """A button pressed and let go at the terminal's 1-based column x and row y."""
    return b"\x1b[<%d;%d;%dM\x1b[<%d;%d;%dm" % (button, x, y, button, x, y)


def wheel_down(x, y):
    return b"\x1b[<65;%d;%dM" % (x, y)


class MouseJourney(Journey):
    def modes(self):
        """tmux's view of the pane: button reports asked for, in the SGR form."""
        return self.tmux.display("#{mouse_standard_flag} #{mouse_sgr_flag}")

    def click(self, x, y, button=0):
        self.tmux.send_bytes(press(x, y, button), pause=0.3)

    def weapons_row(self):
        """The row of WEAPONS.ITM in the object file box (30, 11)-(45, 14)."""
        rows = self.tmux.text()
        return 12 if "WEAPONS" in rows[11] else 13

    def edit_by_clicks(self):
        self.click(9, 1)  # View/Edit
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23), "no sheet")
        self.click(8, 3)  # the Name line
        self.wait_for(lambda rows: "CHANGE NAME" in rows[8], "the Name line opened no entry")
        self.tmux.send("Z", "E", "D", "Enter")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: ZED".ljust(23), "no new name")

        self.click(8, 4)  # the Race line: the list opens on Human, row 7
        self.wait_for(lambda rows: "RACES" in rows[5], "the Race line opened no list")
        self.click(35, 9)
        self.assert_bar(7, 13, 31, 40, bar_row=9)
        self.click(35, 9)  # on the bar: chosen
        self.wait_for(lambda rows: "RACES" not in rows[5] and rows[24] == SHEET_STATUS.ljust(80),
                      "the second click did not choose")
        chosen = sheet_line(self.tmux.text(), 2)
        self.click(8, 4)
        self.wait_for(lambda rows: "RACES" in rows[5], "the list did not open again")
        self.click(70, 20)  # outside the box: Esc
        self.wait_for(lambda rows: "RACES" not in rows[5], "a click outside left the list open")
        self.assertEqual(sheet_line(self.tmux.text(), 2), chosen)

        self.click(8, 15)  # the Objects line
        self.wait_for(lambda rows: "*.ITM" in rows[10], "the Objects line offered no files")
        row = self.weapons_row()
        self.tmux.send_bytes(press(35, row) + press(35, row), pause=0.3)  # a double click
        self.wait_for(lambda rows: "Aldric's objects" in rows[7] or "ZED's objects" in rows[7],
                      "no slot list")
        self.click(40, 10)
        self.assert_bar(9, 16, 28, 54, bar_row=10)
        self.click(40, 10)
        self.wait_for(lambda rows: "OBJECT LIST" in rows[1], "no object list")
        self.assert_bar(3, 23, 52, 77, bar_row=3)
        for _ in range(8):
            self.tmux.send_bytes(wheel_down(60, 12), pause=0.05)
        self.assert_bar(3, 23, 52, 77, bar_row=11)
        self.click(60, 11)  # the bar is there already: the first click only arms it
        self.assert_bar(3, 23, 52, 77, bar_row=11)
        self.assertIn("OBJECT LIST", self.tmux.text()[1])
        self.click(60, 11)
        self.wait_for(lambda rows: "OBJECT LIST" not in rows[1] and
                      rows[24] == SLOT_STATUS.ljust(80), "the click on the bar chose nothing")
        self.click(40, 12, button=2)  # the right button: Esc, back to the sheet
        self.wait_for(lambda rows: rows[24] == SHEET_STATUS.ljust(80), "not back on the sheet")
        self.click(40, 12, button=2)
        self.assert_screen(expected_main_screen(marker="*"))
        self.click(5, 25)  # F2-Save
        self.assert_screen(expected_main_screen())

    def edit_by_keys(self):
        self.tmux.send("v")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23), "no sheet")
        self.tmux.send("n")
        self.wait_for(lambda rows: "CHANGE NAME" in rows[8], "no name entry")
        self.tmux.send("Z", "E", "D", "Enter", "r")
        self.wait_for(lambda rows: "RACES" in rows[5], "no race list")
        self.tmux.send("Down", "Down", "Enter", "r")
        self.wait_for(lambda rows: "RACES" in rows[5], "no race list")
        self.tmux.send("Escape", pause=0.3)
        self.tmux.send("o")
        self.wait_for(lambda rows: "*.ITM" in rows[10], "no file list")
        if self.weapons_row() == 13:
            self.tmux.send("Down")
        self.tmux.send("Enter")
        self.wait_for(lambda rows: "'s objects" in rows[7], "no slot list")
        self.tmux.send("Down", "Enter")
        self.wait_for(lambda rows: "OBJECT LIST" in rows[1], "no object list")
        self.tmux.send(*["Down"] * 8, "Enter")
        self.wait_for(lambda rows: rows[24] == SLOT_STATUS.ljust(80), "no slot list")
        self.tmux.send("Escape", pause=0.3)
        self.tmux.send("Escape", pause=0.3)
        self.assert_screen(expected_main_screen(marker="*"))
        self.tmux.send("F2")
        self.assert_screen(expected_main_screen())

    def test_clicks_write_what_the_keys_write(self):
        run = self.start()
        original = run.read("ROSTER.CHR")
        self.assertEqual(self.modes(), "1 1")
        self.edit_by_clicks()
        by_clicks = run.read("ROSTER.CHR")
        self.tmux.send("M-x")
        self.assert_terminal_given_back()
        self.assertEqual(self.modes(), "0 0")
        self.run_.stop()

        run = self.start()
        self.edit_by_keys()
        by_keys = run.read("ROSTER.CHR")
        self.assertNotEqual(by_keys, original)
        self.assertEqual(by_clicks, by_keys)

    def test_the_centred_screen_maps_clicks_through_its_offset(self):
        self.start(width=100, height=35)  # the cells 10 columns and 5 rows in
        self.click(10 + 9, 5 + 1)
        self.wait_for(lambda rows: rows[5 + 2][10 + 3:10 + 15] == "Name: Aldric",
                      "the click on View/Edit did not open the sheet")
        self.click(10 + 30, 5 + 25)  # " Press highlighted letter or Esc": Esc
        self.wait_for(lambda rows: "Name: Aldric" not in rows[5 + 2], "Esc was not clicked")
        self.click(5, 5)  # beyond the cells: nothing
        self.click(10 + 30, 5 + 1)  # Quit
        self.assert_terminal_given_back()

    def test_modes_off_at_a_signal_and_while_stopped(self):
        run = self.start()
        self.assertEqual(self.modes(), "1 1")
        pid = run.program_pid()
        os.kill(pid, signal.SIGTSTP)
        self.assertTrue(self.tmux.wait_until(lambda: self.modes() == "0 0"),
                        "the mouse stayed on while stopped")
        os.kill(pid, signal.SIGCONT)
        self.assertTrue(self.tmux.wait_until(lambda: self.modes() == "1 1"),
                        "the mouse was not asked for again on resume")
        self.click(9, 1)
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23),
                      "no click after the resume")
        os.kill(pid, signal.SIGTERM)
        self.assertEqual(run.exit_status(), 128 + signal.SIGTERM)
        self.assertEqual(self.modes(), "0 0")

    def test_not_asked_when_turned_off_or_not_reported(self):
        for what, kwargs in [("--no-mouse", {"args": ["--no-mouse"]}),
                             ("VANTOR_MOUSE=0", {"env": {"VANTOR_MOUSE": "0"}}),
                             ("vt100", {"term": "vt100"})]:
            with self.subTest(what):
                args = kwargs.pop("args", [])
                self.start_with(args, **kwargs)
                self.assertEqual(self.modes(), "0 0")
                # A report that comes all the same is neither a click nor typed.
                self.click(9, 1)
                self.tmux.send("Escape", pause=0.5)
                self.assertNotEqual(sheet_line(self.tmux.text(), 1)[:5], "Name:")
                self.tmux.send("M-x")
                self.assert_terminal_given_back(alternate_screen=kwargs.get("term") != "vt100")
                self.run_.stop()

    def start_with(self, args, term="tmux-256color", env=None):
        self.run_ = VantorRun(BINARY, MAKE_SAMPLES, term=term, env=env, args=args)
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term
        shown = self.tmux.wait_until(lambda: any(TITLE in row for row in self.tmux.text()))
        self.assertTrue(shown, "\n".join(self.tmux.text()))
        self.tmux.send("Escape", pause=0.3)


if __name__ == "__main__":
    run_unless_no_tmux()
