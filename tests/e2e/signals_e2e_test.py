"""However the program is ended by a signal (terminate, hang up, interrupt, quit, and the
crashes), the terminal comes back as it was before it started, the program ends with that
signal, and the roster is never written."""

import os
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import Journey, expected_main_screen  # noqa: E402

# (signal, TERM): vt100 has no alternate screen, so there the screen must be cleared.
CASES = [
    (signal.SIGTERM, "tmux-256color"), (signal.SIGHUP, "tmux-256color"),
    (signal.SIGINT, "tmux-256color"), (signal.SIGQUIT, "tmux-256color"),
    (signal.SIGSEGV, "tmux-256color"), (signal.SIGABRT, "tmux-256color"),
    (signal.SIGBUS, "tmux-256color"), (signal.SIGFPE, "tmux-256color"),
    (signal.SIGILL, "tmux-256color"),
    (signal.SIGTERM, "xterm-256color"), (signal.SIGHUP, "screen"),
    (signal.SIGTERM, "vt100"), (signal.SIGHUP, "vt100"),
]

# The terminal modes a shell needs back: lines, echo, signals from keys, CR to NL.
COOKED = ["icanon", "echo", "isig", "icrnl", "opost"]
RAW_OFF = ["icanon", "echo", "isig", "icrnl"]  # while the program runs


class EndedBySignal(Journey):
    def modes(self):
        tty = self.tmux.display("#{pane_tty}")
        out = subprocess.run(["stty", "-a", "-F", tty], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
        words = set(out.replace(";", " ").split())
        return {mode: mode in words for mode in COOKED}

    def test_terminal_given_back_and_roster_untouched(self):
        for sig, term in CASES:
            with self.subTest(signal=sig.name, term=term):
                run = self.start(term=term)
                original = run.read("ROSTER.CHR")
                self.tmux.send("r")  # an unsaved change, which no signal may write
                self.assert_screen(expected_main_screen(marker="*"))
                running = self.modes()
                self.assertEqual([m for m in RAW_OFF if running[m]], [])
                os.kill(run.program_pid(), sig)
                self.assertEqual(run.exit_status(), 128 + sig)
                self.assertEqual(
                    self.tmux.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"),
                    "0 1 0")
                self.assertEqual(self.modes(), dict.fromkeys(COOKED, True))
                if term == "vt100":
                    # Cleared: nothing but the shell's one-line report of the signal.
                    shown = [row.strip() for row in self.tmux.text() if row.strip()]
                    self.assertEqual(len(shown), 1, shown)
                    self.assertNotIn("\u2550", shown[0])
                    self.assertNotIn("View/Edit", shown[0])
                self.assertEqual(run.read("ROSTER.CHR"), original)
                self.run_.stop()


if __name__ == "__main__":
    if shutil.which("tmux") is None or shutil.which("stty") is None:
        print("tmux or stty is not installed: skipping the end-to-end tests")
        sys.exit(77)
    unittest.main()
