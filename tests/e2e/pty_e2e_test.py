"""The bytes the real binary writes to its terminal, read through a pseudo-terminal of
80 x 25: xterm's "meta sends escape" mode saved, set and restored (also when a signal ends
the program), 8-bit meta never asked for, no colour sequence at all in monochrome, the
colour forms each TERM, environment and --colours choose, the cursor shape set while text
is entered and the user's given back at the end where it was changed, and the terminal
given back while the program is stopped and painted whole when it goes on."""

import fcntl
import os
import re
import struct
import shutil
import signal
import subprocess
import sys
import termios
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import BINARY, MAKE_SAMPLES, TITLE  # noqa: E402
from pty_program import PtyProgram  # noqa: E402
from tmux_driver import make_sample_directory  # noqa: E402

META_ON = b"\x1b[?1036s\x1b[?1036h"
META_BACK = b"\x1b[?1036r"
EIGHT_BIT_META = b"\x1b[?1034h"
LEAVE_ALTERNATE = b"\x1b[?1049l"
ENTER_ALTERNATE = b"\x1b[?1049h"
CURSOR_SHOWN = b"\x1b[?25h"
# SGR sequences, and the colour parameters among them: 30-49 (but 39 and 49, the
# defaults), 90-107, and the 38/48 extended forms.
SGR = re.compile(rb"\x1b\[([0-9;]*)m")
# DECSCUSR, the cursor shape: 3 the blinking underline; 0 the shape the user configured,
# 2 the steady block (xterm's own default, which takes 0 for a blinking block).
CURSOR_SHAPE = re.compile(rb"\x1b\[([0-9]*) q")
UNDERLINE_CURSOR, USER_CURSOR, XTERM_CURSOR = b"\x1b[3 q", b"\x1b[0 q", b"\x1b[2 q"
SHAPE_QUERY = b"\x1bP$q q\x1b\\"  # DECRQSS: which DECSCUSR shape is in use
XTERM = {"XTERM_VERSION": "XTerm(379)"}  # what xterm itself puts in the environment
# What the parent's environment must not bring: it chooses colours and the cursor's reset.
CHOOSING = ("NO_COLOR", "ESCDELAY", "COLORTERM", "VANTOR_COLOURS", "XTERM_VERSION", "STY",
            "TMUX", "VANTOR_MOUSE")


def colour_parameters(params):
    values = [int(p) for p in params.split(b";") if p]
    return [v for v in values if (30 <= v <= 48 and v not in (39,)) or 90 <= v <= 107]


