"""vantor.exe under Wine in tmux at 80 x 25, beside the Linux build: the same keys (open the
sheet, change the gold, F2, Alt-X) must give the same screens and the same roster bytes,
and the JSON commands the same documents. Ends, as unittest does, with its count.

Wine's server is started and kept by scripts/wine_tests.sh; WINEPREFIX and the Linux
build's binaries (VANTOR_LINUX_BINARY, VANTOR_MAKE_SAMPLES) come from the environment."""

import os
import shutil
import struct
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from journey import (RECORD_SIZE, SHEET_STATUS, TITLE, expected_main_screen,  # noqa: E402
                     occupied_records, sheet_line)
from tmux_driver import ProgramRun, make_sample_directory  # noqa: E402

EXE = os.environ.get("VANTOR_WINDOWS_BINARY", "build-windows/vantor.exe")
LINUX = os.environ.get("VANTOR_LINUX_BINARY", "build/vantor")
MAKE_SAMPLES = os.environ.get("VANTOR_MAKE_SAMPLES", "build/make-samples")
GOLD = 68  # the first record's gold, a 32-bit number
MAX_HP = 32  # a record's maximum and current hit points, 16 bits each
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
# Wine's console draws with escape sequences of its own: no window system is wanted.
os.environ.pop("DISPLAY", None)


def wine():
    return shutil.which("wine") or "wine"


def wine_env():
    env = dict(os.environ, **WINE_ENV)
    env.pop("DISPLAY", None)
    return env


class Journey(unittest.TestCase):
    def start(self, argv, env=None):
        directory = make_sample_directory(MAKE_SAMPLES)
        run = ProgramRun(argv, directory, env=env)
        self.addCleanup(run.stop)
        self.tmux = run.term
        shown = self.tmux.wait_until(lambda: any(TITLE in row for row in self.tmux.text()), 30)
        self.assertTrue(shown, "the main screen never appeared:\n" + "\n".join(self.tmux.text()))
        # Wine's console may draw before it takes the terminal out of its line mode: a key
        # typed then is echoed ("^[" over the menu line) as well as read. Keys go once the
        # terminal echoes no more.
        tty = self.tmux.display("#{pane_tty}")
        raw = self.tmux.wait_until(lambda: " -echo " in " %s " % subprocess.run(
            ["stty", "-a", "-F", tty], capture_output=True, text=True).stdout.replace("\n", " "),
            30)
        self.assertTrue(raw, "the terminal %s still echoes what is typed" % tty)
        return run

    def wait_for(self, predicate, what, timeout=10):
        shown = self.tmux.wait_until(lambda: predicate(self.tmux.text()), timeout)
        self.assertTrue(shown, what + ":\n" + "\n".join(self.tmux.text()))

    def sheet_journey(self, argv, env=None):
        """The keys of the journey, each waited for on the screen; the roster's bytes
        before and after."""
        run = self.start(argv, env)
        original = run.read("ROSTER.CHR")
        self.tmux.send("Escape", pause=0.3)  # the title screen closes on a key
        self.wait_for(lambda rows: rows == expected_main_screen(), "the title did not close")
        self.tmux.send("v")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Aldric".ljust(23),
                      "V did not open the sheet")
        self.assertEqual(self.tmux.text()[24], SHEET_STATUS.ljust(80))
        self.tmux.send("g")
        self.wait_for(lambda rows: "CHANGE GOLD" in rows[8], "G did not open the gold dialog")
        self.tmux.send("4", "2", "4", "2", "Enter")
        self.wait_for(lambda rows: sheet_line(rows, 11) == "Gold: 4242".ljust(23),
                      "the new gold is not on the sheet")
        # A list and a second character as well: the race from the list, then the next
        # character's maximum hit points.
        self.tmux.send("r")
        self.wait_for(lambda rows: "RACES" in "".join(rows), "R did not open the race list")
        self.tmux.send("Down", "Enter")
        self.wait_for(lambda rows: sheet_line(rows, 2) == "Race: Elf".ljust(23),
                      "the race did not change")
        self.tmux.send("PageDown")
        self.wait_for(lambda rows: sheet_line(rows, 1) == "Name: Miriel".ljust(23),
                      "PgDn did not page to the second character")
        self.tmux.send("h")
        self.wait_for(lambda rows: "CHANGE MAX HIT POINTS" in rows[8], "H did not open its dialog")
        self.tmux.send("1", "2", "3", "Enter")
        self.wait_for(lambda rows: sheet_line(rows, 6) == "Max HP: 123".ljust(23),
                      "the new maximum is not on the sheet")
        self.tmux.send("Escape")
        self.wait_for(lambda rows: rows == expected_main_screen(marker="*"),
                      "Esc did not close the sheet")
        self.tmux.send("F2")
        self.wait_for(lambda rows: rows == expected_main_screen(), "F2 did not save")
        saved = run.read("ROSTER.CHR")
        self.tmux.send("M-x")
        self.assertEqual(run.exit_status(timeout=15), 0)
        return original, saved


