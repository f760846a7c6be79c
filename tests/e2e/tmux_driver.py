"""Drives a program in a private, headless tmux server: start it in a scratch directory,
send keys with pauses, read the screen back as text and as cells with their colours, and
ask tmux about the terminal state (alternate screen, cursor). Standard library only; works
as root without a controlling terminal."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

# Colour numbers as tmux reports them (ANSI order) back to the PC order of attribute bytes.
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

# The PC's own colours as the editor sends them where the terminal can show them: exact
# (tmux reports ("rgb", r, g, b)), or as the nearest fixed entry of the 256 colours.
PC_RGB = [(0, 0, 0), (0, 0, 0xAA), (0, 0xAA, 0), (0, 0xAA, 0xAA), (0xAA, 0, 0), (0xAA, 0, 0xAA),
          (0xAA, 0x55, 0), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF),
          (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF), (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF),
          (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
PC_CUBE = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]


def pc_colour(colour):
    """The PC colour (0-15) a cell's colour as tmux reports it stands for; None for the
    terminal's default or a colour the editor never sends."""
    if colour is None:
        return None
    if isinstance(colour, tuple):
        rgb = colour[1:]
        return PC_RGB.index(rgb) if rgb in PC_RGB else None
    if colour >= 16:
        return PC_CUBE.index(colour) if colour in PC_CUBE else None
    return _ANSI_TO_PC[colour & 7] | (colour & 8)


# VT100 line-drawing characters, as tmux's capture-pane -e shows them between SO and SI,
# with the arrows and block that tmux draws for the letters beyond VT100's set.
_DEC_GRAPHICS = dict(zip("`afghjklmnopqrstuvwxyz{|}~+,-.0",
                         "\u25c6\u2592\u00b0\u00b1\u2592\u2518\u2510\u250c\u2514\u253c"
                         "\u23ba\u23bb\u2500\u23bc\u23bd\u251c\u2524\u2534\u252c\u2502"
                         "\u2264\u2265\u03c0\u2260\u00a3\u00b7\u2192\u2190\u2191\u2193\u2588"))


# A foreground no one can see: a blank's, where neither an underline nor reverse video
# draws in it.
UNSEEN = "unseen"


def seen(char, fg, bg, attrs):
    """What a person sees of a cell (its character, colours and the names of its
    attributes, "bold", "dim", "underline", "blink", "reverse"): all of it, but for a
    blank's foreground, which shows only under an underline or in reverse video. Every
    test that compares what a screen shows with what it should goes through this."""
    attrs = frozenset(attrs)
    if char == " " and not attrs & {"underline", "reverse"}:
        fg = UNSEEN
    return (char, fg, bg, attrs)


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "dim", "underline", "blink", "reverse")
    ATTRS = ("bold", "dim", "underline", "blink", "reverse")

    def __init__(self, char, state):
        self.char = char
        self.fg, self.bg = state["fg"], state["bg"]
        self.bold, self.dim = state["bold"], state["dim"]
        self.underline, self.blink = state["underline"], state["blink"]
        self.reverse = state["reverse"]

    def attrs(self):
        return frozenset(n for n in self.ATTRS if getattr(self, n))

    def seen(self):
        return seen(self.char, self.fg, self.bg, self.attrs())

    def pc_attr(self):
        """The PC attribute byte the cell shows: bright either as colours 8-15 or as bold
        on 8-colour terminals; None when a colour is the terminal's default."""
        fg, bg = pc_colour(self.fg), pc_colour(self.bg)
        if fg is None or bg is None or bg > 7:
            return None
        if self.bold:
            fg |= 8
        return (0x80 if self.blink else 0) | (bg << 4) | fg

    def looks_as(self, attr):
        """Whether the cell shows PC attribute byte `attr`, as pc_attr() reads it; where
        its foreground is not seen, by the background and blink alone."""
        if self.seen()[1] != UNSEEN:
            return self.pc_attr() == attr
        # The cell with attr's own foreground (in ANSI order, bright as 8-15) in place of
        # the one no one sees.
        state = {n: getattr(self, n) for n in self.ATTRS}
        state.update(fg=_ANSI_TO_PC[attr & 7] | (attr & 8), bg=self.bg, bold=False)
        return Cell(self.char, state).pc_attr() == attr

    def __repr__(self):
        flags = [n for n in ("bold", "dim", "underline", "blink", "reverse") if getattr(self, n)]
        return "Cell(%r fg=%s bg=%s %s)" % (self.char, self.fg, self.bg, " ".join(flags))


def _fresh_state():
    return {"fg": None, "bg": None, "bold": False, "dim": False, "underline": False,
            "blink": False, "reverse": False}


# What each SGR parameter sets, by number; 38 and 48 (colours given by number or as RGB)
# read further parameters and are handled in _apply_sgr.
_SGR = {0: _fresh_state(), 1: {"bold": True}, 2: {"dim": True}, 4: {"underline": True},
        5: {"blink": True}, 7: {"reverse": True}, 22: {"bold": False, "dim": False},
        24: {"underline": False}, 25: {"blink": False}, 27: {"reverse": False},
        39: {"fg": None}, 49: {"bg": None}}
for _n in range(8):
    _SGR.update({30 + _n: {"fg": _n}, 40 + _n: {"bg": _n},
                 90 + _n: {"fg": _n + 8}, 100 + _n: {"bg": _n + 8}})


def _apply_sgr(state, params):
    values = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v in _SGR:
            state.update(_SGR[v])
        elif v in (38, 48) and i + 1 < len(values):
            key = "fg" if v == 38 else "bg"
            if values[i + 1] == 5 and i + 2 < len(values):
                state[key] = values[i + 2]
                i += 2
            elif values[i + 1] == 2:
                state[key] = ("rgb",) + tuple(values[i + 2:i + 5])
                i += 4
        i += 1


