"""The bench's terminal model (bench/least_bytes.py), from which `make bench` takes every
screen it prices and hands to its curses yardstick, against tmux: the bytes the editor
sent over a whole journey (title, sheet, pick list, dialog, the character list of a full
roster scrolled both ways, a burst of keys), taken from the pane, replayed through the
model, must give at each stop the screen tmux shows, cell for cell as a person sees it."""

import os
import shlex
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))

from journey import BINARY, MAKE_SAMPLES, Journey, run_unless_no_tmux  # noqa: E402
from least_bytes import Screen, seen  # noqa: E402
from scroll_e2e_test import full_roster  # noqa: E402
from tmux_driver import ProgramRun, make_sample_directory  # noqa: E402


def model_seen(cell):
    ch, (fg, bg, attrs) = cell
    return seen(ch[4:] if ch.startswith("acs:") else ch, fg, bg, attrs)


class ModelReplay(Journey):
    def agree(self, term, where, out):
        """The model's screen from every byte so far against the pane's."""
        def differences():
            with open(out, "rb") as f:
                data = f.read()
            model = Screen()
            model.feed(data)
            panes = self.tmux.cells()[:25]
            return ["(%d, %d): model %r, tmux %r" % (x + 1, y + 1, model_seen(m), t.seen())
                    for y, (mrow, trow) in enumerate(zip(model.cells, panes))
                    for x, (m, t) in enumerate(zip(mrow, trow)) if model_seen(m) != t.seen()]
        # The pipe may lag the pane a little: the two agree once it has caught up.
        self.tmux.wait_until(lambda: not differences(), timeout=3.0)
        wrong = differences()
        self.assertEqual(wrong[:5], [], "%s, %s: %d cells differ" % (term, where, len(wrong)))

    def test_the_whole_journey_replays_to_the_screens_tmux_shows(self):
        roster = full_roster()
        for term in ("xterm-256color", "tmux-256color"):
            with self.subTest(term=term):
                directory = make_sample_directory(MAKE_SAMPLES)
                with open(os.path.join(directory, "ROSTER.CHR"), "wb") as f:
                    f.write(roster)
                out = os.path.join(directory, "sent.bin")
                # The editor starts once the pane's output is piped, so that no byte is
                # missed.
                start = "while [ ! -e %s ]; do sleep 0.05; done; exec %s" % (
                    shlex.quote(out), shlex.quote(os.path.abspath(BINARY)))
                self.run_ = ProgramRun(["/bin/sh", "-c", start], directory, term)
                self.addCleanup(self.run_.stop)
                self.tmux = self.run_.term
                self.tmux.tmux("pipe-pane", "-t", "main", "cat > %s" % shlex.quote(out))
                self.wait_for_text("Bard's Tale Construction Set")
                # The title's colour passes go on while the pipe catches up: its bytes
                # are checked by the screens after it.
                steps = [
                    (["F10"], "the main screen"),
                    (["v"], "the sheet"),
                    (["c"], "the class list"),
                    (["Down", "Down", "Down"], "the bar moved"),
                    (["Escape"], "the list closed"),
                    (["l"], "the level dialog"),
                    (["Escape"], "the dialog closed"),
                    (["PageDown", "PageDown"], "the sheet paged"),
                    (["Escape", "F3"], "the character list"),
                    (["Down"] * 20, "the list scrolled up"),
                    (["PageDown", "Up"] + ["Up"] * 17, "the list scrolled down"),
                    (["Escape"], "back on the main screen"),
                ]
                for keys, where in steps:
                    self.tmux.send(*keys, pause=0.1)
                    time.sleep(0.3)
                    self.agree(term, where, out)
                # A burst: 40 PgDn on the sheet in one write.
                self.tmux.send("v", pause=0.3)
                self.tmux.send_bytes(b"\x1b[6~" * 40, pause=0.5)
                time.sleep(0.5)
                self.agree(term, "after a burst of PgDn", out)
                self.run_.stop()


if __name__ == "__main__":
    run_unless_no_tmux()
