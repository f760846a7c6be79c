"""The real binary on a pseudo-terminal of its own, 80 x 25, started as a shell starts it:
what the pty tests and the hang-up tests share. Their sessions add the environment, the
ending and the clean-up each needs."""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

from journey import BINARY


class PtyProgram:
    """vantor with `args` in `cwd`, with exactly `environment`, on `rows` rows."""

    def __init__(self, cwd, environment, args=(), rows=25):
        binary = os.path.abspath(BINARY)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(cwd)
                # As a shell starts it: Python ignores these two, and an ignored signal
                # stays ignored across exec.
                for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                    signal.signal(sig, signal.SIG_DFL)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
                os.execve(binary, [binary] + list(args), environment)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def read_until(self, needle, timeout=5.0, start=0):
        """Whether `needle` came, in the output from offset `start` on."""
        deadline = time.monotonic() + timeout
        while needle not in self.output[start:] and time.monotonic() < deadline:
            if not self._read(deadline - time.monotonic()):
                break
        return needle in self.output[start:]

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the program has gone and the pty with it
            return False
        self.output += data
        return bool(data)

    def send(self, data, pause=0.15):
        os.write(self.fd, data)
        time.sleep(pause)

    def kill(self):
        """Ends a program that has not been waited for."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