def parse_styled(text, width):
    """capture-pane -e output to rows of Cells; attributes carry over from row to row as
    tmux writes them."""
    rows = []
    state = _fresh_state()
    line_drawing = False
    for line in text.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] in "\x0e\x0f":
                line_drawing = line[i] == "\x0e"
                i += 1
                continue
            if line[i] == "\x1b" and i + 1 < len(line) and line[i + 1] == "[":
                j = i + 2
                while j < len(line) and not ("@" <= line[j] <= "~"):
                    j += 1
                if j < len(line) and line[j] == "m":
                    _apply_sgr(state, line[i + 2:j])
                i = j + 1
                continue
            char = _DEC_GRAPHICS.get(line[i], line[i]) if line_drawing else line[i]
            row.append(Cell(char, state))
            i += 1
        while len(row) < width:
            row.append(Cell(" ", state))
        rows.append(row)
    return rows


class Tmux:
    """One private tmux server with one pane of the given size."""

    def __init__(self, width=80, height=25):
        self.width, self.height = width, height
        self.socket = "vantor-e2e-%d-%d" % (os.getpid(), int(time.monotonic() * 1000) % 100000)
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.env.pop("TMUX", None)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null"] + list(args),
                                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def start(self, command, cwd):
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "-s", "main", "-c", cwd, command)
        self.tmux("set-option", "-t", "main", "status", "off")

    def stop(self):
        self.tmux("kill-server", check=False)

    def send(self, *keys, pause=0.15):
        """Each key on its own (tmux key names: F2, M-x, S-F10, C-PageDown, Escape),
        paused so that the program has read and painted before the next."""
        for key in keys:
            self.tmux("send-keys", "-t", "main", key)
            time.sleep(pause)

    def send_bytes(self, data, pause=0.15):
        self.tmux("send-keys", "-t", "main", "-H", *["%02x" % b for b in data])
        time.sleep(pause)

    def text(self):
        lines = self.tmux("capture-pane", "-p", "-t", "main").split("\n")
        lines = (lines + [""] * self.height)[:self.height]
        return [line.ljust(self.width) for line in lines]

    def cells(self):
        return parse_styled(self.tmux("capture-pane", "-p", "-e", "-t", "main"), self.width)

    def cell_text(self):
        """The screen's text from the cells: like text(), but with line-drawing characters
        sent through the alternate character set shown as what they draw."""
        rows = self.cells()[:self.height]
        return ["".join(c.char for c in row)[:self.width] for row in rows]

    def display(self, fmt):
        return self.tmux("display-message", "-p", "-t", "main", fmt).strip()

    def resize(self, width, height):
        self.width, self.height = width, height
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))

    def pane_pid(self):
        return int(self.display("#{pane_pid}"))

    def wait_until(self, predicate, timeout=5.0):
        """Polls until predicate() is true; returns its last value (false after timeout)."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(0.05)


def make_sample_directory(make_samples):
    """A scratch directory holding the project's sample roster and object files."""
    directory = tempfile.mkdtemp(prefix="vantor-e2e-")
    subprocess.run([make_samples, directory], check=True, timeout=30)
    return directory


class ProgramRun:
    """A program in tmux, in the given directory, with TERM and further environment as
    asked. The pane's shell records the exit status and stays, so the terminal can be
    inspected after the program has ended. stop() removes the directory."""

    STATUS_FILE = ".vantor-exit-status"

    def __init__(self, argv, directory, term="tmux-256color", env=None, width=80, height=25):
        self.directory = directory
        # HOME too: a run ended with unsaved changes keeps them as NAME.save, in the home
        # directory when its own is gone, and a test must not leave files in the real one.
        settings = {"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": directory}
        settings.update(env or {})
        assignments = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in settings.items())
        program = " ".join(shlex.quote(a) for a in [os.path.abspath(argv[0])] + list(argv[1:]))
        # No core files: the crash tests end the program with SIGSEGV and its kin.
        command = "ulimit -c 0; env -u NO_COLOR -u ESCDELAY -u COLORTERM -u VANTOR_COLOURS %s %s; echo $? > %s; exec sleep 100000" % (
            assignments, program, self.STATUS_FILE)
        self.term = Tmux(width, height)
        self.term.start("sh -c %s" % shlex.quote(command), self.directory)

    def path(self, name):
        return os.path.join(self.directory, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exit_status(self, timeout=5.0):
        def status():
            try:
                with open(self.path(self.STATUS_FILE)) as f:
                    text = f.read().strip()
                    return text if text else None
            except FileNotFoundError:
                return None
        value = self.term.wait_until(status, timeout)
        return int(value) if value is not None else None

    def program_pid(self):
        """The pid of the program itself: the child of the pane's shell."""
        shell = self.term.pane_pid()
        def child():
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                except (FileNotFoundError, ProcessLookupError, IndexError):
                    continue
                if int(fields[1]) == shell:
                    return int(entry)
            return None
        return self.term.wait_until(child)

    def stop(self):
        self.term.stop()
        shutil.rmtree(self.directory, ignore_errors=True)


class VantorRun(ProgramRun):
    """build/vantor in a scratch directory made by make-samples, plus any files given."""

    def __init__(self, binary, make_samples, files=None, term="tmux-256color", env=None,
                 args=(), width=80, height=25):
        directory = make_sample_directory(make_samples)
        for name, data in (files or {}).items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(data)
        super().__init__([binary] + list(args), directory, term, env, width, height)
