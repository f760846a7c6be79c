"""The colours as a real terminal emulator shows them: Debian's xterm under Xvfb, 80 x 25
cells of a fixed font without antialiasing, keys through the X server (xdotool), and
screenshots (ImageMagick's import) whose pixels are checked cell by cell: the PC's own
colours as 24-bit colour, the nearest of the 256 colours without it, xterm's own theme
with --colours=terminal; and the cursor's shape after quitting as it was before."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import BINARY, MAKE_SAMPLES  # noqa: E402
from tmux_driver import PC_CUBE, PC_RGB, make_sample_directory  # noqa: E402

TOOLS = ["Xvfb", "xterm", "xdotool", "import"]
FONT = "DejaVu Sans Mono:antialias=false:hinting=false"

# xterm's theme, set here so that --colours=terminal must show it: none of these is a
# PC colour or one of the 256 colours' fixed entries.
THEME = ["#101010", "#C01010", "#10C010", "#C0C010", "#1010C0", "#C010C0", "#10C0C0", "#D0D0D0",
         "#606060", "#F06060", "#60F060", "#F0F060", "#6060F0", "#F060F0", "#60F0F0", "#F8F8F8"]
# PC colour to ANSI order, as the theme is numbered.
ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]

BLACK, BLUE, RED, BROWN, GREY, DARK_GREY, WHITE = 0, 1, 4, 6, 7, 8, 15


def fixed_rgb(index):
    """Entries 16-255 of xterm's 256 colours."""
    if index >= 232:
        v = 8 + 10 * (index - 232)
        return (v, v, v)
    i = index - 16
    level = [0, 95, 135, 175, 215, 255]
    return (level[i // 36], level[i // 6 % 6], level[i % 6])


def hex_rgb(text):
    return tuple(int(text[k:k + 2], 16) for k in (1, 3, 5))


# What each way of running shows for a PC colour.
SHOWN = {
    "direct": lambda pc: PC_RGB[pc],
    "256": lambda pc: fixed_rgb(PC_CUBE[pc]),
    "theme": lambda pc: hex_rgb(THEME[ANSI[pc]]),
}

# Cells (column, row, 1-based) and the PC colours they must show: on the sheet of the
# second character (wounded: its max HP in brown), then in the help box.
SHEET_CELLS = [("blue work area", 40, 20, None, BLUE), ("grey box", 20, 12, None, GREY),
               ("red hot key N", 4, 3, RED, GREY), ("brown max HP", 12, 8, BROWN, GREY),
               ("the main screen's frame", 1, 10, GREY, BLUE)]
HELP_CELLS = [("white heading on grey", 3, 2, WHITE, GREY), ("help box text", 4, 3, RED, GREY),
              ("shadow", 79, 3, None, BLACK)]


class Screen:
    """Xvfb with one xterm of 80 x 25 running `command` in `directory`."""

    def __init__(self, command, directory, env):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        self.env = dict(os.environ, DISPLAY=":" + number)
        resources = ["-xrm", "XTerm*alwaysHighlight: true", "-xrm", "XTerm*cursorBlink: false"]
        for n, colour in enumerate(THEME):
            resources += ["-xrm", "XTerm*color%d: %s" % (n, colour)]
        exports = "".join("export %s=%s; " % kv for kv in env.items())
        argv = (["xterm", "-geometry", "80x25+0+0", "-b", "0", "+sb", "-fa", FONT, "-fs", "11",
                 "-tn", "xterm-256color", "-fg", "black", "-bg", "white"] + resources +
                ["-e", "sh", "-c", "cd %s && %s%s" % (directory, exports, command)])
        # xterm's own complaints, shown should its window never come.
        self.errors = tempfile.TemporaryFile()
        self.window = None
        # The first xterm on a new machine waits for fontconfig to build its cache, with
        # the other tests sharing two cores: seen at over 20 s. An xterm that could not
        # reach the display ends at once ("Can't open display", seen on a busy machine
        # now and then): it is started again, twice at the most, before the test fails.
        deadline = time.monotonic() + 90
        for attempt in range(3):
            self.xterm = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                          stderr=self.errors)
            while self.window is None and time.monotonic() < deadline and \
                    self.xterm.poll() is None:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xterm"],
                                       env=self.env, capture_output=True, text=True).stdout.split()
                self.window = found[0] if found else None
                time.sleep(0.1)
            if self.window is not None or self.xterm.poll() is None:
                break
            time.sleep(0.5)
        if self.window is None:
            # Their state before close() ends them: after it, both have exited.
            state = (self.xterm.poll(), self.xvfb.poll())
            self.errors.seek(0)
            said = self.errors.read().decode(errors="replace").strip()[-2000:]
            self.close()
            raise RuntimeError("no xterm window in %d tries and 90 s (the last xterm's exit %s,"
                               " Xvfb's %s; None: still running); xterm said: %s"
                               % ((attempt + 1,) + state + (said or "nothing",)))
        geometry = subprocess.run(["xdotool", "getwindowgeometry", self.window], env=self.env,
                                  capture_output=True, text=True).stdout
        width, height = geometry.split("Geometry: ")[1].split()[0].split("x")
        self.width, self.height = int(width), int(height)
        self.cell_w, self.cell_h = self.width // 80, self.height // 25
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env)

    def keys(self, *names, pause=0.3):
        for name in names:
            subprocess.run(["xdotool", "key", name], env=self.env, check=True)
            time.sleep(pause)

    def shot(self, keep=None):
        """The window's pixels as rows of (r, g, b); saved as `keep` where the test is
        asked to keep its screenshots ($VANTOR_SCREENSHOTS, a directory)."""
        data = subprocess.run(["import", "-window", self.window, "-depth", "8", "rgb:-"],
                              env=self.env, capture_output=True, check=True).stdout
        if keep and os.environ.get("VANTOR_SCREENSHOTS"):
            subprocess.run(["import", "-window", self.window,
                            os.path.join(os.environ["VANTOR_SCREENSHOTS"], keep + ".png")],
                           env=self.env, check=True)
        w = self.width
        return [[tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
                for y in range(self.height)]

    def cell(self, pixels, column, row):
        """The colours of one cell's pixels, most frequent first."""
        counts = {}
        for y in range((row - 1) * self.cell_h, row * self.cell_h):
            for x in range((column - 1) * self.cell_w, column * self.cell_w):
                counts[pixels[y][x]] = counts.get(pixels[y][x], 0) + 1
        return sorted(counts, key=lambda c: -counts[c])

    def cursor_mask(self, pixels, column, row, colour):
        return [(x, y) for y in range(self.cell_h) for x in range(self.cell_w)
                if pixels[(row - 1) * self.cell_h + y][(column - 1) * self.cell_w + x] == colour]

    def close(self):
        for p in (self.xterm, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        self.errors.close()


class XtermColours(unittest.TestCase):
    def run_editor(self, shown, env, args=()):
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory, True)
        env = dict({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}, **env)
        # The shell's cursor before (after "BEFORE_", column 8 of row 1), the editor once
        # the test says go, the cursor after (after "AFTER__", column 8 of row 2).
        command = ("printf BEFORE_; while [ ! -e go ]; do sleep 0.05; done; %s %s; "
                   "printf '\\nAFTER__'; touch ended; exec sleep 600"
                   % (os.path.abspath(BINARY), " ".join(args)))
        screen = Screen(command, directory, env)
        self.addCleanup(screen.close)
        colour = SHOWN[shown]
        black = (0, 0, 0)

        def wait_for(predicate, what):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                pixels = screen.shot()
                if predicate(pixels):
                    return pixels
                time.sleep(0.2)
            self.fail("%s: never seen; cell (3, 20) shows %s" % (what, screen.cell(pixels, 3, 20)[:3]))

        before = wait_for(lambda p: screen.cursor_mask(p, 8, 1, black), "the shell's cursor")
        before_mask = screen.cursor_mask(before, 8, 1, black)
        open(os.path.join(directory, "go"), "w").close()
        # The main screen's blue, under the title screen.
        wait_for(lambda p: screen.cell(p, 3, 20)[0] == colour(BLUE), "the main screen")
        screen.keys("Escape", "v", "Page_Down")
        wait_for(lambda p: colour(BROWN) in screen.cell(p, 12, 8), "the second sheet")
        pixels = screen.shot(keep="%s-sheet" % shown)
        self.check_cells(screen, pixels, SHEET_CELLS, colour)
        screen.keys("F1")
        pixels = wait_for(lambda p: screen.cell(p, 3, 2)[0] == colour(GREY), "the help box")
        pixels = screen.shot(keep="%s-help" % shown)
        self.check_cells(screen, pixels, HELP_CELLS, colour)
        screen.keys("Escape", "Escape", "Escape", "alt+x")
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(directory, "ended")) and \
                time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(os.path.exists(os.path.join(directory, "ended")), "the editor did not end")
        wait_for(lambda p: screen.cursor_mask(p, 8, 2, black), "the shell's cursor after")
        screen.shot(keep="%s-after" % shown)
        # The same shape, every pixel of the steady block as before: a blinking one (what
        # xterm makes of DECSCUSR 0) is gone from some of the shots.
        self.assertEqual(len(before_mask), screen.cell_w * screen.cell_h, "not a block before")
        for _ in range(8):
            self.assertEqual(screen.cursor_mask(screen.shot(), 8, 2, black), before_mask)
            time.sleep(0.15)

    def check_cells(self, screen, pixels, cells, colour):
        wrong = []
        for what, column, row, fg, bg in cells:
            colours = screen.cell(pixels, column, row)
            want = [colour(bg)] + ([colour(fg)] if fg is not None else [])
            # The background fills most of a cell; the glyph is in the foreground alone.
            if colours[0] != want[0] or sorted(colours) != sorted(want):
                wrong.append("%s (%d, %d): %s, not %s" % (what, column, row, colours[:4], want))
        self.assertEqual(wrong, [])

    def test_pc_colours_exact_with_direct_colour(self):
        self.run_editor("direct", {"COLORTERM": "truecolor"})

    def test_pc_colours_as_the_nearest_of_256(self):
        self.run_editor("256", {})

    def test_the_terminals_own_colours_when_asked(self):
        self.run_editor("theme", {"COLORTERM": "truecolor"}, ["--colours=terminal"])


def main():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        # Where the test group is installed (scripts/install-deps.sh test) nothing is
        # missing: in CI a missing tool is a failure, not a skip.
        print("missing %s (scripts/install-deps.sh test installs them)" % ", ".join(missing))
        sys.exit(1 if os.environ.get("CI") else 77)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    unittest.main()


if __name__ == "__main__":
    main()
