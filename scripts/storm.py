#!/usr/bin/env python3
"""A key storm on the real binary in tmux: a fixed number of random keys (printable and
control characters, Enter and Esc, cursor and function keys with their modifiers, Alt
letters, escape sequences no terminal sends, long typed input, bytes of other scripts,
resizes) in the program's own terminal, with these checks:

- every CHECK_EVERY keys: back at 80 x 25 (judged once the pane's terminal reports that
  size, which tmux passes on a moment after the window's) and after a few Esc presses the main screen
  shows, F1 opens the help box and Esc closes it again, so the program still answers;
- the roster on disk changes only after F2 or Y: before and after every piece of input
  that holds one of them (as the bytes the program reads: the F2 sequences, 'Y', 'y'),
  the program is waited for until it is idle, and the roster must be as it was after
  the last such piece;
- whenever the program ends (the storm may type Q and N), and at the very end: exit
  status 0, the terminal given back (normal screen, visible cursor, keypad off, cooked
  modes) and no sanitizer report; then it is started again in the same directory.

The keys come from a seeded generator and are the same for the same seed; a failure
prints the seed, the number of the key and the keys before it. Needs tmux and stty.

    storm.py --binary build-sanitize/vantor --make-samples build-sanitize/make-samples \\
             [--keys 20000] [--check-every 300] [--seed N]
"""

import argparse
import glob
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from tmux_driver import Tmux, make_sample_directory  # noqa: E402

MENU = "    View/Edit    Restore    Quit"
STATUS = " F2-Save  Alt-X-Quit"
HELP_LINE = "Save the roster"
ESC = b"\x1b"
# What the program reads as F2, and the answers that save at the quit question.
SAVING = [b"\x1bOQ", b"\x1b[12~", b"\x1b[[B", b"Y", b"y"]
COOKED = ["icanon", "echo", "isig", "icrnl", "opost"]
STATUS_FILE = ".storm-exit-status"


class StormFailure(Exception):
    pass


# ---------------------------------------------------------------- the keys

LETTER_FINALS = {"up": "A", "down": "B", "right": "C", "left": "D", "home": "H", "end": "F"}
TILDE_NUMBERS = {"insert": 2, "delete": 3, "pgup": 5, "pgdn": 6}
FUNCTION_KEYS = ["P", "Q", "R", "S", 15, 17, 18, 19, 20, 21, 23, 24]  # F1-F4 as SS3


def modified(body_final, modifier):
    """CSI 1 ; m X or CSI n ; m ~ (xterm's modifier forms)."""
    body, final = body_final
    return b"\x1b[" + (b"%d" % body if body else b"1") + b";%d" % modifier + final


