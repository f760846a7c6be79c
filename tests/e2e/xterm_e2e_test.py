"""The colours as a real terminal emulator shows them: Debian's xterm (and kitty, on Mesa's
software OpenGL) under Xvfb, 80 x 25 cells of a fixed font without antialiasing, keys
through the X server (xdotool), and screenshots (ImageMagick's import) whose pixels are
checked cell by cell: the PC's own colours as 24-bit colour, the nearest of the 256 colours
without it, xterm's own theme with --colours=terminal; and the cursor's shape after
quitting as it was before. Then how legible the texts that mean something are (headings,
the Verify title, hot keys, the hurt value), as contrast ratios measured on the pixels, in
eight colours (xterm brightens bold, kitty does not), in 256 colours and with
--colours=contrast, each in the emulator's own default theme."""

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
from xvfb_display import start_xvfb  # noqa: E402

TOOLS = ["Xvfb", "xterm", "kitty", "xdotool", "import"]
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


# kitty's fonts through fontconfig: the same font, without antialiasing, so that a glyph's
# pixels are its colour.
FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
"""


def luminance(rgb):
    def linear(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Screen:
    """Xvfb with one terminal emulator of 80 x 25 (xterm, or kitty) running `command` in
    `directory`; xterm in the test's own theme unless `themed` is false."""

    def __init__(self, command, directory, env, emulator="xterm", themed=True):
        self.xvfb, display = start_xvfb()
        self.env = dict(os.environ, DISPLAY=display)
        # What each emulator sets of its own (kitty: COLORTERM) goes where the test says.
        exports = "".join(("unset %s; " % k) if v is None else ("export %s=%s; " % (k, v))
                          for k, v in env.items())
        shell = ["sh", "-c", "cd %s && %s%s" % (directory, exports, command)]
        if emulator == "kitty":
            self.fonts = tempfile.TemporaryDirectory()
            with open(os.path.join(self.fonts.name, "fonts.conf"), "w") as f:
                f.write(FONTS_CONF)
            # No GPU here: Mesa's software OpenGL.
            self.env.update(LIBGL_ALWAYS_SOFTWARE="1", FONTCONFIG_FILE=os.path.join(
                self.fonts.name, "fonts.conf"), KITTY_DISABLE_WAYLAND="1")
            options = ["font_family DejaVu Sans Mono", "font_size 11", "remember_window_size no",
                       "initial_window_width 80c", "initial_window_height 25c",
                       "window_padding_width 0", "placement_strategy top-left",
                       "cursor_blink_interval 0", "cursor #000000", "foreground #000000",
                       "background #ffffff", "update_check_interval 0", "enable_audio_bell no",
                       "linux_display_server x11"]
            argv = ["kitty", "--config", "NONE"]
            for option in options:
                argv += ["-o", option.replace(" ", "=", 1)]
            argv += shell
            self.window_class = "kitty"
        else:
            self.fonts = None
            resources = ["-xrm", "XTerm*alwaysHighlight: true", "-xrm", "XTerm*cursorBlink: false"]
            if themed:
                for n, colour in enumerate(THEME):
                    resources += ["-xrm", "XTerm*color%d: %s" % (n, colour)]
            argv = (["xterm", "-geometry", "80x25+0+0", "-b", "0", "+sb", "-fa", FONT, "-fs", "11",
                     "-tn", "xterm-256color", "-fg", "black", "-bg", "white"] + resources +
                    ["-e"] + shell)
            self.window_class = "xterm"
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
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class",
                                        self.window_class],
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
            raise RuntimeError("no %s window in %d tries and 90 s (the last one's exit %s,"
                               " Xvfb's %s; None: still running); it said: %s"
                               % ((self.window_class, attempt + 1) + state + (said or "nothing",)))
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
                p.wait()
        self.errors.close()
        if self.fonts:
            self.fonts.cleanup()

    def glyph(self, pixels, column, row, width=1):
        """A text's background (the most frequent colour of its `width` cells) and
        foreground: of the other colours seen on at least three pixels, the one that stands
        out most (where the emulator smooths the glyphs' edges, their stems' colour)."""
        counts = {}
        for y in range((row - 1) * self.cell_h, row * self.cell_h):
            for x in range((column - 1) * self.cell_w, (column - 1 + width) * self.cell_w):
                counts[pixels[y][x]] = counts.get(pixels[y][x], 0) + 1
        ranked = sorted(counts, key=lambda c: -counts[c])
        background = ranked[0]
        others = [c for c in ranked[1:] if counts[c] >= 3]
        if not others:
            return background, background
        return background, max(others, key=lambda c: contrast(c, background))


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


# The texts that mean something, where they are sampled: (what, screen, column, row, the PC
# colours). The sheet is the second character's (wounded); help is the HELP box over it;
# verify is the box that asks whether to save before quitting.
# kitty smooths the edges whatever fontconfig says: the hurt value is both its digits,
# whose stems are thin, and the title the whole word.
MEANING = [("hot key N", "sheet", 4, 3, 1, RED, GREY),
           ("hurt max HP", "sheet", 12, 8, 2, BROWN, GREY),
           ("heading 'Main screen'", "help", 3, 2, 4, WHITE, GREY),
           ("help's hot key V", "help", 4, 3, 1, RED, GREY),
           ("'Verify' title", "verify", 22, 5, 6, WHITE, GREY)]
HEADINGS = ("heading 'Main screen'", "'Verify' title")


