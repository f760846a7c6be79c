"""Resizes of the terminal at any moment: below 80 x 25 the notice of the size needed (and
keys refused but Q and Alt-X, which quit, keeping unsaved changes beside the roster), back
at 80 x 25 or more the whole screen as it was; on the title screen, the main screen and
inside a dialog with half-typed input."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import TITLE, Journey, expected_main_screen, run_unless_no_tmux  # noqa: E402


QUITS = "Q quits"
QUITS_KEEPING = "Q quits; unsaved changes are kept in ROSTER.CHR.save"


def notice(width, height):
    return "vantor needs a terminal of at least 80 \u00d7 25; this one is %d \u00d7 %d" % (
        width, height)


class Resize(Journey):
    def shrink_and_grow(self, width, height, notice_rows, keys=()):
        """Shrinks the terminal, checks the notice, presses keys that must be refused, and
        grows it back to 80 x 25."""
        self.tmux.resize(width, height)
        expected = [row.ljust(width) for row in notice_rows] + \
            [" " * width] * (height - len(notice_rows))
        self.assert_screen(expected)
        self.assertEqual(self.tmux.display("#{cursor_flag}"), "0")
        self.tmux.send(*keys)
        self.tmux.resize(80, 25)

    def test_notice_and_the_dialog_back_with_its_input(self):
        self.start()
        self.tmux.send("v", "h", "1", "2")
        self.wait_for_text("Enter new amount: 12", row=15)
        before = self.snapshot()
        # Narrower by one column, then lower by one row; keys typed meanwhile do nothing.
        self.shrink_and_grow(79, 25, [notice(79, 25), QUITS], keys=["3", "Enter"])
        self.tmux.wait_until(lambda: self.snapshot() == before)
        self.assertEqual(self.snapshot(), before)
        # One row short, as most terminals open: what to do, in one line.
        self.shrink_and_grow(80, 24, ["Make the window one row taller (80 \u00d7 25)", QUITS],
                             keys=["Escape"])
        self.tmux.wait_until(lambda: self.snapshot() == before)
        self.assertEqual(self.snapshot(), before)
        self.tmux.send("Enter")
        self.wait_for_text("Max HP: 12 ", row=8)

    def test_narrow_notice_wraps_between_words(self):
        self.start()
        before = self.snapshot()
        self.shrink_and_grow(30, 6, ["vantor needs a terminal of at",
                                     "least 80 \u00d7 25; this one is", "30 \u00d7 6", QUITS],
                             keys=["v", "Escape"])
        self.tmux.wait_until(lambda: self.snapshot() == before)
        self.assertEqual(self.snapshot(), before)
        self.assertIsNone(self.run_.exit_status(timeout=0.2), "a key acted under the notice")

    def test_q_and_alt_x_quit_from_the_notice_keeping_unsaved_changes(self):
        # (the key, whether a change is unsaved): with nothing unsaved it quits at once;
        # with a change, the roster on disk stays as it was and the change is in NAME.save.
        for key, changed in [("q", False), ("M-x", False), ("Q", True), ("M-x", True)]:
            with self.subTest(key=key, changed=changed):
                self.start()
                on_disk = self.run_.read("ROSTER.CHR")
                if changed:
                    self.tmux.send("v", "h", "1", "2", "Enter")
                    self.wait_for_text("Max HP: 12 ", row=8)
                self.tmux.resize(70, 20)
                expected = [notice(70, 20), QUITS_KEEPING if changed else QUITS]
                self.assert_screen([row.ljust(70) for row in expected] + [" " * 70] * 18)
                self.tmux.send(key)
                self.assert_terminal_given_back()
                self.assertEqual(self.run_.read("ROSTER.CHR"), on_disk)
                kept = os.path.exists(self.run_.path("ROSTER.CHR.save"))
                self.assertEqual(kept, changed)
                if changed:
                    self.assertNotEqual(self.run_.read("ROSTER.CHR.save"), on_disk)
                    self.tmux.wait_until(lambda: any("kept in" in r for r in self.tmux.text()))
                    said = "".join(self.tmux.text())
                    self.assertIn("vantor: unsaved changes kept in ROSTER.CHR.save", said)
                self.run_.stop()

    def test_title_screen_comes_back_and_still_closes_on_a_key(self):
        self.start(dismiss_title=False)
        with_title = self.tmux.text()
        self.assertIn("Vantor Character Editor", with_title[9])
        self.shrink_and_grow(70, 25, [notice(70, 25), QUITS], keys=["Escape"])
        self.assert_screen(with_title)
        self.tmux.send("Escape")
        self.assert_screen(expected_main_screen())

    def test_larger_terminal_shows_the_screen_centred(self):
        self.start()
        self.tmux.resize(100, 31)
        blank = " " * 100
        self.assert_screen([blank] * 3 + [" " * 10 + row + " " * 10
                                          for row in expected_main_screen()] + [blank] * 3)
        self.tmux.resize(80, 25)
        self.assert_screen(expected_main_screen())

    def test_thousands_of_rows_or_columns_still_show_the_screen_centred(self):
        """Past 4095 rows or columns, where the moves' parameters once went unformatted
        and the whole screen landed on the first line."""
        self.start()
        for width, height in [(100, 8300), (8400, 30)]:
            self.tmux.resize(width, height)
            top, left = (height - 25) // 2, (width - 80) // 2
            blank = " " * width
            self.assert_screen([blank] * top +
                               [(" " * left + row).ljust(width) for row in expected_main_screen()] +
                               [blank] * (height - 25 - top))
        self.tmux.resize(80, 25)
        self.assert_screen(expected_main_screen())

    def test_started_in_a_small_terminal_shows_the_notice_first(self):
        self.start_small(72, 20)
        self.assert_screen([notice(72, 20).ljust(72), QUITS.ljust(72)] + [" " * 72] * 18)
        self.tmux.resize(80, 25)
        self.wait_for_text("Vantor Character Editor", row=10)
        self.wait_for_text(TITLE, row=2)

    def start_small(self, width, height):
        from journey import BINARY, MAKE_SAMPLES
        from tmux_driver import VantorRun
        self.run_ = VantorRun(BINARY, MAKE_SAMPLES, width=width, height=height)
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term


if __name__ == "__main__":
    run_unless_no_tmux()
