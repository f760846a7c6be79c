#!/usr/bin/env python3
"""Writes the list of functions the editor runs up to and at its first frame (src/startup-order.txt).

The link (src/CMakeLists.txt) puts these functions side by side at the front of the code,
so the first frame pages in a few dense pages of code instead of a few functions on each
of many pages: the kernel maps the pages around each one touched, and the rest of those
pages are the JSON commands' code and the C++ library's, which the editor does not run.

Runs the built editor under valgrind's callgrind on a pseudo-terminal of 80 x 25, in a
scratch directory filled by make-samples, and takes every function of the program itself
that ran up to its third write: the first frame, then two of the title screen's colour
passes, so the waits for a key between them as well. Needs valgrind. A list that has fallen behind the code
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
    end = time.monotonic() + 60
    try:
        while time.monotonic() < end and not glob.glob(profile + ".%d" % PASSES):
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                try:
                    os.read(fd, 65536)
                except OSError:
                    break
        time.sleep(0.5)  # the dump is written as the write starts
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(fd)
    dumps = [profile + ".%d" % n for n in range(1, PASSES + 1)]
    if not all(os.path.exists(d) for d in dumps):
        sys.exit("startup_order: no profile up to the first frame")
    return dumps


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
        f.write("# The functions the editor runs up to and at its first frame, placed first in its code\n"
                "# by the link. Written by scripts/startup_order.py; see there.\n")
        f.write("\n".join(order) + "\n")
    print("startup_order: %d functions into %s" % (len(order), out))


if __name__ == "__main__":
    main()
