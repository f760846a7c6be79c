#!/usr/bin/env python3
"""What vantor writes to its terminal, per interaction, and what it costs while it waits.

Runs build/vantor on a pseudo-terminal of its own (80 x 25), types a fixed sequence of
keys with a pause after each, and counts the bytes that come back between one key and
the next. Also measures the title screen's output per second and CPU use while it
animates, start-up time and peak memory against a minimal ncursesw program run the same
way, and the CPU that decoding a long pasted escape sequence costs at two sizes (it must
grow as the paste does, not faster), and the bytes of a few screens in each colour mode
(24-bit, 256 colours, the theme's, monochrome). A second session opens the character
list of a 100-character roster, moves its bar, scrolls it a line each way and pages it,
then sends 99 PgDn on the sheet in one write (a burst). Every screen the terminal model
saw is drawn again by a curses program (--curses), one a key, for its bytes and writes
beside vantor's. Standard library only. Reports; never fails on a missed target. With
--doc the tables go into that Markdown file between its markers.

  run_bench.py --vantor build/vantor --samples build/make-samples \
               --minimal build/bench/minimal-curses --curses build/bench/curses-screens \
               [--term xterm-256color] [--dump DIR] [--doc docs/PERFORMANCE.md]
"""

import argparse
import fcntl
import json
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from least_bytes import HEIGHT, WIDTH, Screen, least_update  # noqa: E402

KEYS = {
    "Esc": b"\x1b",
    "Down": b"\x1b[B",
    "Up": b"\x1b[A",
    "PgDn": b"\x1b[6~",
    "S-F10": b"\x1b[21;2~",
    "F10": b"\x1b[21~",
    "Alt-X": b"\x1bx",
    "F3": b"\x1bOR",
}

class Session:
    """One program on a pseudo-terminal of its own."""

    def __init__(self, argv, cwd, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", HEIGHT, WIDTH, 0, 0))
        self.started = time.monotonic()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.status = None
        self.last_byte = None

    def send(self, data):
        os.write(self.fd, data)

    def read(self, quiet, limit, first_byte_limit=None):
        """Bytes until nothing has come for `quiet` seconds after the first byte (or
        after the call, if none comes within `first_byte_limit`), at most `limit` s."""
        out = bytearray()
        start = time.monotonic()
        first_byte_limit = quiet if first_byte_limit is None else first_byte_limit
        while True:
            now = time.monotonic()
            if now - start >= limit:
                break
            since = (now - self.last_byte) if out else (now - start)
            wait = (quiet - since) if out else (first_byte_limit - since)
            if wait <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # the program has gone and the pty with it
                break
            if not chunk:
                break
            out += chunk
            self.last_byte = time.monotonic()
        return bytes(out)

    def cpu_seconds(self):
        """CPU time used so far, from the scheduler's nanosecond count when there is one."""
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def vm_hwm_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def finish(self, timeout=5.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.read(0.05, 0.2)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                break
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, self.status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return self.status


def environment(term):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "ESCDELAY", "TMUX")}
    env.update(TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8", COLUMNS=str(WIDTH),
               LINES=str(HEIGHT))
    return env


# The gap that ends a frame: longer than one frame takes to arrive, shorter than the title
# screen's pause between passes.
FRAME_GAP = 0.008
# The pause after a key: long enough for the Esc delay and any repaint.
SETTLE = 0.25


def first_frame(argv, cwd, env):
    """Start a program; return the session, its first frame's bytes and the seconds from
    start to that frame's last byte."""
    s = Session(argv, cwd, env)
    data = s.read(FRAME_GAP, 10.0, first_byte_limit=10.0)
    return s, data, s.last_byte - s.started