class Session(PtyProgram):
    """vantor on a pseudo-terminal of its own, with TERM and further environment."""

    def __init__(self, term, env=None, args=(), rows=25):
        self.directory = make_sample_directory(MAKE_SAMPLES)
        environment = {k: v for k, v in os.environ.items() if k not in CHOOSING}
        environment.update({"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                            "HOME": self.directory}, **(env or {}))
        super().__init__(self.directory, environment, args, rows)

    def finish(self, timeout=5.0):
        """Reads everything up to the end and returns the exit status (as the shell
        gives it: 128 + signal)."""
        deadline = time.monotonic() + timeout
        while self._read(deadline - time.monotonic()):
            pass
        _, status = os.waitpid(self.pid, 0)
        self.modes = termios.tcgetattr(self.fd)  # as the program left the terminal
        os.close(self.fd)
        self.status = os.waitstatus_to_exitcode(status)
        return 128 - self.status if self.status < 0 else self.status

    def close(self):
        if self.status is None:
            self.kill()
            os.close(self.fd)
        shutil.rmtree(self.directory, ignore_errors=True)


def process_state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


class TerminalBytes(unittest.TestCase):
    def session(self, term, env=None, args=()):
        s = Session(term, env, args)
        self.addCleanup(s.close)
        self.assertTrue(s.read_until(TITLE.encode()), s.output[-400:])
        return s

    def quit(self, s):
        s.send(b"\x1b", pause=0.3)  # closes the title screen
        s.send(b"\x1bx")            # Alt-X
        self.assertEqual(s.finish(), 0)

    def test_xterm_meta_mode_set_at_start_and_restored_at_the_end(self):
        cases = [("quit", None), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)]
        for how, sig in cases:
            with self.subTest(ending=how):
                s = self.session("xterm-256color")
                self.assertLess(s.output.index(META_ON), s.output.index(TITLE.encode()))
                if sig is None:
                    self.quit(s)
                else:
                    os.kill(s.pid, sig)
                    self.assertEqual(s.finish(), 128 + sig)
                ending = s.output[s.output.rindex(LEAVE_ALTERNATE):]
                self.assertIn(META_BACK, ending)
                self.assertEqual(s.output.count(META_ON), 1)
                self.assertEqual(s.output.count(META_BACK), 1)
                self.assertNotIn(EIGHT_BIT_META, s.output)

    def test_meta_mode_left_alone_where_the_terminal_is_no_xterm(self):
        for term in ["tmux-256color", "screen", "vt100"]:
            with self.subTest(term=term):
                s = self.session(term)
                self.quit(s)
                self.assertNotIn(b"1036", s.output)
                self.assertNotIn(EIGHT_BIT_META, s.output)

    def test_every_signal_that_ends_the_program_gives_the_terminal_back(self):
        # The whole list, from the system's range: every signal a process can be sent
        # and whose default action ends it, the real-time ones included.
        kept = {signal.SIGKILL, signal.SIGSTOP, signal.SIGTSTP, signal.SIGTTIN,
                signal.SIGTTOU, signal.SIGCONT, signal.SIGCHLD, signal.SIGURG,
                signal.SIGWINCH}
        ending = sorted(set(signal.valid_signals()) - kept)
        self.assertIn(signal.SIGRTMAX, ending)
        batch = 8  # sessions side by side, to keep the run short
        for first in range(0, len(ending), batch):
            sessions = [(sig, Session("xterm-256color")) for sig in ending[first:first + batch]]
            for sig, s in sessions:
                self.addCleanup(s.close)
            for sig, s in sessions:
                with self.subTest(signal=signal.strsignal(sig)):
                    self.assertTrue(s.read_until(TITLE.encode()), s.output[-400:])
                    lflag = termios.tcgetattr(s.fd)[3]
                    self.assertEqual(lflag & (termios.ICANON | termios.ECHO), 0)
                    before = len(s.output)
                    os.kill(s.pid, sig)
                    self.assertEqual(s.finish(), 128 + sig)
                    end = s.output[before:]
                    self.assertIn(LEAVE_ALTERNATE, end)
                    self.assertIn(CURSOR_SHOWN, end)
                    self.assertIn(META_BACK, end)
                    iflag, oflag, _, lflag = s.modes[0:4]
                    self.assertEqual(lflag & (termios.ICANON | termios.ECHO | termios.ISIG),
                                     termios.ICANON | termios.ECHO | termios.ISIG)
                    self.assertTrue(iflag & termios.ICRNL and oflag & termios.OPOST)

    def test_monochrome_sends_no_colour_at_all(self):
        for term, env in [("vt100", None), ("xterm-256color", {"NO_COLOR": "1"}),
                          ("tmux-256color", {"NO_COLOR": "yes"})]:
            with self.subTest(term=term, env=env):
                s = self.session(term, env)
                s.send(b"\x1b", pause=0.3)
                s.send(b"v")
                s.send(b"r")  # the race list: the bar must stand out without colour
                s.send(b"\x1b")
                s.send(b"\x1b", pause=0.3)
                self.quit(s)
                colours = [m.group(0) for m in SGR.finditer(s.output)
                           if colour_parameters(m.group(1))]
                self.assertEqual(colours, [])
                self.assertTrue(any(m.group(1) for m in SGR.finditer(s.output)),
                                "no attributes at all: monochrome would not be legible")

    def test_underline_cursor_while_text_is_entered_and_the_users_shape_last(self):
        # (TERM, environment, the shape set while typing, the one given back): DECSCUSR
        # wherever the terminal is known to take it, terminfo's entry or not (kitty's has
        # no Ss), terminfo's Ss and Se elsewhere, nothing where there are neither.
        cases = [("xterm-256color", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("xterm-256color", XTERM, UNDERLINE_CURSOR, XTERM_CURSOR),
                 ("tmux-256color", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("xterm-kitty", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("alacritty", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("foot", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("vte-256color", None, UNDERLINE_CURSOR, USER_CURSOR),
                 ("screen-256color", None, None, None)]
        for term, env, underline, back in cases:
            with self.subTest(term=term, env=env):
                s = self.session(term, env)
                s.send(b"\x1b", pause=0.3)  # the title screen
                s.send(b"v")
                self.assertTrue(s.read_until(b"Press highlighted letter"), s.output[-400:])
                # Nothing asked of the cursor's shape while it is hidden.
                self.assertEqual(CURSOR_SHAPE.findall(s.output), [])
                s.send(b"h")  # the value dialog asks for an amount: the cursor shows
                self.assertTrue(s.read_until(b"Enter new amount"), s.output[-400:])
                if underline:
                    # Nothing more is typed: the underline must be out while the dialog waits.
                    self.assertTrue(s.read_until(underline, timeout=2.0),
                                    "no underline cursor while the amount is entered")
                s.send(b"123\r")            # the amount taken: the cursor hides
                s.send(b"\x1b", pause=0.3)  # the sheet
                s.send(b"\x1bx")             # Alt-X asks whether to save the change
                self.assertTrue(s.read_until(b"Save? (Y/N)"), s.output[-400:])
                s.send(b"n")
                self.assertEqual(s.finish(), 0)
                shapes = [m.group(0) for m in CURSOR_SHAPE.finditer(s.output)]
                if not underline:
                    self.assertEqual(shapes, [])
                    continue
                self.assertEqual(shapes, [underline, back])
                self.assertLess(s.output.rindex(back), s.output.rindex(LEAVE_ALTERNATE)
                                + len(LEAVE_ALTERNATE) + 64)

    def test_the_users_shape_given_back_only_where_it_was_changed(self):
        # Quitting shows the cursor last of all, but nothing is typed at it: no shape.
        for term in ["xterm-256color", "xterm-kitty"]:
            with self.subTest(term=term, ending="quit"):
                s = self.session(term)
                self.quit(s)
                self.assertIn(CURSOR_SHOWN, s.output[s.output.rindex(b"\x1b[?25l"):])
                self.assertEqual(CURSOR_SHAPE.findall(s.output), [])
        for term in ["xterm-256color", "xterm-kitty"]:
            for typing in (False, True):
                with self.subTest(term=term, typing=typing):
                    s = self.session(term)
                    s.send(b"\x1b", pause=0.3)
                    if typing:
                        s.send(b"v")
                        s.send(b"h")
                        self.assertTrue(s.read_until(UNDERLINE_CURSOR, timeout=2.0),
                                        s.output[-400:])
                    os.kill(s.pid, signal.SIGTERM)
                    self.assertEqual(s.finish(), 128 + signal.SIGTERM)
                    self.assertEqual(CURSOR_SHAPE.findall(s.output), [b"3", b"0"] if typing else [])

    def test_the_shape_the_terminal_answers_is_the_one_given_back(self):
        # The query goes with the first frame; a terminal's answer (a blinking bar, 5) is
        # what the end sends, where DECSCUSR 0 would have made it the configured block.
        for term, answer, back in [("xterm-256color", b"\x1bP1$r5 q\x1b\\", b"\x1b[5 q"),
                                   ("xterm-kitty", b"\x1bP1$r4 q\x1b\\", b"\x1b[4 q"),
                                   ("xterm-256color", b"\x1bP0$r\x1b\\", USER_CURSOR)]:
            with self.subTest(term=term, answer=answer):
                s = self.session(term)
                self.assertEqual(s.output.count(SHAPE_QUERY), 1)
                self.assertLess(s.output.index(SHAPE_QUERY), s.output.index(TITLE.encode()))
                s.send(answer + b"\x1b", pause=0.3)  # the answer, then Esc: the title screen
                self.assertTrue(s.read_until(b"iew/Edit"), s.output[-400:])
                s.send(b"v")
                s.send(b"h")
                self.assertTrue(s.read_until(UNDERLINE_CURSOR, timeout=2.0), s.output[-400:])
                s.send(b"123\r")
                s.send(b"\x1b", pause=0.3)  # the sheet
                s.send(b"\x1bx")
                self.assertTrue(s.read_until(b"Save? (Y/N)"), s.output[-400:])
                s.send(b"n")
                self.assertEqual(s.finish(), 0)
                self.assertEqual([m.group(0) for m in CURSOR_SHAPE.finditer(s.output)],
                                 [UNDERLINE_CURSOR, back])
                self.assertNotIn(b"$r", s.output)  # nothing of it was typed anywhere
        # Where the terminal is not known to take the shapes, it is not asked either.
        for term in ["screen", "vt100"]:
            with self.subTest(term=term):
                s = self.session(term)
                self.quit(s)
                self.assertNotIn(SHAPE_QUERY, s.output)

    def test_no_mouse_inside_gnu_screen_unless_asked(self):
        # (TERM, environment, arguments, whether the mouse is asked for)
        cases = [("screen", {"STY": "1234.pts-0.host"}, (), False),
                 ("screen-256color", {"STY": "1234.pts-0.host"}, (), False),
                 ("xterm-256color", {"STY": "1234.pts-0.host"}, (), False),
                 ("screen", None, (), False),
                 ("screen", {"TMUX": "/tmp/tmux-0/default,1,0"}, (), True),  # tmux's name
                 ("screen", {"STY": "1234.pts-0.host"}, ("--mouse",), True),
                 ("screen", {"STY": "1234.pts-0.host"}, ("--mouse", "--no-mouse"), False),
                 ("xterm-256color", None, (), True)]
        for term, env, args, asked in cases:
            with self.subTest(term=term, env=env, args=args):
                s = self.session(term, env, args)
                self.quit(s)
                modes = re.findall(rb"\x1b\[\?(100[0-6])h", s.output)
                self.assertEqual(modes, [b"1000", b"1006"] if asked else [])

    def test_colour_forms_follow_the_terminal_and_the_choice(self):
        # (TERM, environment, arguments, the colour forms sent): the PC's own colours as
        # 24-bit colour, as entries of the 256 colours, or the terminal's theme colours.
        direct = {"COLORTERM": "truecolor"}
        cases = [("xterm-256color", None, (), "256"),
                 ("xterm-256color", direct, (), "direct"),
                 ("xterm-256color", {"COLORTERM": "24bit"}, (), "direct"),
                 ("xterm-direct", None, (), "direct"),  # terminfo's RGB
                 ("xterm-kitty", None, (), "direct"),   # terminfo's Tc
                 ("tmux-256color", None, (), "256"),
                 ("screen-256color", direct, (), "256"),  # GNU screen shows no 24-bit colour
                 ("xterm", None, (), "theme"),            # 8 colours
                 ("xterm", direct, (), "direct"),
                 ("xterm-256color", direct, ("--colours=terminal",), "theme"),
                 ("xterm-256color", {"COLORTERM": "truecolor", "VANTOR_COLOURS": "terminal"}, (),
                  "theme"),
                 ("xterm-256color", {"VANTOR_COLOURS": "terminal"}, ("--colours=pc",), "256"),
                 ("xterm-256color", {"VANTOR_COLOURS": "nonsense"}, (), "256")]
        for term, env, args, form in cases:
            with self.subTest(term=term, env=env, args=args):
                s = self.session(term, env, args)
                self.quit(s)
                params = [m.group(1) for m in SGR.finditer(s.output) if colour_parameters(m.group(1))]
                forms = set()
                for p in params:
                    values = [int(v) for v in p.split(b";") if v]
                    i = 0
                    while i < len(values):
                        if values[i] in (38, 48):
                            forms.add({5: "256", 2: "direct"}[values[i + 1]])
                            i += 3 if values[i + 1] == 5 else 5
                        else:
                            if 30 <= values[i] <= 47 or 90 <= values[i] <= 107:
                                forms.add("theme")
                            i += 1
                self.assertEqual(forms, {form}, params[:5])
                if form == "direct":  # the blue work area, exactly
                    self.assertIn(b"48;2;0;0;170", b" ".join(params))
                if form == "256":
                    self.assertIn(b"48;5;19", b" ".join(params))

    def test_one_row_more_asked_of_an_80_by_24_window_and_given_back(self):
        # (TERM, environment, whether the window takes the row, what is asked, what the end
        # gives back): the terminal says it took the row with the resize; where it does
        # not, the notice says what to do and Q quits from it.
        ask, back = b"\x1b[8;25;80t", b"\x1b[8;24;80t"
        cases = [("xterm-256color", None, True, ask, back),
                 ("xterm-256color", None, False, ask, None),
                 ("xterm-256color", {"TMUX": "/tmp/tmux-0/default,1,0"}, False, None, None),
                 ("screen", {"STY": "1234.pts-0.host"}, False, None, None),
                 ("xterm-kitty", None, False, None, None)]
        for term, env, takes, asked, given_back in cases:
            with self.subTest(term=term, env=env, takes=takes):
                s = Session(term, env, rows=24)
                self.addCleanup(s.close)
                self.assertTrue(s.read_until(b"one row taller"), s.output[-400:])
                self.assertEqual(s.output.count(b"8;25;80t"), 1 if asked else 0)
                if takes:
                    start = len(s.output)
                    fcntl.ioctl(s.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                    self.assertTrue(s.read_until(TITLE.encode(), start=start), s.output[-400:])
                    self.quit(s)
                else:
                    s.send(b"q")
                    self.assertEqual(s.finish(), 0)
                ending = s.output[s.output.rindex(LEAVE_ALTERNATE) if LEAVE_ALTERNATE in s.output
                                  else 0:]
                if given_back:
                    self.assertIn(given_back, ending)
                self.assertEqual(s.output.count(b"8;24;80t"), 1 if given_back else 0)

    def test_inside_tmux_the_colours_are_those_its_client_shows(self):
        # tmux's own TERM (screen: 8 colours) inside, an xterm-256color client outside (for
        # which tmux 3.3 says 256 and RGB): the work area is the PC's blue as tmux keeps it,
        # not the theme's (44).
        # With no client attached there is nobody to ask, and the inner TERM decides.
        directory = make_sample_directory(MAKE_SAMPLES)
        self.addCleanup(shutil.rmtree, directory, True)
        # TERM as tmux sets it where default-terminal is "screen" (its default before 3.3
        # wherever tmux-256color was not known).
        environment = ("env -u COLORTERM -u NO_COLOR -u VANTOR_COLOURS TERM=screen LANG=C.UTF-8 "
                       "HOME=%s" % directory)

        def tmux(socket, *args):
            return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null"] + list(args),
                                  capture_output=True, text=True)
        for attached, blues in [(True, ("48;5;19", "48;2;0;0;170")), (False, ("44",))]:
            with self.subTest(attached=attached):
                # Servers of their own for each case: a server just told to end may still
                # hold its socket when the next case starts one there.
                inner = "vantor-colours-in-%d-%d" % (os.getpid(), attached)
                outer = "vantor-colours-out-%d-%d" % (os.getpid(), attached)
                self.addCleanup(tmux, inner, "kill-server")
                self.addCleanup(tmux, outer, "kill-server")
                if attached:
                    started = tmux(outer, "new-session", "-d", "-x", "80", "-y", "26", "-e",
                                   "TERM=xterm-256color", "TERM=xterm-256color tmux -L %s -f "
                                   "/dev/null new-session -x 80 -y 25 'cd %s && %s %s; sleep 100'"
                                   % (inner, directory, environment, os.path.abspath(BINARY)))
                else:
                    started = tmux(inner, "new-session", "-d", "-x", "80", "-y", "25",
                                   "cd %s && %s %s; sleep 100" % (directory, environment,
                                                                  os.path.abspath(BINARY)))
                self.assertEqual(started.returncode, 0, started.stderr)
                deadline = time.monotonic() + 60  # a sanitizer build on two busy cores
                shown = ""
                while time.monotonic() < deadline:
                    shown = tmux(inner, "capture-pane", "-p", "-e").stdout
                    if "ROSTER.CHR" in shown:
                        break
                    time.sleep(0.2)
                self.assertIn("ROSTER.CHR", shown)
                colours = re.findall(r"\x1b\[([0-9;]*)m", shown)
                self.assertTrue(any(blue in c.split(";") or blue in c for c in colours
                                    for blue in blues), colours[:10])
                tmux(inner, "kill-server")
                tmux(outer, "kill-server")

    def test_a_tmux_that_never_answers_keeps_nothing_from_starting(self):
        # $TMUX set, and a tmux on PATH that takes the question and never answers (a server
        # hung, a socket of another user's): the editor starts all the same, in the colours
        # the inner TERM gives (8: the theme's blue).
        tools = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tools, True)
        with open(os.path.join(tools, "tmux"), "w") as f:
            f.write("#!/bin/sh\nexec sleep 600\n")
        os.chmod(os.path.join(tools, "tmux"), 0o755)
        s = self.session("screen", {"TMUX": "/tmp/no-such-tmux,1,0",
                                    "PATH": tools + os.pathsep + os.environ.get("PATH", "")})
        self.quit(s)
        params = b" ".join(m.group(1) for m in SGR.finditer(s.output))
        self.assertIn(b"44", params.split(b";") + params.split(b" "))

    def test_the_contrast_scheme_in_each_colour_form(self):
        # (TERM, environment, arguments, what the dialogs' grey and the work area's blue are
        # sent as): the scheme's own colours exactly, their nearest fixed entries, the
        # theme's bright white; VANTOR_COLOURS chooses it as the option does.
        direct = {"COLORTERM": "truecolor"}
        cases = [("xterm-256color", direct, ("--colours=contrast",),
                  [b"48;2;238;238;238", b"48;2;0;0;128"]),
                 ("xterm-256color", {"COLORTERM": "truecolor", "VANTOR_COLOURS": "contrast"}, (),
                  [b"48;2;238;238;238", b"48;2;0;0;128"]),
                 ("xterm-256color", None, ("--colours=contrast",), [b"48;5;255", b"48;5;18"]),
                 ("xterm-16color", None, ("--colours=contrast",), [b"107", b"44"])]
        for term, env, args, sent in cases:
            with self.subTest(term=term, env=env, args=args):
                s = self.session(term, env, args)
                s.send(b"\x1b", pause=0.3)
                s.send(b"\x1bx")
                self.assertEqual(s.finish(), 0)
                params = [m.group(1) for m in SGR.finditer(s.output)]
                for colour in sent:
                    self.assertTrue(any(colour in p.split(b";") or colour in p for p in params),
                                    (colour, params[:8]))
                self.assertFalse(any(b"48;2;170;170;170" in p or b"48;5;248" in p for p in params),
                                 "the PC's own grey")

    def test_a_stop_gives_the_terminal_back_and_a_resume_paints_everything(self):
        s = self.session("xterm-256color")
        s.send(b"\x1b", pause=0.3)  # the title screen
        self.assertTrue(s.read_until(b"ROSTER.CHR"), s.output[-400:])
        self.assertFalse(termios.tcgetattr(s.fd)[3] & termios.ICANON, "not in raw mode")
        stop = len(s.output)
        os.kill(s.pid, signal.SIGTSTP)  # from outside, as a shell's job control would
        self.assertTrue(s.read_until(LEAVE_ALTERNATE, start=stop), s.output[stop:])
        deadline = time.monotonic() + 5
        while process_state(s.pid) != "T" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(process_state(s.pid), "T")
        given_back = s.output[stop:]
        for sequence in (b"\x1b[?25h", META_BACK, b"\x1b[m"):
            self.assertIn(sequence, given_back)
        self.assertEqual(CURSOR_SHAPE.findall(given_back), [])  # it was never changed
        lflag = termios.tcgetattr(s.fd)[3]
        self.assertTrue(lflag & termios.ICANON and lflag & termios.ECHO, "modes not given back")

        resume = len(s.output)
        os.kill(s.pid, signal.SIGCONT)  # what `fg` sends
        self.assertTrue(s.read_until(b"-Game Version", start=resume), s.output[resume:])
        repaint = s.output[resume:]
        self.assertLess(repaint.index(ENTER_ALTERNATE), repaint.index(b"ROSTER.CHR"))
        self.assertIn(META_ON, repaint)
        for text in (b"iew/Edit", TITLE.encode(), b"ROSTER.CHR", b"\xe2\x95\x94"):
            self.assertIn(text, repaint)
        self.assertFalse(termios.tcgetattr(s.fd)[3] & termios.ICANON, "not raw again")
        s.send(b"\x1bx")
        self.assertEqual(s.finish(), 0)

    def test_an_empty_no_color_still_gives_colours(self):
        s = self.session("xterm-256color", {"NO_COLOR": ""})
        self.quit(s)
        self.assertTrue(any(colour_parameters(m.group(1)) for m in SGR.finditer(s.output)))


if __name__ == "__main__":
    unittest.main()
