"""In a locale that is not UTF-8 the screens draw their frames, arrows and shades with the
terminal's line-drawing set (double lines as single) or, where the terminal has no such
character, plain ASCII: never "?" and never bytes of UTF-8."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import Journey, expected_main_screen, run_unless_no_tmux  # noqa: E402

C_LOCALE = {"LANG": "C", "LC_ALL": "C"}
DOWN = {"tmux-256color": "\u2193", "xterm-256color": "v", "vt100": "v"}  # per acsc


class PlainLocale(Journey):
    def assert_cells(self, expected):
        got = self.tmux.wait_until(lambda: self.tmux.cell_text() == expected)
        if not got:
            self.assertEqual("\n".join(self.tmux.cell_text()), "\n".join(expected))

    def assert_clean(self):
        """No stand-in question mark and nothing outside ASCII but what the terminal's
        line-drawing set shows."""
        raw = "".join(self.tmux.text())
        self.assertNotIn("?", raw)
        self.assertEqual([c for c in raw if ord(c) > 126], [])

    def test_frames_arrows_and_text_without_utf8(self):
        for term in ["tmux-256color", "xterm-256color", "vt100"]:
            with self.subTest(term=term):
                self.start(term=term, env=C_LOCALE, dismiss_title=False)
                title = self.tmux.cell_text()
                self.assertEqual(title[7][23:57], "\u250c" + "\u2500" * 32 + "\u2510")
                self.assertEqual(title[9][23:57], "\u2502    Vantor Character Editor     \u2502")
                self.assert_clean()
                self.tmux.send("Escape")
                self.assert_cells(expected_main_screen(double=False))
                self.assert_clean()

                # The object list's scroll mark: an arrow, or "v" where the terminal's
                # line-drawing set has none.
                self.tmux.send("v", "o")
                self.wait_for_text("*.ITM", row=11)
                self.tmux.send("Enter", "Down", "Enter")
                self.wait_for_text("OBJECT LIST", row=2)
                rows = self.tmux.cell_text()
                self.assertEqual(rows[23][75:78], "\u2500" + DOWN[term] + "\u2518")
                self.assertEqual(rows[3][51:57], " Torch")
                self.assert_clean()
                self.run_.stop()


if __name__ == "__main__":
    run_unless_no_tmux()
