"""The real binary on a pseudo-terminal of its own that goes away under it: with unsaved
changes the roster as edited is kept in NAME.save beside the roster (NAME.save.1 and on
when that is taken, the home directory when the roster's own is gone), the roster itself
is never written, the program still ends by the signal, and the next start names the
file. SIGTERM does the same; nothing is written without changes."""

import os
import shutil
import signal
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import BINARY, MAKE_SAMPLES, TITLE, occupied_records  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from tmux_driver import make_sample_directory  # noqa: E402


class Session(PtyProgram):
    """vantor in `cwd` on a pty of 80 x 25, with HOME at `home`."""

    def __init__(self, cwd, home, args=()):
        environment = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "ESCDELAY")}
        environment.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                            "HOME": home})
        super().__init__(cwd, environment, args)

    def send(self, data, pause=0.2):
        super().send(data, pause)

    def hang_up(self):
        """The terminal closed under the program, as a killed window closes it."""
        os.close(self.fd)
        self.fd = None
        return self.wait()

    def wait(self):
        _, status = os.waitpid(self.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        self.status = 128 - code if code < 0 else code
        return self.status

    def close(self):
        self.kill()
        if self.fd is not None:
            os.close(self.fd)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class HangUp(unittest.TestCase):
    def setUp(self):
        self.directory = make_sample_directory(MAKE_SAMPLES)
        self.home = tempfile.mkdtemp(prefix="vantor-home-")
        self.addCleanup(shutil.rmtree, self.directory, True)
        self.addCleanup(shutil.rmtree, self.home, True)
        self.roster = os.path.join(self.directory, "ROSTER.CHR")
        self.original = read(self.roster)

    def start(self, cwd=None, args=()):
        s = Session(cwd or self.directory, self.home, args)
        self.addCleanup(s.close)
        self.assertTrue(s.read_until(TITLE.encode()), s.output[-400:])
        s.send(b"\x1b", pause=0.3)  # closes the title screen
        return s

    def edited(self, s):
        s.send(b"r")  # Restore: an unsaved change
        self.assertTrue(s.read_until(b"*"))

    def test_a_closed_terminal_keeps_the_changes_beside_the_roster(self):
        names = ["ROSTER.CHR.save", "ROSTER.CHR.save.1"]
        for run, name in enumerate(names):
            with self.subTest(run=run):
                s = self.start()
                self.edited(s)
                self.assertEqual(s.hang_up(), 128 + signal.SIGHUP)
                self.assertEqual(read(self.roster), self.original)
                kept = read(os.path.join(self.directory, name))
                # The occupied records, as a save writes them, with Restore's changes.
                self.assertEqual(kept, occupied_records(kept))
                self.assertEqual(len(kept), len(occupied_records(self.original)))
                self.assertNotEqual(kept, occupied_records(self.original))
        self.assertEqual(sorted(f for f in os.listdir(self.directory) if "save" in f), names)
        self.assertEqual(os.listdir(self.home), [])

    def test_sigterm_keeps_them_too_and_nothing_is_kept_without_changes(self):
        for how, changed in [("SIGTERM", True), ("SIGTERM", False), ("SIGHUP", False),
                             ("hang-up", False)]:
            with self.subTest(how=how, changed=changed):
                s = self.start()
                if changed:
                    self.edited(s)
                if how == "hang-up":
                    status = s.hang_up()
                    sig = signal.SIGHUP
                else:
                    sig = getattr(signal, how)
                    os.kill(s.pid, sig)
                    status = s.wait()
                self.assertEqual(status, 128 + sig)
                saved = os.path.join(self.directory, "ROSTER.CHR.save")
                self.assertEqual(os.path.exists(saved), changed)
                if changed:
                    os.remove(saved)
                self.assertEqual(read(self.roster), self.original)

    def test_the_home_directory_takes_them_when_the_rosters_is_gone(self):
        sub = os.path.join(self.directory, "sub")
        os.mkdir(sub)
        shutil.copy(self.roster, sub)
        s = self.start(args=["sub/ROSTER.CHR"])
        self.edited(s)
        shutil.rmtree(sub)
        self.assertEqual(s.hang_up(), 128 + signal.SIGHUP)
        self.assertEqual(os.listdir(self.home), ["ROSTER.CHR.save"])
        kept = read(os.path.join(self.home, "ROSTER.CHR.save"))
        self.assertEqual(len(kept), len(occupied_records(self.original)))

    def test_the_next_start_names_the_file(self):
        s = self.start()
        self.edited(s)
        s.hang_up()
        s = Session(self.directory, self.home)
        self.addCleanup(s.close)
        self.assertTrue(s.read_until(b"ROSTER.CHR.save exists: the unsaved changes of an earlier run"),
                        s.output[-600:])
        self.assertTrue(s.read_until(b"Press any key"))
        s.send(b" ", pause=0.3)  # the notice goes, the title screen follows
        self.assertTrue(s.read_until(TITLE.encode()))
        s.send(b"\x1b", pause=0.3)
        s.send(b"\x1bx")
        self.assertEqual(s.wait(), 0)


if __name__ == "__main__":
    unittest.main()