class Legibility(unittest.TestCase):
    """The contrast each text keeps, measured on the emulator's pixels in its own default
    colours: in eight colours white on grey at least 2.3:1 where bold brightens (xterm)
    and where it does not (kitty), hot keys and the hurt value too; in 256 colours the PC's own, within a
    twentieth of what the nearest of the 256 have; with --colours=contrast every text at least 4.5:1. The user's cursor (a
    steady bar, set as a shell would) is the same after quitting."""

    def measure(self, emulator, kind, env, args=()):
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory, True)
        env = dict({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "XTERM_VERSION": None}, **env)
        command = ("printf '\\033[6 qBEFORE_'; while [ ! -e go ]; do sleep 0.05; done; %s %s; "
                   "printf '\\nAFTER__'; touch ended; exec sleep 600"
                   % (os.path.abspath(BINARY), " ".join(args)))
        screen = Screen(command, directory, env, emulator=emulator, themed=False)
        self.addCleanup(screen.close)
        black = (0, 0, 0)

        def wait_for(predicate, what, timeout=30):
            deadline = time.monotonic() + timeout
            while True:
                pixels = screen.shot()
                if predicate(pixels):
                    return pixels
                if time.monotonic() > deadline:
                    screen.shot(keep="%s-%s-never-%s" % (emulator, kind, what.replace(" ", "-")))
                    self.fail("%s %s: %s never seen; cell (3, 20) shows %s"
                              % (emulator, kind, what, screen.cell(pixels, 3, 20)[:3]))
                time.sleep(0.3)

        def light_text(column, row):
            def seen(pixels):
                back, fore = screen.glyph(pixels, column, row)
                return luminance(back) > 0.3 and fore != back
            return seen

        # The shell's bar, once the emulator has drawn it: on a loaded machine a first shot
        # may come before the cursor is drawn at all (kitty's cell then all background).
        def a_bar(pixels):
            mask = screen.cursor_mask(pixels, 8, 1, black)
            return 0 < len(mask) < screen.cell_w * screen.cell_h
        before = wait_for(a_bar, "the shell's bar cursor")
        before_mask = screen.cursor_mask(before, 8, 1, black)
        open(os.path.join(directory, "go"), "w").close()
        wait_for(lambda p: (lambda c: c[2] > c[0] + 60)(screen.cell(p, 3, 20)[0]), "the main screen")
        samples = {}
        screen.keys("Escape", "v", "Page_Down")

        def wounded(pixels):
            back, fore = screen.glyph(pixels, 12, 8)
            return luminance(back) > 0.3 and max(fore) - min(fore) > 60  # a colour
        samples["sheet"] = wait_for(wounded, "the second sheet")
        screen.keys("F1")
        samples["help"] = wait_for(light_text(3, 2), "the help box")
        screen.shot(keep="%s-%s-help" % (emulator, kind))
        screen.keys("Escape", "h", "1", "2", "3", "Return", "Escape", "alt+x")
        samples["verify"] = wait_for(light_text(22, 5), "the Verify box")
        screen.shot(keep="%s-%s-verify" % (emulator, kind))
        screen.keys("n")
        deadline = time.monotonic() + 30
        while not os.path.exists(os.path.join(directory, "ended")) and \
                time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertTrue(os.path.exists(os.path.join(directory, "ended")), "the editor did not end")

        ratios, wrong = [], []
        for what, where, column, row, width, fg, bg in MEANING:
            back, fore = screen.glyph(samples[where], column, row, width)
            ratio = contrast(fore, back)
            ratios.append("%s %.2f:1 (%s on %s)" % (what, ratio, "#%02x%02x%02x" % fore,
                                                    "#%02x%02x%02x" % back))
            if kind == "eight":
                least = 2.3
            elif kind == "256":
                # The nearest entries of the 256, as sent: white on grey keeps 2.3:1 there.
                least = 2.3 if what in HEADINGS else \
                    0.95 * contrast(fixed_rgb(PC_CUBE[fg]), fixed_rgb(PC_CUBE[bg]))
            else:
                least = 4.5
            if least is not None and ratio < least:
                wrong.append("%s: %.2f:1, not at least %.2f:1" % (what, ratio, least))
        print("\n%s, %s: %s" % (emulator, kind, "; ".join(ratios)), file=sys.stderr)
        self.assertEqual(wrong, [])
        # The bar the shell had set, given back (DECSCUSR 0 would make it the block).
        wait_for(lambda p: screen.cursor_mask(p, 8, 2, black), "the shell's cursor after")
        for _ in range(4):
            self.assertEqual(screen.cursor_mask(screen.shot(), 8, 2, black), before_mask)
            time.sleep(0.15)

    def test_eight_colours_in_xterm_which_brightens_bold(self):
        self.measure("xterm", "eight", {"TERM": "xterm", "COLORTERM": None})

    def test_eight_colours_in_kitty_which_does_not(self):
        self.measure("kitty", "eight", {"TERM": "xterm", "COLORTERM": None})

    def test_256_colours_in_kitty(self):
        self.measure("kitty", "256", {"TERM": "xterm-256color", "COLORTERM": None})

    def test_contrast_in_xterm_in_256_colours(self):
        self.measure("xterm", "contrast", {"COLORTERM": None}, ["--colours=contrast"])

    def test_contrast_in_kitty_in_direct_colour(self):
        self.measure("kitty", "contrast", {}, ["--colours=contrast"])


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
