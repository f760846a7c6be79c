"""The character list of a full roster stepped through by whole lines, under each TERM the
editor serves: the screen its updates leave (the terminal's scrolling region where that
is shorter) must be the screen that a repaint of the same cells gives, cell for cell and
colour for colour. The repaint is the one a resize makes."""

import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import BINARY, MAKE_SAMPLES, TERMS, Journey, run_unless_no_tmux  # noqa: E402


def full_roster():
    """A roster of 100 characters, made from the sample's first one."""
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([MAKE_SAMPLES, d], check=True, timeout=30)
        exported = subprocess.run([BINARY, "--export", os.path.join(d, "ROSTER.CHR")],
                                  check=True, capture_output=True, timeout=30).stdout
        document = json.loads(exported)
        first = document["characters"][0]
        document["characters"] = [dict(first, slot=i, name="Hero%d" % i, level=1 + i % 99)
                                  for i in range(1, 101)]
        source = os.path.join(d, "all.json")
        with open(source, "w") as f:
            json.dump(document, f)
        target = os.path.join(d, "FULL.CHR")
        subprocess.run([BINARY, "--import", source, "--replace", target],
                       check=True, capture_output=True, timeout=30)
        with open(target, "rb") as f:
            return f.read()


class Scroll(Journey):
    roster = None

    @classmethod
    def setUpClass(cls):
        cls.roster = full_roster()

    def repainted(self):
        """Every cell as it stands, and as a resize paints them again."""
        cells = lambda: self.snapshot()[0]  # noqa: E731
        # Once the last update is all there: two looks alike, a little apart.
        before = cells()
        for _ in range(20):
            time.sleep(0.1)
            now = cells()
            if now == before:
                break
            before = now
        self.tmux.resize(81, 25)
        self.tmux.resize(80, 25)
        self.tmux.wait_until(lambda: cells() == before, timeout=3.0)
        return before, cells()

    def test_list_steps_leave_the_screen_a_repaint_gives(self):
        for term in TERMS:
            with self.subTest(term=term):
                self.start(term=term, files={"ROSTER.CHR": self.roster})
                self.tmux.send("F3", pause=0.3)
                self.wait_for_text("Hero16")
                # A line at a time past the last line, then a burst of them.
                self.tmux.send(*["Down"] * 18, pause=0.05)
                self.wait_for_text("Hero19")
                self.tmux.send("Down", "Down", "Down", pause=0.3)
                self.tmux.tmux("send-keys", "-t", "main", *["Down"] * 12)
                self.wait_for_text("Hero34")
                before, after = self.repainted()
                self.assertEqual(before, after, term + ": after the list scrolled up")
                # A page down (no line stays), then up past the first line on show: the
                # bar goes from 50 to 28, which becomes the first line.
                self.tmux.send("PageDown", pause=0.3)
                self.tmux.tmux("send-keys", "-t", "main", *["Up"] * 20)
                self.tmux.send("Up", "Up", pause=0.3)
                self.wait_for_text("   28  Hero28", row=6)
                before, after = self.repainted()
                self.assertEqual(before, after, term + ": after the list scrolled down")
                self.run_.stop()


if __name__ == "__main__":
    run_unless_no_tmux()
