"""Every key the program names, sent by tmux under each TERM to the terminal backend alone
(the key probe), must arrive as its character code or scan code."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import KEY_PROBE, TERMS, run_unless_no_tmux  # noqa: E402
from tmux_driver import ProgramRun  # noqa: E402

# tmux key name -> (character code, scan code)
KEYS = [
    ("F1", (0, 59)), ("F2", (0, 60)), ("F4", (0, 62)), ("F5", (0, 63)), ("F10", (0, 68)),
    ("F11", (0, 133)), ("F12", (0, 134)),
    ("S-F1", (0, 84)), ("S-F10", (0, 93)), ("C-F2", (0, 95)), ("M-F3", (0, 106)),
    ("Up", (0, 72)), ("Down", (0, 80)), ("Left", (0, 75)), ("Right", (0, 77)),
    ("Home", (0, 71)), ("End", (0, 79)), ("PageUp", (0, 73)), ("PageDown", (0, 81)),
    ("IC", (0, 82)), ("DC", (0, 83)),
    ("C-PageUp", (0, 132)), ("C-PageDown", (0, 118)), ("C-Home", (0, 119)),
    ("C-End", (0, 117)), ("C-Left", (0, 115)), ("C-Right", (0, 116)), ("BTab", (0, 15)),
    ("M-a", (0, 30)), ("M-g", (0, 34)), ("M-q", (0, 16)), ("M-r", (0, 19)), ("M-v", (0, 47)),
    ("M-x", (0, 45)), ("M-X", (0, 45)), ("M-1", (0, 120)),
    ("Escape", (27, 0)), ("BSpace", (8, 0)), ("C-h", (8, 0)), ("Enter", (13, 0)),
    ("C-c", (3, 0)), ("Tab", (9, 0)), ("a", (97, 0)), ("Z", (90, 0)), ("Space", (32, 0)),
]


class KeysArrive(unittest.TestCase):
    def probe(self, term, keys, text=None, env=None, gap=None):
        """The key presses the probe read for the keys sent; with `gap`, each key is sent
        on its own that many seconds after the last."""
        directory = tempfile.mkdtemp(prefix="vantor-keys-")
        run = ProgramRun([KEY_PROBE, "keys.log"], directory, term=term, env=env)
        self.addCleanup(run.stop)
        ready = run.term.wait_until(lambda: "key probe ready" in run.term.text()[0])
        self.assertTrue(ready, "\n".join(run.term.text()))
        # Keys go in batches, so their bytes may arrive together as a real terminal's
        # would; only a lone Esc waits out the Esc delay, lest it join the next key.
        batch = []
        for key in ([] if gap else list(keys)) + [None]:
            if key is None or key == "Escape":
                if batch:
                    run.term.tmux("send-keys", "-t", "main", *batch)
                    batch = []
                if key:
                    run.term.send(key, pause=0.15)
            else:
                batch.append(key)
        if gap:
            run.term.send(*keys, pause=gap)
        if text:
            run.term.tmux("send-keys", "-t", "main", "-l", text)
        run.term.send("C-q")
        self.assertEqual(run.exit_status(), 0)
        with open(run.path("keys.log")) as f:
            got = [tuple(int(n) for n in line.split()) for line in f]
        return got[:-1]  # without the closing Ctrl-Q

    def test_every_key_under_every_term(self):
        names = [name for name, _ in KEYS]
        expected = [(name, code) for name, code in KEYS]
        for term in TERMS:
            with self.subTest(term=term):
                got = self.probe(term, names)
                self.assertEqual(list(zip(names, got)), expected[:len(got)])
                self.assertEqual(len(got), len(expected))

    def test_typed_characters_become_code_page_437(self):
        self.assertEqual(self.probe("tmux-256color", [], text="é╔½"), [(0x82, 0), (0xC9, 0), (0xAB, 0)])

    def test_esc_then_a_letter_is_alt_only_within_the_esc_delay(self):
        # 0.3 s between Esc and the letter: well past the usual 25 ms, well within the
        # 3 s an ESCDELAY in the environment asks for.
        cases = [(None, [(27, 0), (97, 0)]), ({"ESCDELAY": "3000"}, [(0, 30)])]
        for env, expected in cases:
            with self.subTest(env=env):
                self.assertEqual(self.probe("tmux-256color", ["Escape", "a"], env=env, gap=0.3),
                                 expected)


if __name__ == "__main__":
    run_unless_no_tmux()
