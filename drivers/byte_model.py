"""The byte model of the least a terminal must be sent for a change of picture, for xterm's
control sequences (TERM=xterm-256color): the changed cells as UTF-8, a colour sequence only where
the colour changes, each cursor move in its cheapest form (an absolute place, a column or a row
alone, a few steps, a carriage return and line feeds, or the unchanged cells written again), a line
erase where it is shorter than the blanks, and the cursor's last move.

A picture is a list of rows, each a list of (glyph, colour) cells; a blank's colour does not count
(it shows only the background). The pen is (x, y, colour) as the last action left it."""

ESC = "\x1b"
SETUP_XTERM = len(ESC + "[?1049h" + ESC + "[22;0;0t")  # the alternate screen, once
MOUSE_ON = len(ESC + "[?1000h" + ESC + "[?1006h")  # the wheel's reports, once
BACKGROUND_QUERY = len(ESC + "]11;?" + ESC + "\\")  # the background question, once


def glyph_bytes(glyph):
    return len(glyph.encode("utf-8"))


def blank(cell):
    return cell[0] == " "


def same(a, b):
    return (blank(a) and blank(b)) or a == b


def colour_bytes(colour):
    return len(ESC + "[3%dm" % (colour & 7))  # 30-37 and 90-97 are five bytes alike


def column_move(row_cells, pen_colour, x0, x1):
    """Bytes to go from column x0 to x1 on one row; the cells between may be written again when
    they need no colour change."""
    if x0 == x1:
        return 0
    n = abs(x1 - x0)
    best = len(ESC + "[%dG" % x1)
    if x1 > x0:
        best = min(best, len(ESC + "[C") * n, len(ESC + "[%dC" % n))
        again = 0
        for x in range(x0, x1):
            cell = row_cells[x - 1]
            if not blank(cell) and cell[1] != pen_colour:
                again = None
                break
            again += glyph_bytes(cell[0])
        if again is not None:
            best = min(best, again)
    else:
        best = min(best, n, len(ESC + "[%dD" % n))
        if x1 == 1:
            best = min(best, 1)
    return best


def row_move(y0, y1):
    if y0 == y1:
        return 0
    n = abs(y1 - y0)
    if y1 > y0:
        return min(n, len(ESC + "[%dB" % n), len(ESC + "[%dd" % y1))
    return min(len(ESC + "[A") * n, len(ESC + "[%dA" % n), len(ESC + "[%dd" % y1))


def move(after, pen, x, y):
    px, py, colour = pen
    best = len(ESC + "[%d;%dH" % (y, x))
    if (x, y) == (1, 1):
        best = min(best, len(ESC + "[H"))
    if px and py:
        best = min(best, row_move(py, y) + column_move(after[y - 1], colour, px, x))
        best = min(best, 1 + row_move(py, y) + column_move(after[y - 1], colour, 1, x))
    return best


def minimum(before, after, cursor, pen):
    """The least bytes from picture `before` to `after` with the cursor left at `cursor` (x, y),
    from `pen`; returns (bytes, the pen afterwards)."""
    total = 0
    px, py, colour = pen
    cols = len(after[0])
    for y, (old, new) in enumerate(zip(before, after), start=1):
        changed = [x for x in range(1, cols + 1) if not same(old[x - 1], new[x - 1])]
        if not changed:
            continue
        tail = cols
        while tail > 0 and blank(new[tail - 1]):
            tail -= 1
        erase_from = None
        tail_changed = [x for x in changed if x > tail]
        if tail_changed and tail_changed[-1] - tail_changed[0] + 1 > len(ESC + "[K"):
            erase_from = tail_changed[0]
        for x in changed:
            if erase_from and x >= erase_from:
                break
            total += move(after, (px, py, colour), x, y)
            glyph, c = new[x - 1]
            if not blank(new[x - 1]) and c != colour:
                total += colour_bytes(c)
                colour = c
            total += glyph_bytes(glyph)
            px, py = (x + 1, y) if x < cols else (0, 0)
        if erase_from:
            total += move(after, (px, py, colour), erase_from, y) + len(ESC + "[K")
            px, py = erase_from, y
    total += move(after, (px, py, colour), cursor[0], cursor[1])
    return total, (cursor[0], cursor[1], colour)
