#!/usr/bin/env python3
"""What vantor writes to its terminal, per interaction, and what it costs while it waits.

Runs build/vantor on a pseudo-terminal of its own (80 x 25), types a fixed sequence of
keys with a pause after each, and counts the bytes that come back between one key and
the next. Also measures the title screen's output per second and CPU use while it
animates, start-up time and peak memory against a minimal ncursesw program run the same
way, and the CPU that decoding a long pasted escape sequence costs at two sizes (it must
grow as the paste does, not faster). Standard library only. Reports; never fails on a missed target.

  run_bench.py --vantor build/vantor --samples build/make-samples \
               --minimal build/bench/minimal-curses [--term xterm-256color] [--dump DIR]
"""

import argparse
import fcntl
import os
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

WIDTH, HEIGHT = 80, 25

KEYS = {
    "Esc": b"\x1b",
    "Down": b"\x1b[B",
    "PgDn": b"\x1b[6~",
    "S-F10": b"\x1b[21;2~",
    "Alt-X": b"\x1bx",
}

# Cells each dialog covers, from its geometry: the value-change dialog of the sheet is a
# 37 x 9 box at (21, 9) with a shadow two columns wide and one row deep (columns 58-59 of
# rows 10-17, columns 23-59 of row 18), and it shows its own status line on row 25.
VALUE_DIALOG_CELLS = 37 * 9 + 2 * 8 + 37 + WIDTH

# The title screen's game title: 28 cells recoloured per pass.
TITLE_CELLS = 28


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

    def drain_for(self, seconds):
        """Every byte written during the next `seconds`."""
        out = bytearray()
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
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


class Report:
    def __init__(self, dump):
        self.rows = []
        self.dump = dump
        if dump:
            os.makedirs(dump, exist_ok=True)

    def bytes_row(self, name, data, target=None, limit=None):
        self.rows.append((name, "%d B" % len(data), target or "",
                          verdict(len(data), limit)))
        if self.dump:
            path = os.path.join(self.dump, name.replace(" ", "_").replace("/", "-") + ".bin")
            with open(path, "wb") as f:
                f.write(data)

    def row(self, name, figure, target="", ok=None):
        self.rows.append((name, figure, target, "" if ok is None else ("ok" if ok else "MISS")))

    def print(self, out=sys.stdout):
        widths = [max(len(r[i]) for r in self.rows + [HEADER]) for i in range(4)]
        for i, r in enumerate([HEADER] + self.rows):
            print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip(), file=out)
            if i == 0:
                print("  ".join("-" * w for w in widths), file=out)


HEADER = ("interaction", "figure", "target", "")


def verdict(value, limit):
    if limit is None:
        return ""
    return "ok" if value <= limit else "MISS"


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


def run(args):
    env = environment(args.term)
    workdir = tempfile.mkdtemp(prefix="vantor-bench-")
    try:
        subprocess.run([args.samples, workdir], check=True)
        report = Report(args.dump)

        s, data, _ = first_frame([args.vantor], workdir, env)
        report.bytes_row("first full screen", data)

        def key(name_or_bytes):
            s.send(KEYS.get(name_or_bytes, name_or_bytes if isinstance(name_or_bytes, bytes)
                            else name_or_bytes.encode()))
            return s.read(SETTLE, 5.0, first_byte_limit=SETTLE)

        report.bytes_row("close title (Esc)", key("Esc"))
        report.bytes_row("open sheet (V)", key("v"))
        report.bytes_row("open class list (C)", key("c"))
        moves = [key("Down") for _ in range(3)]
        worst = max(moves, key=len)
        report.bytes_row("bar move in class list (Down)", worst, "<= 100 B", 100)
        report.bytes_row("close class list (Esc)", key("Esc"))

        opened = key("l")
        closed = key("Esc")
        limit = int(1.2 * VALUE_DIALOG_CELLS)
        target = "<= %d B (1.2 x %d cells)" % (limit, VALUE_DIALOG_CELLS)
        report.bytes_row("open value dialog (L)", opened, target, limit)
        report.bytes_row("close value dialog (Esc)", closed, target, limit)
        report.bytes_row("value dialog open + close", opened + closed, target, limit)

        pages = [key("PgDn") for _ in range(3)]
        report.bytes_row("page the sheet (PgDn)", max(pages, key=len))
        report.bytes_row("close sheet (Esc)", key("Esc"))

        s.send(KEYS["S-F10"])
        opened = s.read(FRAME_GAP, 5.0, first_byte_limit=SETTLE)
        report.bytes_row("open title (Shift-F10)", opened)
        cpu0, t0 = s.cpu_seconds(), time.monotonic()
        animated = s.drain_for(args.title_seconds)
        cpu1, t1 = s.cpu_seconds(), time.monotonic()
        rate = len(animated) / (t1 - t0)
        cpu = 100.0 * (cpu1 - cpu0) / (t1 - t0)
        report.row("title screen output", "%.0f B/s" % rate, "<= 5 KB/s", rate <= 5000)
        report.row("title screen CPU", "%.2f %%" % cpu, "<= 2 % of a core", cpu <= 2.0)
        if args.dump:
            with open(os.path.join(args.dump, "title_animation.bin"), "wb") as f:
                f.write(animated)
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

        start = measure_start(args, workdir, env, args.runs)
        (vt, vm), (mt, mm) = start["vantor"], start["minimal"]
        report.row("start-up to first frame", "%.1f ms vs %.1f ms = %.2f x" %
                   (vt * 1e3, mt * 1e3, vt / mt), "<= 1.2 x", vt / mt <= 1.2)
        report.row("peak memory (VmHWM)", "%d KB vs %d KB = %.2f x" % (vm, mm, vm / mm),
                   "<= 1.2 x", vm / mm <= 1.2)
        print("vantor on a %d x %d pseudo-terminal, TERM=%s, %s" %
              (WIDTH, HEIGHT, args.term, env["LC_ALL"]))
        report.print()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--vantor", required=True)
    p.add_argument("--samples", required=True)
    p.add_argument("--minimal", required=True)
    p.add_argument("--term", default="xterm-256color")
    p.add_argument("--runs", type=int, default=21, help="start-up runs, median taken")
    p.add_argument("--title-seconds", type=float, default=4.0)
    p.add_argument("--dump", help="write each interaction's bytes into this directory")
    args = p.parse_args()
    for name in ("vantor", "samples", "minimal"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    run(args)


if __name__ == "__main__":
    main()