def measure_start(args, workdir, env, runs):
    """Median start-up time and peak memory of vantor and of the minimal program."""
    results = {"vantor": ([], []), "minimal": ([], [])}
    for _ in range(runs):
        for name, argv, quit_key in (("vantor", [args.vantor], KEYS["Esc"] + KEYS["Alt-X"]),
                                     ("minimal", [args.minimal], b"q")):
            s, _, seconds = first_frame(argv, workdir, env)
            results[name][0].append(seconds)
            results[name][1].append(s.vm_hwm_kb())
            s.send(quit_key[:1])
            if len(quit_key) > 1:
                s.read(SETTLE, 2.0)
                s.send(quit_key[1:])
            s.finish()
    return {name: (statistics.median(t), statistics.median(m))
            for name, (t, m) in results.items()}


def writes_so_far(pid):
    """The write calls the process has made (syscw of /proc/PID/io)."""
    try:
        with open("/proc/%d/io" % pid) as f:
            for line in f:
                if line.startswith("syscw:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def shape_bytes(data):
    """The cursor-shape sequences (DECSCUSR) in an update: the bound has them too."""
    return sum(len(m.group(0)) for m in re.finditer(rb"\x1b\[[0-9]* q", data))


class Report:
    def __init__(self, dump):
        self.rows = []
        self.updates = []
        self.curses = {}  # (session, step): (bytes, writes)
        self.dump = dump
        if dump:
            os.makedirs(dump, exist_ok=True)

    def update_row(self, name, measured, limit_ratio=1.10, session=0):
        """`measured` a Result: `bound` the strict least bytes, `visible` the least for the
        same screen as a person sees it, which the target is held to. The curses
        yardstick's figures for the same step of `session` come in later."""
        data, bound, visible, loose, writes = measured
        self.updates.append({"name": name, "bytes": len(data), "bound": bound,
                             "visible": visible, "loose": loose, "writes": writes,
                             "limit": limit_ratio, "session": session, "step": measured.step})
        self.save(name, data)

    def save(self, name, data):
        if self.dump:
            path = os.path.join(self.dump, name.replace(" ", "_").replace("/", "-") + ".bin")
            with open(path, "wb") as f:
                f.write(data)

    def row(self, name, figure, target="", ok=None):
        self.rows.append((name, figure, "", target, "" if ok is None else ("ok" if ok else "MISS")))

    def update_table(self):
        """The updates as a Markdown table: vantor's bytes and writes, the least bytes for
        the same visible screen, curses' bytes and writes for the same screens, and the
        ratios with their goals (<= 1.10 x the least, <= 0.8 x curses, one write)."""
        lines = ["| update | vantor | writes | least (visible) | x least | curses | writes "
                 "| x curses | |",
                 "|---|---:|---:|---:|---:|---:|---:|---:|---|"]
        for u in self.updates:
            c = self.curses.get((u["session"], u["step"]))
            least = u["bytes"] / u["visible"] if u["visible"] else float("nan")
            ok = least <= u["limit"] and u["writes"] in (1, None)
            if c:
                ok = ok and u["bytes"] <= 0.8 * c[0]
            lines.append("| %s | %d B | %s | %d B | %.2f x | %s | %s | %s | %s |" % (
                u["name"], u["bytes"], "?" if u["writes"] is None else u["writes"],
                u["visible"], least, "%d B" % c[0] if c else "-",
                "-" if not c or c[1] is None else c[1],
                "%.2f x" % (u["bytes"] / c[0]) if c and c[0] else "-",
                "ok" if ok else "MISS"))
        return lines

    def print(self, out=sys.stdout):
        for line in self.update_table():
            print(line, file=out)
        print(file=out)
        widths = [max(len(r[i]) for r in self.rows + [HEADER]) for i in range(5)]
        for i, r in enumerate([HEADER] + self.rows):
            print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip(), file=out)
            if i == 0:
                print("  ".join("-" * w for w in widths), file=out)


HEADER = ("measure", "figure", "writes", "target", "")


class Result(tuple):
    """(data, bound, visible, loose, writes) of one update, and `step`: its place in the
    tracker's history of screens."""
    step = None


def result(values, step):
    r = Result(values)
    r.step = step
    return r


