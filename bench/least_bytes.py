"""What a terminal holds after a stream of bytes, and the fewest bytes an update from one
screen to the next could take on xterm-256color. Standard library only.

The model holds each cell's character, colours and attributes as tmux keeps them: erased
cells (ECH, EL, ED) take the current background and nothing else.

The bound is the sum, over the cells that change, of the least each needs, with every
doubt resolved in the bound's favour:
- each run of changed cells is reached by the cheapest of: no move, cup, hpa/vpa,
  cuf/cub/cud/cuu and their one-step forms, a carriage return with any of these, or
  writing the unchanged cells between again (counted at their text alone, as if they
  needed no pen of their own);
- a pen change is the shortest SGR that turns the current pen into the cell's (only the
  parts that change, or a reset and what is set then);
- a run of equal cells is the shorter of its text and the character once with REP, or,
  for blanks, ECH or EL where the run reaches the right edge; after an erase the next
  move may start where the erase left the cursor or, free, where the run ends;
- the cursor's visibility, place and shape as the update leaves them;
- or, where rows of the new screen are rows of the old one moved by whole lines, the
  least scroll of a region (csr, the move to its edge, line feeds or reverse index or
  SU/SD, the region's reset as ESC [ r) and then the above from the scrolled screen.
Three sets of rules:
- "strict": REP repeats single-byte characters only and an erase stands for blanks whose
  foreground is the terminal's own and which have no attributes: the terminal then holds
  every cell exactly, the foreground of blanks included.
- "visible": the least for the same screen as a person sees it (tmux_driver.seen, which
  the end-to-end tests and the replay test compare by): REP as under "strict", but a blank
  whose foreground is not seen is equal to a blank of any other foreground, written in
  whichever foreground is cheapest, and erased (to no attributes) wherever its background
  is the erase's.
- "loose": REP and erasing apply to every character and blank: the rules the estimate
  in the tracker used. No update that shows correctly in tmux can reach it.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from tmux_driver import UNSEEN, seen  # noqa: E402

WIDTH, HEIGHT = 80, 25
ATTRS = {1: "bold", 2: "dim", 4: "underline", 5: "blink", 7: "reverse"}
OFF = {"bold": 22, "dim": 22, "underline": 24, "blink": 25, "reverse": 27}


class Pen:
    __slots__ = ("fg", "bg", "attrs")

    def __init__(self, fg=None, bg=None, attrs=frozenset()):
        self.fg, self.bg, self.attrs = fg, bg, frozenset(attrs)

    def key(self):
        return (self.fg, self.bg, self.attrs)

    def __eq__(self, other):
        return self.key() == other.key()

    def __hash__(self):
        return hash(self.key())


class Screen:
    """A terminal of WIDTH x HEIGHT fed bytes."""

    def __init__(self):
        self.cells = [[(" ", Pen().key())] * WIDTH for _ in range(HEIGHT)]
        self.row = self.col = 0
        self.pen = Pen()
        self.pending = False
        self.visible = True
        self.g = {"(": "B", ")": "B"}
        self.shift = False
        self.last = None
        self.buffer = b""
        self.alternate = False
        self.top, self.bottom = 0, HEIGHT - 1  # the scrolling region

    def snapshot(self):
        return {"cells": [list(r) for r in self.cells], "row": self.row, "col": self.col,
                "pen": Pen(self.pen.fg, self.pen.bg, self.pen.attrs), "visible": self.visible}

    def feed(self, data):
        data = self.buffer + data
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                end = self._escape(data, i)
                if end is None:
                    break
                i = end
                continue
            if b == 0x0D:
                self.col, self.pending = 0, False
            elif b == 0x0A:
                if self.row == self.bottom:
                    self._scroll(1)
                else:
                    self.row = min(self.row + 1, HEIGHT - 1)
                self.pending = False
            elif b == 0x08:
                self.col, self.pending = max(self.col - 1, 0), False
            elif b in (0x0E, 0x0F):
                self.shift = b == 0x0E
            elif b < 0x20 or b == 0x7F:
                pass
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > n:
                    break
                self._print(data[i:i + length].decode("utf-8", "replace"))
                i += length
                continue
            i += 1
            self.last = None
        self.buffer = data[i:]

    def _print(self, ch):
        if self.pending:
            self.col, self.row, self.pending = 0, min(self.row + 1, HEIGHT - 1), False
        if self.g[")" if self.shift else "("] == "0" and "_" <= ch <= "~":
            ch = "acs:" + ch
        self.cells[self.row][self.col] = (ch, self.pen.key())
        self.last = ch
        if self.col == WIDTH - 1:
            self.pending = True
        else:
            self.col += 1

    def _scroll(self, n):
        """The region's lines up by n (down where negative); erased lines come in, in the
        current background, as tmux fills them."""
        lines = self.cells[self.top:self.bottom + 1]
        blank = [(" ", (None, self.pen.bg, frozenset()))] * WIDTH
        k = min(abs(n), len(lines))
        if n > 0:
            lines = lines[k:] + [list(blank) for _ in range(k)]
        else:
            lines = [list(blank) for _ in range(k)] + lines[:len(lines) - k]
        self.cells[self.top:self.bottom + 1] = lines

    def _erase(self, row, start, end):
        for x in range(start, min(end, WIDTH)):
            self.cells[row][x] = (" ", (None, self.pen.bg, frozenset()))

    def _escape(self, data, i):
        if i + 1 >= len(data):
            return None
        c = data[i + 1]
        if c in b"()":
            if i + 2 >= len(data):
                return None
            self.g[chr(c)] = chr(data[i + 2])
            return i + 3
        if c == ord("M"):
            if self.row == self.top:
                self._scroll(-1)
            else:
                self.row = max(self.row - 1, 0)
            self.pending = False
            return i + 2
        if c == ord("D"):  # IND
            if self.row == self.bottom:
                self._scroll(1)
            else:
                self.row = min(self.row + 1, HEIGHT - 1)
            self.pending = False
            return i + 2
        if c == ord("7"):  # DECSC: the cursor and the pen
            self.saved = (self.row, self.col, Pen(self.pen.fg, self.pen.bg, self.pen.attrs))
            return i + 2
        if c == ord("8"):  # DECRC
            if getattr(self, "saved", None):
                self.row, self.col, pen = self.saved
                self.pen = Pen(pen.fg, pen.bg, pen.attrs)
            self.pending = False
            return i + 2
        if c != ord("["):
            return i + 2  # ESC =, ESC > ...
        j = i + 2
        while j < len(data) and not (0x40 <= data[j] <= 0x7E):
            j += 1
        if j >= len(data):
            return None
        body, final = data[i + 2:j].decode("latin-1"), chr(data[j])
        self._csi(body, final)
        return j + 1

    def _csi(self, body, final):
        if body.startswith("?"):
            if final in "hl" and "25" in body[1:].split(";"):
                self.visible = final == "h"
            if final in "hl" and "1049" in body[1:].split(";"):
                self.alternate = final == "h"
            return
        if not all(ch.isdigit() or ch == ";" for ch in body):
            return  # DECSCUSR ("3 q") and the like
        params = [int(p) if p else None for p in body.split(";")] if body else []

        def p(k, default=1):
            v = params[k] if k < len(params) else None
            return default if v is None or (v == 0 and default == 1) else v

        rep = None
        if final == "H":
            self.row, self.col = min(p(0) - 1, HEIGHT - 1), min(p(1) - 1, WIDTH - 1)
        elif final == "A":
            self.row = max(self.row - p(0), 0)
        elif final == "B":
            self.row = min(self.row + p(0), HEIGHT - 1)
        elif final == "C":
            self.col = min(self.col + p(0), WIDTH - 1)
        elif final == "D":
            self.col = max(self.col - p(0), 0)
        elif final == "G":
            self.col = min(p(0) - 1, WIDTH - 1)
        elif final == "d":
            self.row = min(p(0) - 1, HEIGHT - 1)
        elif final == "X":
            self._erase(self.row, self.col, self.col + p(0))
        elif final == "K":
            self._erase(self.row, self.col, WIDTH)
        elif final == "J":
            mode = p(0, 0)
            if mode == 2:
                for y in range(HEIGHT):
                    self._erase(y, 0, WIDTH)
            elif mode == 0:
                self._erase(self.row, self.col, WIDTH)
                for y in range(self.row + 1, HEIGHT):
                    self._erase(y, 0, WIDTH)
        elif final == "b":
            rep = p(0)
        elif final == "r":
            top, bottom = p(0) - 1, p(1, HEIGHT) - 1
            if 0 <= top < bottom < HEIGHT:
                self.top, self.bottom = top, bottom
            self.row = self.col = 0
        elif final in "LM" and self.top <= self.row <= self.bottom:
            # IL / DL: the lines from the cursor's to the region's bottom move.
            top, self.top = self.top, self.row
            self._scroll(-p(0) if final == "L" else p(0))
            self.top = top
            self.col = 0
        elif final in "@P":
            line = self.cells[self.row]
            n = min(p(0), WIDTH - self.col)
            blank = (" ", (None, self.pen.bg, frozenset()))
            if final == "@":
                line[self.col:] = [blank] * n + line[self.col:WIDTH - n]
            else:
                line[self.col:] = line[self.col + n:] + [blank] * n
        elif final == "S":
            self._scroll(p(0))
        elif final == "T":
            self._scroll(-p(0))
        elif final == "m":
            self._sgr(params or [0])
            return
        else:
            return
        if rep is not None:
            last = self.last
            if last is not None and len(last.encode("utf-8")) == 1 or (
                    last is not None and last.startswith("acs:")):
                for _ in range(rep):
                    self._print(last[4:] if last.startswith("acs:") else last)
            return
        self.pending = False
        self.last = None

    def _sgr(self, params):
        fg, bg, attrs = self.pen.fg, self.pen.bg, set(self.pen.attrs)
        k = 0
        while k < len(params):
            v = params[k] or 0
            if v == 0:
                fg, bg, attrs = None, None, set()
            elif v in ATTRS:
                attrs.add(ATTRS[v])
            elif v == 22:
                attrs -= {"bold", "dim"}
            elif v in (24, 25, 27):
                attrs -= {{24: "underline", 25: "blink", 27: "reverse"}[v]}
            elif 30 <= v <= 37:
                fg = v - 30
            elif v == 39:
                fg = None
            elif 40 <= v <= 47:
                bg = v - 40
            elif v == 49:
                bg = None
            elif 90 <= v <= 97:
                fg = v - 90 + 8
            elif 100 <= v <= 107:
                bg = v - 100 + 8
            elif v in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                if v == 38:
                    fg = params[k + 2]
                else:
                    bg = params[k + 2]
                k += 2
            elif v in (38, 48) and k + 4 < len(params) and params[k + 1] == 2:
                rgb = ("rgb",) + tuple(params[k + 2:k + 5])
                if v == 38:
                    fg = rgb
                else:
                    bg = rgb
                k += 4
            k += 1
        self.pen = Pen(fg, bg, attrs)
        self.last = None


def _colour_param(value, base):
    if value is None:
        return str(base + 9)
    if isinstance(value, tuple):  # ("rgb", r, g, b)
        return "%d;2;%d;%d;%d" % ((base + 8,) + value[1:])
    if value < 8:
        return str(base + value)
    if value < 16:
        return str(base + 60 + value - 8)
    return "%d;5;%d" % (base + 8, value)


def sgr_cost(have, want):
    """The shortest SGR from pen `have` to pen `want` (0 when they are equal)."""
    if have == want:
        return 0

    def sequence(params):
        return 3 + len(";".join(params)) if params else 0

    # Without a reset: switch off what goes, add what comes.
    off = sorted({OFF[a] for a in have.attrs - want.attrs})
    # 22 switches bold and dim off together: what stays of the two goes back on.
    back = [a for a in ("bold", "dim") if a in want.attrs and a in have.attrs and 22 in off]
    params = [str(o) for o in off]
    params += [str(a) for a, name in ATTRS.items()
               if name in (want.attrs - have.attrs) or name in back]
    if want.fg != have.fg:
        params.append(_colour_param(want.fg, 30))
    if want.bg != have.bg:
        params.append(_colour_param(want.bg, 40))
    plain = sequence(params)
    # With a reset ("0", or nothing, first).
    params = [str(a) for a, name in ATTRS.items() if name in want.attrs]
    if want.fg is not None:
        params.append(_colour_param(want.fg, 30))
    if want.bg is not None:
        params.append(_colour_param(want.bg, 40))
    reset = 3 + len(";".join(params)) + (1 if params else 0) if params else 3
    return min(plain, reset)


def _digits(n):
    return len(str(n))


def move_cost(row, col, to_row, to_col):
    """The least bytes that take the cursor from (row, col) to (to_row, to_col), 0-based;
    row None: the place is not known."""
    cup = 4 + _digits(to_row + 1) + _digits(to_col + 1)
    if row is None:
        return cup

    def horizontal(a, b):
        if a == b:
            return 0
        n = abs(b - a)
        forms = [3 + _digits(b + 1)]  # hpa
        forms.append(3 + _digits(n))  # cuf / cub
        if b > a and n == 1:
            forms.append(3)  # cuf1
        if b < a and n <= 3:
            forms.append(n)  # cub1 is one backspace
        return min(forms)

    def vertical(a, b):
        if a == b:
            return 0
        n = abs(b - a)
        forms = [3 + _digits(b + 1), 3 + _digits(n)]  # vpa, cud / cuu
        if b > a and n <= 3:
            forms.append(n)  # cud1 is one line feed
        if b < a and n == 1:
            forms.append(3)
        return min(forms)

    v = vertical(row, to_row)
    return min(cup, v + horizontal(col, to_col), 1 + v + horizontal(0, to_col))


def text_bytes(ch):
    return 1 if ch.startswith("acs:") else len(ch.encode("utf-8"))


def _seen(cell):
    ch, (fg, bg, attrs) = cell
    return seen(ch, fg, bg, attrs)


def scroll_candidates(before, after, rules="strict"):
    """(top, bottom, by) for each shift that brings two or more changed rows of `after`
    from rows `before` has, as one run of whole rows: the region and the lines it
    scrolls (up where positive). Rows are equal as the rules' cells are: under
    "visible" as a person sees them."""
    old, new = before["cells"], after["cells"]
    if rules == "visible":
        old = [[_seen(c) for c in row] for row in old]
        new = [[_seen(c) for c in row] for row in new]
    changed = [old[y] != new[y] for y in range(HEIGHT)]
    found = []
    for d in range(-(HEIGHT - 2), HEIGHT - 1):
        if d == 0:
            continue
        start, rows = None, 0
        for y in range(HEIGHT + 1):
            ok = y < HEIGHT and 0 <= y + d < HEIGHT and new[y] == old[y + d]
            if ok:
                if start is None:
                    start, rows = y, 0
                rows += changed[y]
                continue
            if start is not None and rows >= 2:
                found.append((start, y - 1 + d, d) if d > 0 else (start + d, y - 1, d))
            start = None
    return found


def scroll_cost(top, bottom, by):
    """The least a scroll of the region costs: csr, a move to its edge (the cursor is
    unknown after csr), ind (one line feed) or ri, or SU/SD, and the region's reset
    (ESC [ r)."""
    csr = 4 + _digits(top + 1) + _digits(bottom + 1)
    edge = bottom if by > 0 else top
    move = 4 + _digits(edge + 1) + 1
    n = abs(by)
    lines = min((1 if by > 0 else 2) * n, 3 + _digits(n))
    return csr + move + lines + 3


def scrolled(before, top, bottom, by):
    """`before` after the scroll: the lines in erased in its pen's background, as tmux
    erases them, and the cursor's place unknown."""
    cells = [list(r) for r in before["cells"]]
    blank = (" ", (None, before["pen"].bg, frozenset()))
    for y in range(top, bottom + 1):
        src = y + by
        cells[y] = list(before["cells"][src]) if top <= src <= bottom else [blank] * WIDTH
    return dict(before, cells=cells, row=None, col=None)


def least_update(before, after, rules="strict", shape_bytes=0):
    """The bound for the update from snapshot `before` to snapshot `after` under `rules`
    ("strict", "visible" or "loose"): drawn over `before`, or over `before` with a
    region of it scrolled first, whichever is less."""
    best = least_drawn(before, after, rules, shape_bytes)
    for top, bottom, by in scroll_candidates(before, after, rules):
        cost = scroll_cost(top, bottom, by)
        if cost < best:
            best = min(best, cost + least_drawn(scrolled(before, top, bottom, by), after,
                                                rules, shape_bytes))
    return best


def least_drawn(before, after, rules="strict", shape_bytes=0):
    """The bound for the update from snapshot `before` to snapshot `after` under `rules`
    ("strict", "visible" or "loose"), every changed cell drawn."""
    strict = rules != "loose"
    if rules == "visible":
        same = lambda a, b: _seen(a) == _seen(b)  # noqa: E731
    else:
        same = lambda a, b: a == b  # noqa: E731
    total = shape_bytes
    # Where the cursor may be: after an erase, where the erase left it (its start) or,
    # free of the move, where the cells end.
    places = [(before["row"], before["col"])]
    pen = before["pen"]
    if before["visible"] != after["visible"]:
        total += 6 if not after["visible"] else 13  # civis / cnorm
    for y in range(HEIGHT):
        old, new = before["cells"][y], after["cells"][y]
        x = 0
        while x < WIDTH:
            if same(old[x], new[x]):
                x += 1
                continue
            # Reach x: a move, or the unchanged cells since the cursor written again.
            reach = min(move_cost(row, col, y, x) for row, col in places)
            for row, col in places:
                if row == y and col is not None and col <= x:
                    reach = min(reach, sum(text_bytes(new[g][0]) for g in range(col, x)))
            total += reach
            # The run of changed cells from x, in groups of equal cells.
            while x < WIDTH and not same(old[x], new[x]):
                ch, key = new[x]
                k = 1
                while (x + k < WIDTH and not same(old[x + k], new[x + k])
                       and same(new[x + k], new[x])):
                    k += 1
                want = Pen(*key)
                # A foreground no one sees: the cheapest of the terminal's own, the pen's
                # and the cell's.
                unseen = rules == "visible" and _seen(new[x])[1] == UNSEEN
                if unseen:
                    want = min((Pen(fg, want.bg, want.attrs) for fg in (want.fg, pen.fg, None)),
                               key=lambda p: sgr_cost(pen, p))
                n = text_bytes(ch)
                repeatable = n == 1 or not strict
                options = [k * n]
                if k > 1 and repeatable:
                    options.append(n + 3 + _digits(k - 1))
                erasable = ch == " " and (not strict or (key[0] is None and not key[2])
                                          or (unseen and not key[2]))
                erase_pen = Pen(pen.fg, want.bg, pen.attrs) if not strict else want
                if rules == "visible" and erasable:
                    erase_pen = min((Pen(fg, want.bg) for fg in (pen.fg, None, key[0])),
                                    key=lambda p: sgr_cost(pen, p))
                best = sgr_cost(pen, want) + min(options)
                erased = False
                if erasable:
                    cost = sgr_cost(pen, erase_pen) + 3 + _digits(k)
                    if x + k == WIDTH:
                        cost = min(cost, sgr_cost(pen, erase_pen) + 3)
                    if cost < best:
                        best = cost
                        want = erase_pen
                        erased = True
                total += best
                pen = want
                start, x = x, x + k
                places = [(y, x) if x < WIDTH else (None, None)]
                if erased:
                    places.append((y, start))
    if after["visible"]:
        total += min(move_cost(row, col, after["row"], after["col"]) for row, col in places)
    return total