class UnderWine(Journey):
    # The text alone: Wine's console, drawing on a terminal, gives some cells of light grey
    # on blue as the terminal's default colours and others as colours, for the same
    # attribute, so the colours are looked at in wineconsole (docs/WINDOWS.md).
    def test_main_screen_text(self):
        self.start([wine(), EXE], WINE_ENV)
        self.tmux.send("Escape", pause=0.3)
        self.wait_for(lambda rows: rows == expected_main_screen(), "no main screen")

    def test_sheet_journey_writes_the_bytes_the_linux_build_writes(self):
        original, on_windows = self.sheet_journey([wine(), EXE], WINE_ENV)
        _, on_linux = self.sheet_journey([LINUX])
        # The Linux build is the yardstick: it wrote the numbers typed, and one byte more
        # in the first record (its race; where it lies is the sheet tests' business).
        expected = bytearray(occupied_records(original))
        struct.pack_into("<i", expected, GOLD, 4242)
        struct.pack_into("<hh", expected, RECORD_SIZE + MAX_HP, 123, 123)
        self.assertEqual(len(on_linux), len(expected))
        differing = [i for i in range(len(expected)) if on_linux[i] != expected[i]]
        self.assertEqual(len(differing), 1, differing)
        self.assertLess(differing[0], RECORD_SIZE)
        self.assertEqual(on_windows, on_linux)

    def test_q_quits_from_the_size_notice(self):
        # Wine's console on a terminal takes its size once, at the start, so the notice is
        # had by starting small; the changes kept on the way out are the same code's as on
        # Linux, where a resize under the editor shows them (tests/e2e/resize_e2e_test.py).
        directory = make_sample_directory(MAKE_SAMPLES)
        run = ProgramRun([wine(), EXE], directory, env=WINE_ENV, width=70, height=20)
        self.addCleanup(run.stop)
        self.tmux = run.term
        self.wait_for(lambda rows: rows[0].startswith("vantor needs a terminal of at least 80")
                      and rows[1].strip() == "Q quits", "no notice with its way out", 30)
        original = run.read("ROSTER.CHR")
        self.tmux.send("v", pause=0.5)  # any other key is refused
        self.assertIsNone(run.exit_status(timeout=1))
        self.tmux.send("q")
        self.assertEqual(run.exit_status(timeout=30), 0, "\n".join(self.tmux.text()))
        self.assertEqual(run.read("ROSTER.CHR"), original)
        self.assertFalse(os.path.exists(run.path("ROSTER.CHR.save")))

class StartedFromAShell(unittest.TestCase):
    """A shell under Wine gives vantor a console of its own, as any program may: a failure
    is told, whole and in UTF-8, and the shell has its terminal back at once, with no
    "Press any key" to eat the next line typed."""

    def test_a_missing_roster_is_told_and_nothing_waits(self):
        directory = make_sample_directory(MAKE_SAMPLES)
        run = ProgramRun([wine(), os.path.abspath(EXE), "verloren-Zw\u00f6lf.chr"], directory,
                         env=WINE_ENV)
        self.addCleanup(run.stop)
        status = run.exit_status(timeout=60)
        shown = "\n".join(run.term.text())
        self.assertEqual(status, 1, shown)
        self.assertIn("vantor: Can't access verloren-Zw\u00f6lf.chr: No such file", shown)
        self.assertNotIn("Press any key", shown)


class CommandLine(unittest.TestCase):
    """--list and --export go to standard output byte for byte, LF line ends included."""

    def both(self, *args):
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory)
        ran = [subprocess.run(argv + list(args), cwd=directory, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60, env=env)
               for argv, env in (([wine(), os.path.abspath(EXE)], wine_env()),
                                 ([os.path.abspath(LINUX)], None))]
        self.assertEqual([r.returncode for r in ran], [0, 0], [r.stderr for r in ran])
        self.assertEqual(ran[0].stdout, ran[1].stdout)
        return ran[0].stdout

    def test_export_is_the_same_document(self):
        self.assertNotIn(b"\r", self.both("--export", "ROSTER.CHR"))

    def test_list_is_the_same_table(self):
        self.assertIn(b"Aldric", self.both("--list", "ROSTER.CHR"))

    def test_help_names_what_a_windows_user_has(self):
        ran = subprocess.run([wine(), os.path.abspath(EXE), "--help"], stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60, env=wine_env())
        self.assertEqual(ran.returncode, 0, ran.stderr)
        for told in (b"%SIMPLE_BACKUP_SUFFIX% if set", b"%VANTOR_COLOURS%",
                     b"leave the mouse to the console", b"More in README.txt.",
                     b"no console to run in"):
            self.assertIn(told, ran.stdout)
        for foreign in (b"man vantor", b"$SIMPLE_BACKUP_SUFFIX", b"$VANTOR_COLOURS"):
            self.assertNotIn(foreign, ran.stdout)

    def test_import_of_a_document_named_outside_ascii(self):
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory)
        document = subprocess.run([os.path.abspath(LINUX), "--export", "ROSTER.CHR"], cwd=directory,
                                  capture_output=True, check=True, timeout=30).stdout
        edited = document.replace(b"5230", b"4242", 1)
        self.assertNotEqual(edited, document)
        with open(os.path.join(directory, "r\u00e9sum\u00e9.json"), "wb") as f:
            f.write(edited)
        ran = subprocess.run([wine(), os.path.abspath(EXE), "--import", "r\u00e9sum\u00e9.json",
                              "ROSTER.CHR"], cwd=directory, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60, env=wine_env())
        self.assertEqual(ran.returncode, 0, ran.stderr)
        with open(os.path.join(directory, "ROSTER.CHR"), "rb") as f:
            self.assertEqual(struct.unpack_from("<i", f.read(), GOLD)[0], 4242)


if __name__ == "__main__":
    unittest.main(verbosity=2)