class Tracker:
    """The session's bytes through the terminal model, for the bound of each update.
    `history` holds every screen the model ended an update with, in order (and the
    screens of the title's passes between), for the curses yardstick to draw again."""

    def __init__(self, session):
        self.session = session
        self.screen = Screen()
        self.history = []

    def note(self):
        """The model's screen as a step of the history that is not measured."""
        self.history.append(self.screen.snapshot())

    def update(self, send, read, animated=False):
        """The update that `send` brings. On the title screen (`animated`) the colour
        passes go on until the key is read: the key is sent just after one."""
        if animated:  # just after a pass, so that the next one comes after the update
            self.screen.feed(self.session.read(0.002, 1.0, first_byte_limit=1.0))
            self.note()
        before = self.screen.snapshot()
        writes0 = writes_so_far(self.session.pid)
        if send:
            self.session.send(send)
        if animated:
            parts = bursts(self.session, SETTLE)
            data = parts[0] if parts else b""
            for p in parts[1:]:  # none once the title has gone
                data += p
        if not animated:
            data = read()
        writes1 = writes_so_far(self.session.pid)
        self.screen.feed(data)
        after = self.screen.snapshot()
        shapes = shape_bytes(data)
        bound = least_update(before, after, "strict", shapes)
        visible = least_update(before, after, "visible", shapes)
        loose = least_update(before, after, "loose", shapes)
        writes = writes1 - writes0 if writes0 is not None and writes1 is not None else None
        self.history.append(after)
        return result((data, bound, visible, loose, writes), len(self.history) - 1)


