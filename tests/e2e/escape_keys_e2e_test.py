"""Keys that arrive together in one write of the terminal, as a paste or a fast double Esc
gives them, on the real binary in tmux at 80 x 25: a second Esc always starts a key of its
own, no part of an escape sequence ever acts as a typed letter, and a typed character that
code page 437 shows on a control code is refused with a beep."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import (Journey, SHEET_STATUS, expected_main_screen,  # noqa: E402
                     run_unless_no_tmux, sheet_line)

ESC = b"\x1b"


class EscapeKeys(Journey):
    def open_sheet(self):
        self.start()
        self.tmux.send("v")
        self.wait_for(lambda rows: rows[24] == SHEET_STATUS.ljust(80), "the sheet did not open")
        return self.tmux.text()

    def open_name_dialog(self):
        sheet = self.open_sheet()
        self.tmux.send("n")
        self.wait_for(lambda rows: "CHANGE NAME" in rows[8], "N did not open the name dialog")
        return sheet

    def test_keys_after_a_second_esc_in_one_write(self):
        # The second Esc starts Down: Esc leaves the screen on top, Down does nothing on the
        # one below. Had "[" and "B" been typed on the sheet, B would have opened the base AC
        # dialog. Esc Esc closes two screens.
        cases = [
            ("Esc Esc [ B on the sheet", self.open_sheet, ESC + ESC + b"[B", "main"),
            ("Esc Esc on the sheet", self.open_sheet, ESC + ESC, "main"),
            ("Esc Esc [ B in a dialog", self.open_name_dialog, ESC + ESC + b"[B", "sheet"),
            ("Esc Esc in a dialog", self.open_name_dialog, ESC + ESC, "main"),
        ]
        for what, opened, data, left_on in cases:
            with self.subTest(what):
                sheet = opened()
                self.tmux.send_bytes(data, pause=0.3)
                self.assert_screen(expected_main_screen() if left_on == "main" else sheet)

    def test_esc_esc_x_in_one_write_leaves_the_sheet_and_quits(self):
        self.open_sheet()
        self.tmux.send_bytes(ESC + ESC + b"x", pause=0.3)
        # Esc closes the sheet and Alt-X ends the editor, the roster unchanged.
        self.assert_terminal_given_back()

    def test_characters_on_control_codes_are_refused_with_a_beep(self):
        self.open_name_dialog()
        self.tmux.tmux("send-keys", "-t", "main", "-l", "Ab")
        self.wait_for(lambda rows: rows[12][20:54].rstrip() == "Enter new name: Ab",
                      "the typed letters did not show")
        self.assertEqual(self.tmux.display("#{window_bell_flag}"), "0")
        # ♪ is code 13 (Enter), ← 27 (Esc), ○ 9 (Tab), ⌂ 127: none of them may end the
        # dialog; each is refused and the letters after them are typed.
        self.tmux.tmux("send-keys", "-t", "main", "-l", "\u266a\u2190\u25cb\u2302cd")
        self.wait_for(lambda rows: rows[12][20:54].rstrip() == "Enter new name: Abcd",
                      "a refused character acted, or the letters after it did not show")
        self.assertEqual(self.tmux.display("#{window_bell_flag}"), "1")
        self.tmux.send("Enter")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Abcd".ljust(23),
                      "the name typed around the refused characters was not taken")
        self.assertEqual(self.tmux.text()[24], SHEET_STATUS.ljust(80))


if __name__ == "__main__":
    run_unless_no_tmux()
