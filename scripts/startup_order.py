#!/usr/bin/env python3
"""Writes the list of functions the editor runs up to and at its first frame, and for a key
press (src/startup-order.txt).

The link (src/CMakeLists.txt) puts these functions side by side at the front of the code,
so the first frame pages in a few dense pages of code instead of a few functions on each
of many pages: the kernel maps the pages around each one touched, and the rest of those
pages are the JSON commands' code and the C++ library's, which the editor does not run.

Runs the built editor under valgrind's callgrind on a pseudo-terminal of 80 x 25, in a
scratch directory filled by make-samples, and takes every function of the program itself
that ran up to its third write: the first frame, then two of the title screen's colour
passes, so the waits for a key between them as well. Then, after them, those a key press
runs from its bytes to its update: the title closed, the sheet and its class list opened,
and the bar moved down and up, of which only the moves count. Those are what a key costs
once the program has been waiting: placed together, a few lines of code come back into
the caches rather than a few functions from each of many pages. Needs valgrind. A list that has fallen behind the code
costs memory only, never behaviour: a name the program no longer has is passed over, and
a function missing from it lies where the linker would have put it anyway.

  scripts/startup_order.py build/vantor build/make-samples src/startup-order.txt
"""
import glob
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import fcntl
import termios


PASSES = 3


def run_to_first_frame(vantor, workdir, profile):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe("valgrind", ["valgrind", "-q", "--tool=callgrind", "--demangle=no",
                                "--dump-before=write", "--callgrind-out-file=" + profile,
                                vantor], env)
    def dumped():
        return len(glob.glob(profile + ".*"))

    def read_until(done, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and not done():
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                try:
                    os.read(fd, 65536)
                except OSError:
                    return

    def settle():
        # Until no write has come for a second: the title's passes end with it.
        last, since = dumped(), time.monotonic()
        while time.monotonic() - since < 1.0:
            read_until(lambda: False, 0.2)
            if dumped() != last:
                last, since = dumped(), time.monotonic()

    moves = []
    try:
        read_until(lambda: glob.glob(profile + ".%d" % PASSES), 60)
        time.sleep(0.5)  # the dump is written as the write starts
        for key in (b"\x1b", b"v", b"c"):
            os.write(fd, key)
            settle()
        for key in (b"\x1b[B", b"\x1b[A"):
            before = dumped()
            os.write(fd, key)
            read_until(lambda: dumped() > before, 20)
            time.sleep(0.5)
            moves += [profile + ".%d" % n for n in range(before + 1, dumped() + 1)]
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
    dumps = [profile + ".%d" % n for n in range(1, PASSES + 1)]
    if not all(os.path.exists(d) for d in dumps):
        sys.exit("startup_order: no profile up to the first frame")
    if not moves:
        sys.exit("startup_order: no profile of a key press")
    return dumps + moves


def functions_run(profile, program, order):
    """Adds the program's own functions (mangled) that have a cost in the profile."""
    objects, names = {}, {}
    current = None
    pattern = re.compile(r"^(c?)(ob|fn)=\((\d+)\)(?: (.*))?$")
    with open(profile) as f:
        for line in f:
            m = pattern.match(line.rstrip("\n"))
            if not m:
                continue
            called, kind, ident, name = m.groups()
            table = objects if kind == "ob" else names
            if name:
                table[ident] = name
            if called:
                continue
            if kind == "ob":
                current = objects[ident]
            elif current == program:
                fn = re.sub(r"'\d+$", "", names[ident])
                if not fn.startswith("0x") and fn not in order:
                    order.append(fn)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    vantor, samples, out = (os.path.abspath(a) for a in sys.argv[1:])
    workdir = tempfile.mkdtemp(prefix="vantor-order-")
    try:
        subprocess.run([samples, workdir], check=True, stdout=subprocess.DEVNULL)
        order = []
        for dump in run_to_first_frame(vantor, workdir, os.path.join(workdir, "callgrind.out")):
            functions_run(dump, os.path.realpath(vantor), order)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    if len(order) < 50:
        sys.exit("startup_order: only %d functions found; is this the editor?" % len(order))
    with open(out, "w") as f:
        f.write("# The functions the editor runs up to and at its first frame, then those a key press\n"
                "# runs, placed first in its code by the link. Written by scripts/startup_order.py;\n"
                "# see there.\n")
        f.write("\n".join(order) + "\n")
    print("startup_order: %d functions into %s" % (len(order), out))


if __name__ == "__main__":
    main()