def bursts(session, seconds, gap=0.005):
    """The output of the next `seconds` as bursts of bytes, each a pause apart."""
    out = []
    end = time.monotonic() + seconds
    current, last = bytearray(), None
    while True:
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([session.fd], [], [], min(left, gap) if current else left)
        now = time.monotonic()
        if not ready:
            if current and now - last >= gap:
                out.append(bytes(current))
                current = bytearray()
            continue
        try:
            chunk = os.read(session.fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        current += chunk
        last = now
    if current:
        out.append(bytes(current))
    return out


# The colour modes a terminal of TERM may get: the PC's colours as 24-bit colour and as the
# 256 colours' entries, the terminal's theme, monochrome.
COLOUR_MODES = [("direct colour", {"COLORTERM": "truecolor"}, []),
                ("256 colours", {}, []),
                ("theme colours", {}, ["--colours=terminal"]),
                ("monochrome", {"NO_COLOR": "1"}, [])]


def colour_modes(args, workdir, report):
    """The first full screen, the sheet and its closing in each colour mode, each against
    its own visible bound."""
    for name, extra, argv in COLOUR_MODES:
        env = environment(args.term)
        env.pop("COLORTERM", None)
        env.pop("VANTOR_COLOURS", None)
        env.update(extra)
        s = Session([args.vantor] + argv, workdir, env)
        tracker = Tracker(s)
        first = tracker.update(None, lambda: s.read(FRAME_GAP, 10.0, first_byte_limit=10.0))
        sizes = [len(first[0])]
        total, bounds = len(first[0]), 0
        for k in (KEYS["F10"], b"v", KEYS["PgDn"], KEYS["Esc"]):
            data, _, visible, _, _ = tracker.update(
                k, lambda: s.read(SETTLE, 5.0, first_byte_limit=SETTLE), animated=k == KEYS["F10"])
            sizes.append(len(data))
            total += len(data)
            bounds += visible
        s.send(KEYS["Alt-X"])
        s.finish()
        report.rows.append((
            "colours: " + name,
            "first %d B; title off, sheet, PgDn, off %s B = %.2f x visible" % (
                sizes[0], " + ".join(str(n) for n in sizes[1:]),
                (total - sizes[0]) / max(bounds, 1)),
            "", "", ""))


def latency(args, workdir, env, runs):
    """Median time from a key to the last byte of its answer: the bar move in the class
    list against a program that answers with one fixed 76-byte write, alternately."""
    vantor = Session([args.vantor], workdir, env)
    vantor.read(SETTLE, 10.0, first_byte_limit=10.0)
    for k in (KEYS["Esc"], b"v", b"c"):
        vantor.send(k)
        vantor.read(SETTLE, 5.0, first_byte_limit=SETTLE)
    fixed = Session([args.fixed_reply], workdir, env)
    fixed.read(SETTLE, 5.0, first_byte_limit=5.0)
    times = {"vantor": [], "fixed": []}
    for i in range(runs):
        for name, s, k in (("vantor", vantor, KEYS["Down"] if i % 2 == 0 else KEYS["Up"]),
                           ("fixed", fixed, b"x")):
            sent = time.monotonic()
            s.send(k)
            data = s.read(0.05, 2.0, first_byte_limit=2.0)
            if data:
                times[name].append(s.last_byte - sent)
    fixed.send(b"q")
    fixed.finish()
    for k in (KEYS["Esc"], KEYS["Esc"], KEYS["Alt-X"]):
        vantor.send(k)
        vantor.read(SETTLE, 2.0, first_byte_limit=SETTLE)
    vantor.finish()
    return statistics.median(times["vantor"]), statistics.median(times["fixed"])


def paste_cost(s, size):
    """CPU seconds vantor spends on an escape sequence of `size` bytes that never ends,
    pasted at once (and closed by its final byte, which drops it), until it is idle."""
    data = memoryview(b"\x1b[" + b"1" * size + b"A")
    cpu0 = s.cpu_seconds()
    while data:
        _, writable, _ = select.select([], [s.fd], [], 10.0)
        if not writable:
            break
        data = data[os.write(s.fd, data[:65536]):]
    s.read(SETTLE, 30.0, first_byte_limit=SETTLE)
    while True:  # until the program has stopped working on what is still buffered
        before = s.cpu_seconds()
        time.sleep(0.1)
        if s.cpu_seconds() == before:
            return before - cpu0


def full_roster(args, directory):
    """ROSTER.CHR of 100 characters in `directory`, made from the sample's first."""
    subprocess.run([args.samples, directory], check=True)
    roster = os.path.join(directory, "ROSTER.CHR")
    document = json.loads(subprocess.run([args.vantor, "--export", roster], check=True,
                                         capture_output=True).stdout)
    first = document["characters"][0]
    document["characters"] = [dict(first, slot=i, name="Hero%d" % i, level=1 + i % 99)
                              for i in range(1, 101)]
    source = os.path.join(directory, "all.json")
    with open(source, "w") as f:
        json.dump(document, f)
    subprocess.run([args.vantor, "--import", source, "--replace", roster], check=True,
                   capture_output=True)
    os.remove(source)


def screens_file(history, path):
    """The screens of `history` as curses-screens reads them."""
    bits = {"bold": 1, "dim": 2, "underline": 4, "blink": 8, "reverse": 16}
    def colour(c):
        return -1 if c is None or isinstance(c, tuple) else c
    with open(path, "w") as f:
        for snap in history:
            f.write("screen %d %d %d\n" % (1 if snap["visible"] else 0, snap["row"] or 0,
                                           snap["col"] or 0))
            for row in snap["cells"]:
                for ch, (fg, bg, attrs) in row:
                    code = ord(ch[4:]) if ch.startswith("acs:") else ord(ch)
                    f.write("%d %d %d %d\n" % (code, colour(fg), colour(bg),
                                                sum(bits[a] for a in attrs)))


def curses_yardstick(args, env, workdir, history, report, session):
    """Draws the screens of `history` again with curses (curses-screens), one a key,
    and puts each step's bytes and writes beside vantor's. The bytes also go through
    the terminal model: each screen must look as vantor's did."""
    path = os.path.join(workdir, "screens-%d.txt" % session)
    screens_file(history, path)
    s = Session([args.curses, path], workdir, env)
    model = Screen()
    equal = 0
    for step, snap in enumerate(history):
        w0 = writes_so_far(s.pid)
        if step == 0:
            data = s.read(FRAME_GAP, 10.0, first_byte_limit=10.0)
        else:
            s.send(b"n")
            data = s.read(0.05, 5.0, first_byte_limit=SETTLE)
        w1 = writes_so_far(s.pid)
        model.feed(data)
        shown = model.snapshot()
        same = all(seen_cell(a) == seen_cell(b) for ra, rb in zip(shown["cells"], snap["cells"])
                   for a, b in zip(ra, rb))
        equal += same
        report.curses[(session, step)] = (len(data), None if w0 is None else w1 - w0)
    s.send(b"n")
    s.finish()
    report.rows.append(("curses' screens (session %d)" % (session + 1),
                        "%d of %d look as vantor's in the terminal model" % (equal, len(history)),
                        "", "all", "ok" if equal == len(history) else "MISS"))


def list_session(args, env, report):
    """The character list of a full roster: opened, its bar moved, scrolled a line up and
    down, paged; then a burst of 99 PgDn on the sheet, sent in one write."""
    directory = tempfile.mkdtemp(prefix="vantor-bench-list-")
    try:
        full_roster(args, directory)
        s = Session([args.vantor], directory, env)
        tracker = Tracker(s)
        tracker.update(None, lambda: s.read(FRAME_GAP, 10.0, first_byte_limit=10.0))

        def key(k, animated=False):
            return tracker.update(KEYS.get(k, k.encode() if isinstance(k, str) else k),
                                  lambda: s.read(SETTLE, 5.0, first_byte_limit=SETTLE),
                                  animated)

        key("F10", animated=True)
        report.update_row("open character list (F3)", key("F3"), session=1)
        moves = [key("Down") for _ in range(15)]
        report.update_row("bar move in the character list", max(moves, key=lambda m: len(m[0])),
                          session=1)
        ups = [key("Down") for _ in range(4)]
        report.update_row("list scrolls a line up (Down)", max(ups, key=lambda m: len(m[0])),
                          session=1)
        report.update_row("page the character list (PgDn)", key("PgDn"), session=1)
        for _ in range(15):
            key("Up")
        downs = [key("Up") for _ in range(4)]
        report.update_row("list scrolls a line down (Up)", max(downs, key=lambda m: len(m[0])),
                          session=1)
        report.update_row("close character list (Esc)", key("Esc"), session=1)
        key("v")
        # 99 PgDn in one write, as a held key over a slow link delivers them.
        before = tracker.screen.snapshot()
        w0 = writes_so_far(s.pid)
        sent = time.monotonic()
        s.send(KEYS["PgDn"] * 99)
        data = s.read(SETTLE, 10.0, first_byte_limit=2.0)
        last = s.last_byte - sent if data else float("nan")
        w1 = writes_so_far(s.pid)
        tracker.screen.feed(data)
        visible = least_update(before, tracker.screen.snapshot(), "visible", shape_bytes(data))
        writes = None if w0 is None else w1 - w0
        report.rows.append(("99 PgDn in one write",
                            "%s writes, %d B (least %d B), last byte after %.1f ms" % (
                                "?" if writes is None else writes, len(data), visible,
                                last * 1e3),
                            "%s" % writes, "<= 2 writes", "ok" if writes is not None and
                            writes <= 2 else "MISS"))
        report.burst = {"writes": writes, "bytes": len(data), "least": visible,
                        "ms": last * 1e3}
        history = tracker.history
        s.send(KEYS["Esc"])
        s.read(SETTLE, 2.0, first_byte_limit=SETTLE)
        s.send(KEYS["Alt-X"])
        s.finish()
        if args.curses:
            curses_yardstick(args, env, directory, history, report, 1)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def seen_cell(cell):
    ch, (fg, bg, attrs) = cell
    return (ch, fg if ch != " " or attrs & {"underline", "reverse"} else None, bg, attrs)


BEGIN, END = "<!-- make bench writes from here -->", "<!-- make bench writes up to here -->"


def write_doc(path, report, term):
    """The tables between the markers of `path`, as this run measured them: the document
    is written by the bench, so its figures are the last run's."""
    with open(path) as f:
        text = f.read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        print("%s has no bench markers: not written" % path, file=sys.stderr)
        return
    lines = ["", "Measured by `make bench` on a %d x %d pseudo-terminal, TERM=%s, C.UTF-8." % (
        WIDTH, HEIGHT, term), ""]
    lines += report.update_table()
    lines += ["", "| measure | figure | target | |", "|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s |" % (r[0], r[1], r[3], r[4]) for r in report.rows]
    lines.append("")
    with open(path, "w") as f:
        f.write(text[:start + len(BEGIN)] + "\n".join(lines) + "\n" + text[end:])


def run(args):
    env = environment(args.term)
    workdir = tempfile.mkdtemp(prefix="vantor-bench-")
    try:
        subprocess.run([args.samples, workdir], check=True)
        report = Report(args.dump)

        s = Session([args.vantor], workdir, env)
        tracker = Tracker(s)
        data, bound, visible, loose, writes = tracker.update(
            None, lambda: s.read(FRAME_GAP, 10.0, first_byte_limit=10.0))
        # What every session sends before it draws (alternate screen, modes, the clear)
        # counts in the bound as it is.
        clear = data.find(b"\x1b[2J")
        fixed = len(data[:clear + 4]) if clear >= 0 else 0
        model = Screen()
        model.feed(data[:fixed])
        start_state = model.snapshot()
        bound = fixed + least_update(start_state, tracker.screen.snapshot(), "strict")
        visible = fixed + least_update(start_state, tracker.screen.snapshot(), "visible")
        loose = fixed + least_update(start_state, tracker.screen.snapshot(), "loose")
        report.update_row("first full screen",
                          result((data, bound, visible, loose, writes), 0))

        def key(name_or_bytes, animated=False, quiet=SETTLE):
            k = KEYS.get(name_or_bytes, name_or_bytes if isinstance(name_or_bytes, bytes)
                         else name_or_bytes.encode())
            return tracker.update(k, lambda: s.read(quiet, 5.0, first_byte_limit=SETTLE),
                                  animated)

        def measured(name, name_or_bytes, limit=1.10, **how):
            result = key(name_or_bytes, **how)
            report.update_row(name, result, limit_ratio=limit)
            return result

        # F10, a key with no meaning on the main screen: a lone Esc would wait out the
        # Esc delay, long enough for another colour pass before the title closes.
        measured("close title (F10)", "F10", animated=True)
        measured("open sheet (V)", "v")
        measured("open class list (C)", "c")
        moves = [key("Down") for _ in range(3)]
        report.update_row("bar move in class list (Down)", max(moves, key=lambda m: len(m[0])))
        measured("close class list (Esc)", "Esc")
        measured("open value dialog (L)", "l")
        measured("close value dialog (Esc)", "Esc")
        pages = [key("PgDn") for _ in range(3)]
        report.update_row("page the sheet (PgDn)", max(pages, key=lambda m: len(m[0])))
        measured("close sheet (Esc)", "Esc")
        measured("open title (Shift-F10)", "S-F10", quiet=FRAME_GAP)

        cpu0, t0 = s.cpu_seconds(), time.monotonic()
        writes0 = writes_so_far(s.pid)
        passes = bursts(s, args.title_seconds)
        cpu1, t1 = s.cpu_seconds(), time.monotonic()
        writes1 = writes_so_far(s.pid)
        total = sum(len(p) for p in passes)
        rate = total / (t1 - t0)
        cpu = 100.0 * (cpu1 - cpu0) / (t1 - t0)
        bounds, visibles, looses = [], [], []
        for p in passes:
            before = tracker.screen.snapshot()
            tracker.screen.feed(p)
            after = tracker.screen.snapshot()
            bounds.append(least_update(before, after, "strict"))
            visibles.append(least_update(before, after, "visible"))
            looses.append(least_update(before, after, "loose"))
        tracker.note()
        if passes:
            writes = (writes1 - writes0) / len(passes) if writes0 is not None else None
            worst = max(range(len(passes)), key=lambda i: len(passes[i]) / max(visibles[i], 1))
            per_pass = total / len(passes)
            report.rows.append((
                "title screen, each colour pass",
                "%.0f B / %.0f B = %.2f x, visible %.0f B = %.2f x (%.0f B), worst %d / %d B" % (
                    per_pass, sum(bounds) / len(passes), total / max(sum(bounds), 1),
                    sum(visibles) / len(passes), total / max(sum(visibles), 1),
                    sum(looses) / len(passes), len(passes[worst]), visibles[worst]),
                "%.2f" % writes if writes is not None else "?", "<= 1.10 x visible",
                "ok" if total <= 1.1 * sum(visibles) and writes in (1, None) else "MISS"))
        report.row("title screen output", "%.0f B/s, %d passes in %.1f s" %
                   (rate, len(passes), t1 - t0), "<= 5 KB/s", rate <= 5000)
        report.row("title screen CPU", "%.2f %%" % cpu, "<= 2 % of a core", cpu <= 2.0)
        if args.dump:
            with open(os.path.join(args.dump, "title_animation.bin"), "wb") as f:
                f.write(b"".join(passes))
        key("Esc")

        # Decoding keys must cost the same per byte however long a sequence grows.
        small, large = paste_cost(s, 300 * 1024), paste_cost(s, 3 * 1024 * 1024)
        report.row("paste a 0.3 MB endless sequence", "%.1f ms CPU" % (small * 1e3))
        report.row("paste a 3 MB endless sequence", "%.1f ms CPU = %.1f x" %
                   (large * 1e3, large / max(small, 1e-6)), "<= 15 x (linear: 10 x)",
                   large <= 15 * max(small, 1e-3))
        key("Alt-X")
        s.send(b"n")  # the value dialog's L marks the roster changed: quit without saving
        status = s.finish()
        if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
            print("vantor did not end cleanly (status %r)" % status, file=sys.stderr)

        if args.curses:
            curses_yardstick(args, env, workdir, tracker.history, report, 0)
        list_session(args, env, report)

        colour_modes(args, workdir, report)

        start = measure_start(args, workdir, env, args.runs)
        (vt, vm), (mt, mm) = start["vantor"], start["minimal"]
        report.row("start-up to first frame", "%.2f ms vs %.2f ms = %.2f x" %
                   (vt * 1e3, mt * 1e3, vt / mt), "< 1 x", vt / mt < 1.0)
        report.row("peak memory (VmHWM)", "%d KB vs %d KB = %.2f x" % (vm, mm, vm / mm),
                   "< 1 x", vm / mm < 1.0)
        if args.fixed_reply:
            lv, lf = latency(args, workdir, env, args.latency_runs)
            report.row("key to finished update (bar move)", "%.3f ms vs %.3f ms = %.2f x" %
                       (lv * 1e3, lf * 1e3, lv / lf), "<= 1.2 x", lv / lf <= 1.2)
        print("vantor on a %d x %d pseudo-terminal, TERM=%s, %s" %
              (WIDTH, HEIGHT, args.term, env["LC_ALL"]))
        if args.term != "xterm-256color":
            print("(the least-bytes bound counts xterm-256color's sequences)")
        report.print()
        if args.doc:
            write_doc(args.doc, report, args.term)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--vantor", required=True)
    p.add_argument("--samples", required=True)
    p.add_argument("--minimal", required=True)
    p.add_argument("--fixed-reply", help="the 76-byte answering program, for the latency")
    p.add_argument("--curses", help="curses-screens, the curses yardstick for the updates")
    p.add_argument("--doc", help="write the tables into this Markdown file, between its "
                   "bench markers")
    p.add_argument("--latency-runs", type=int, default=101, help="key presses, median taken")
    p.add_argument("--term", default="xterm-256color")
    p.add_argument("--runs", type=int, default=21, help="start-up runs, median taken")
    p.add_argument("--title-seconds", type=float, default=4.0)
    p.add_argument("--dump", help="write each interaction's bytes into this directory")
    args = p.parse_args()
    for name in ("vantor", "samples", "minimal", "fixed_reply", "curses", "doc"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    run(args)


if __name__ == "__main__":
    main()
