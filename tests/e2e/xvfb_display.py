"""Xvfb on a display of its own, for the tests that look at a real window."""

import os
import subprocess


def start_xvfb():
    """Xvfb of 1024 x 768 on a display no other run can have taken (-displayfd: the server
    picks a free number and says it): the process and its DISPLAY."""
    read, write = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                "1024x768x24", "-nolisten", "tcp"], pass_fds=[write],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    return process, ":" + number