class Keys:
    """The storm's keys as (description, bytes); resizes as ("resize", (w, h))."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.makers = [
            (24, self.letter), (5, self.digit), (3, self.punctuation), (8, self.enter),
            (6, self.escape), (4, self.editing), (5, self.control), (12, self.navigation),
            (8, self.function), (6, self.alt), (3, self.foreign_sequence),
            (2, self.long_text), (2, self.resize), (1, self.other_script),
        ]
        self.weights = [w for w, _ in self.makers]

    def next(self):
        return self.rng.choices(self.makers, self.weights)[0][1]()

    def letter(self):
        c = self.rng.choice("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
        return c, c.encode()

    def digit(self):
        c = self.rng.choice("0123456789-+$")
        return c, c.encode()

    def punctuation(self):
        c = self.rng.choice(" !\"#%&'()*,./:;<=>?@[\\]^_`{|}~")
        return c, c.encode()

    def enter(self):
        return "Enter", b"\r"

    def escape(self):
        return "Esc", ESC

    def editing(self):
        return self.rng.choice([("Tab", b"\t"), ("Backspace", b"\x7f"), ("C-h", b"\x08"),
                                ("Space", b" ")])

    def control(self):
        code = self.rng.choice([c for c in range(1, 32) if c not in (9, 13, 27)])
        return "C-%s" % chr(code + 64), bytes([code])

    def navigation(self):
        name = self.rng.choice(list(LETTER_FINALS) + list(TILDE_NUMBERS))
        modifier = self.rng.choice([1, 1, 1, 2, 3, 5, 6, 7])
        if name in LETTER_FINALS:
            final = LETTER_FINALS[name].encode()
            if modifier == 1:
                return name, b"\x1b" + self.rng.choice([b"[", b"O"]) + final
            return "%s/%d" % (name, modifier), modified((0, final), modifier)
        number = TILDE_NUMBERS[name]
        if modifier == 1:
            return name, b"\x1b[%d~" % number
        return "%s/%d" % (name, modifier), modified((number, b"~"), modifier)

    def function(self):
        n = self.rng.randrange(12)
        modifier = self.rng.choice([1, 1, 1, 2, 3, 5])
        key = FUNCTION_KEYS[n]
        name = "F%d" % (n + 1) + ("" if modifier == 1 else "/%d" % modifier)
        if isinstance(key, str):
            if modifier == 1:
                return name, b"\x1bO" + key.encode()
            return name, modified((0, key.encode()), modifier)
        if modifier == 1:
            return name, b"\x1b[%d~" % key
        return name, modified((key, b"~"), modifier)

    def alt(self):
        c = self.rng.choice("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-=")
        return "M-" + c, ESC + c.encode()

    def foreign_sequence(self):
        """A sequence no key of the table sends, dropped whole by the program: CSI or SS3
        with odd parameters and finals, whose bytes hold no F2 or Y."""
        introducer = self.rng.choice([b"[", b"O", b"[?", b"[>", b"]"])
        params = b";".join(b"%d" % self.rng.choice([0, 3, 7, 13, 99, 65535, 4294967296])
                           for _ in range(self.rng.randrange(0, 5)))
        final = self.rng.choice(b"EGIJKLMNTUVWXZ`abcdefghijklmnopqrstuvwxz{|}")
        data = ESC + introducer + params + bytes([final])
        return "sequence %r" % data, data

    def long_text(self):
        length = self.rng.randrange(20, 300)
        text = "".join(self.rng.choice("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789$-") for _ in range(length))
        return "text of %d" % length, text.encode()

    def other_script(self):
        text = self.rng.choice(["é", "ß", "Ω", "→", "日本", "😀", "\u00a0"])
        data = text.encode()
        if self.rng.random() < 0.3:  # broken UTF-8: a lead byte alone, a stray follower
            data = self.rng.choice([b"\xc3", b"\x80", b"\xe2\x82", b"\xff", b"\xfe"])
        return "bytes %r" % data, data

    def resize(self):
        if self.rng.random() < 0.25:
            return "resize", (80, 25)
        return "resize", (self.rng.randrange(20, 161), self.rng.randrange(5, 61))


def saves(data, before=b""):
    """Whether the program may read a save key in data, also one begun in the bytes sent
    before it."""
    joined = before + data
    for key in SAVING:
        at = joined.find(key)
        while at >= 0:
            if at + len(key) > len(before):
                return True
            at = joined.find(key, at + 1)
    return False


# ---------------------------------------------------------------- the program

class Program:
    """The binary in tmux in a directory of its own; the pane's shell writes the exit
    status to a file and stays, so the terminal can be looked at after the program has
    ended."""

    def __init__(self, binary, directory, logs):
        self.binary, self.directory, self.logs = binary, directory, logs
        self.term = None
        self.starts = 0

    def start(self):
        if self.term:
            self.term.stop()
        status = os.path.join(self.directory, STATUS_FILE)
        if os.path.exists(status):
            os.remove(status)
        env = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
               ":log_path=" + os.path.join(self.logs, "asan"),
               "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1") +
               ":log_path=" + os.path.join(self.logs, "ubsan")}
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
        # The keys' signals are ignored from the start: a Ctrl-C or Ctrl-\ typed while
        # the program ends, with the terminal cooked again, must not end the program or
        # the shell. The program only takes them as bytes while it runs anyway.
        command = ("ulimit -c 0; trap '' INT QUIT TSTP; env -u NO_COLOR -u ESCDELAY %s %s; "
                   "echo $? > %s; exec sleep 100000") % (
                       assignments, shlex.quote(os.path.abspath(self.binary)), STATUS_FILE)
        self.term = Tmux(80, 25)
        self.term.socket = "vantor-storm-%d-%d" % (os.getpid(), self.starts)
        self.starts += 1
        self.term.start("sh -c %s" % shlex.quote(command), self.directory)
        self.term.tmux("set-option", "-t", "main", "remain-on-exit", "on")
        self.pid = None
        if not self.term.wait_until(lambda: any("Construction Set" in r for r in self.term.text()), 20):
            raise StormFailure("the title screen did not show")
        self.pid = self._program_pid()

    def _program_pid(self):
        shell = self.term.pane_pid()
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        if int(f.read().rsplit(")", 1)[1].split()[1]) == shell:
                            return int(entry)
                except (OSError, IndexError, ValueError):
                    pass
        return None

    def exit_status(self):
        try:
            with open(os.path.join(self.directory, STATUS_FILE)) as f:
                text = f.read().strip()
            return int(text) if text else None
        except FileNotFoundError:
            return None

    def cpu(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return fields[0], int(fields[11]) + int(fields[12])
        except (OSError, TypeError):
            return None, None

    def wait_idle(self, timeout=5.0):
        """Until the program sleeps and has used no CPU time for a while, or has ended."""
        deadline = time.monotonic() + timeout
        last, still = None, 0
        while time.monotonic() < deadline:
            state, ticks = self.cpu()
            if state is None or self.exit_status() is not None:
                return
            still = still + 1 if state in "SI" and ticks == last else 0
            if still >= 3:
                return
            last = ticks
            time.sleep(0.03)

    def send(self, data):
        for at in range(0, len(data), 200):
            self.term.tmux("send-keys", "-t", "main", "-H",
                           *["%02x" % b for b in data[at:at + 200]])

    def roster(self):
        with open(os.path.join(self.directory, "ROSTER.CHR"), "rb") as f:
            return f.read()

    def pane_size(self):
        """(rows, columns) as the pane's terminal reports them to the program: tmux passes
        a window's resize on to it a moment later."""
        tty = self.term.display("#{pane_tty}")
        out = subprocess.run(["stty", "size", "-F", tty], stdout=subprocess.PIPE, text=True,
                             check=False).stdout.split()
        return tuple(int(n) for n in out) if len(out) == 2 else None

    def modes(self):
        tty = self.term.display("#{pane_tty}")
        out = subprocess.run(["stty", "-a", "-F", tty], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
        words = set(out.replace(";", " ").split())
        return [m for m in COOKED if m not in words]

    def sanitizer_reports(self):
        return sorted(glob.glob(os.path.join(self.logs, "asan*")) +
                      glob.glob(os.path.join(self.logs, "ubsan*")))

    def stop(self):
        if self.term:
            self.term.stop()


class Storm:
    def __init__(self, args):
        self.args = args
        self.directory = make_sample_directory(args.make_samples)
        self.logs = tempfile.mkdtemp(prefix="vantor-storm-logs-")
        self.program = Program(args.binary, self.directory, self.logs)
        self.history = []  # (number, description) of every key sent
        self.tail = b""    # the last bytes sent, for sequences split between pieces
        self.endings = 0
        self.resizes = 0

    def fail(self, why):
        raise StormFailure(why)

    def check_sanitizers(self):
        reports = self.program.sanitizer_reports()
        if reports:
            with open(reports[0], errors="replace") as f:
                self.fail("sanitizer report %s:\n%s" % (reports[0], f.read()[-3000:]))

    def check_roster(self, when):
        if self.program.roster() != self.on_disk:
            self.fail("the roster on disk changed without F2 or Y (%s)" % when)

    def check_ended(self):
        """After the program ended: status 0, the terminal given back, no report."""
        status = self.program.exit_status()
        self.check_sanitizers()
        if status != 0:
            self.fail("the program ended with status %s" % status)
        shown = self.program.term.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}")
        if shown != "0 1 0":
            self.fail("terminal not given back: alternate screen, cursor, keypad = %s" % shown)
        missing = self.program.modes()
        if missing:
            self.fail("terminal modes not given back: %s" % " ".join(missing))
        self.endings += 1

    def restart(self):
        self.program.start()
        self.on_disk = self.program.roster()
        self.tail = b""

    def send(self, data):
        """One piece of input; a piece that may save is sent alone, between idle waits."""
        if saves(data, self.tail):
            self.program.wait_idle()
            self.check_roster("before a piece with F2 or Y")
            self.program.send(data)
            self.program.wait_idle()
            self.on_disk = self.program.roster()
        else:
            self.program.send(data)
        self.tail = (self.tail + data)[-8:]

    def check_answers(self):
        p = self.program
        p.wait_idle()
        if p.exit_status() is not None:
            return
        self.check_roster("at a check")
        p.term.resize(80, 25)
        # Judged only once the program can know the size: until then it rightly draws for
        # the one it has (the size notice, or a screen at another place).
        if not p.term.wait_until(lambda: p.pane_size() == (25, 80), 10):
            self.fail("the pane's terminal never reported 80 x 25 (stty size: %s)" %
                      (p.pane_size(),))
        p.wait_idle()
        for _ in range(12):
            rows = p.term.text()
            if rows[0].startswith(MENU) and rows[24].startswith(STATUS):
                break
            p.send(ESC)
            time.sleep(0.15)
            p.wait_idle()
            if p.exit_status() is not None:
                return
        else:
            self.fail("the main screen did not come back after Esc:\n" + "\n".join(p.term.text()))
        self.tail = ESC
        p.send(b"\x1bOP")  # F1
        if not p.term.wait_until(lambda: any(HELP_LINE in r for r in p.term.text()), 10):
            self.fail("F1 did not open the help box:\n" + "\n".join(p.term.text()))
        p.send(ESC)
        closed = lambda: not any(HELP_LINE in r for r in p.term.text())  # noqa: E731
        if not p.term.wait_until(closed, 10) or not p.term.text()[24].startswith(STATUS):
            self.fail("Esc did not close the help box:\n" + "\n".join(p.term.text()))
        time.sleep(0.06)  # the Esc stays a key of its own
        self.check_sanitizers()

    def run(self):
        keys = Keys(self.args.seed)
        self.restart()
        piece = b""
        for number in range(1, self.args.keys + 1):
            self.number = number
            description, data = keys.next()
            self.history.append((number, description))
            if description == "resize":
                if piece:
                    self.send(piece)
                    piece = b""
                self.program.term.resize(*data)
                self.resizes += 1
            elif data == ESC or saves(data):
                # A lone Esc waits for the program's escape delay to pass, so that it
                # stays a key of its own.
                self.send(piece + data)
                piece = b""
                if data == ESC:
                    time.sleep(0.06)
            else:
                piece += data
                if len(piece) >= 24:
                    self.send(piece)
                    piece = b""
            if self.program.exit_status() is not None:
                piece = b""
                self.check_ended()
                self.restart()
            elif number % self.args.check_every == 0:
                if piece:
                    self.send(piece)
                    piece = b""
                self.check_answers()
                if self.program.exit_status() is not None:
                    self.check_ended()
                    self.restart()
        if piece:
            self.send(piece)
        self.finish()

    def finish(self):
        """Back to the main screen, then Q and N: the terminal must be given back."""
        p = self.program
        self.check_answers()
        if p.exit_status() is None:
            p.send(b"Q")
            p.term.wait_until(lambda: "Press" in p.term.text()[24] or
                              p.exit_status() is not None, 10)
            p.send(b"N")
            p.term.wait_until(lambda: p.exit_status() is not None, 20)
        if p.exit_status() is None:
            self.fail("Q and N did not end the program:\n" + "\n".join(p.term.text()))
        self.check_ended()
        self.check_roster("after Q and N")

    def cleanup(self):
        self.program.stop()
        shutil.rmtree(self.directory, ignore_errors=True)
        shutil.rmtree(self.logs, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--make-samples", required=True)
    parser.add_argument("--keys", type=int, default=20000)
    parser.add_argument("--check-every", type=int, default=300)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    if shutil.which("tmux") is None or shutil.which("stty") is None:
        print("storm: tmux and stty are needed", file=sys.stderr)
        return 2
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 2**31)
    print("storm: seed %d, %d keys, a check every %d" % (args.seed, args.keys, args.check_every),
          flush=True)
    storm = Storm(args)
    start = time.monotonic()
    try:
        storm.run()
    except StormFailure as failure:
        print("storm: FAILED at key %d of seed %d: %s" % (getattr(storm, "number", 0),
                                                         args.seed, failure))
        print("storm: the keys before it: " +
              ", ".join(d for _, d in storm.history[-40:]))
        print("storm: again with: %s --seed %d --keys %d --check-every %d" % (
            sys.argv[0], args.seed, args.keys, args.check_every))
        storm.cleanup()
        return 1
    storm.cleanup()
    print("storm: seed %d: %d keys (%d resizes) in %.0f s, the program ended and was "
          "started again %d times, every check passed" % (
              args.seed, args.keys, storm.resizes, time.monotonic() - start, storm.endings - 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
