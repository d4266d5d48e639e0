"""The console's 16 colours, and the reader of tmux's coloured screen dumps (`capture-pane -p -e`),
for the end-to-end tests and the README's screenshots."""

import re
from typing import NamedTuple, Optional, Tuple, Union

# The console's colours 0-15 as the window shows them (red, green, blue).
PALETTE = [(0, 0, 0), (0, 0, 168), (0, 168, 0), (0, 168, 168), (168, 0, 0), (168, 0, 168),
           (168, 84, 0), (168, 168, 168), (84, 84, 84), (84, 84, 252), (84, 252, 84),
           (84, 252, 252), (252, 84, 84), (252, 84, 252), (252, 252, 84), (252, 252, 252)]
BLACK, WHITE = PALETTE[0], PALETTE[15]

# Terminal colour 0-7 (SGR 30-37: black red green yellow blue magenta cyan white) -> console
# colour (black blue green cyan red magenta brown light grey): the terminal counts red as 1, the
# console counts blue as 1.
TERMINAL_TO_CONSOLE = [0, 4, 2, 6, 1, 5, 3, 7]


def console_colour(n):
    """The console colour of terminal colour n (0-15): the same bright bit, another order."""
    return TERMINAL_TO_CONSOLE[n & 7] + (n & 8)


# A terminal colour: None for the terminal's own, a colour number 0-255, or (red, green, blue).
Colour = Optional[Union[int, Tuple[int, int, int]]]


class Cell(NamedTuple):
    glyph: str
    fg: Colour
    bg: Colour
    bold: bool
    reverse: bool


def read_dump(text, cols, rows):
    """Rows of cols Cells from `capture-pane -p -e`, the colours as the terminal numbers them.
    tmux repeats no attribute that an earlier line set, so the state runs on from line to line;
    it leaves out a line's trailing blanks, which keep the background in force and show no
    foreground."""
    fg = bg = None
    bold = reverse = False
    grid = []
    for line in text.split("\n")[:rows]:
        cells = []
        for part in re.split(r"(\x1b\[[0-9;:]*m)", line):
            if not part.startswith("\x1b["):
                cells += [Cell(ch, fg, bg, bold, reverse) for ch in part]
                continue
            codes = [int(c) if c.isdigit() else 0 for c in re.split("[;:]", part[2:-1])]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg = bg = None
                    bold = reverse = False
                elif c == 1:
                    bold = True
                elif c == 22:
                    bold = False
                elif c == 7:
                    reverse = True
                elif c == 27:
                    reverse = False
                elif 30 <= c <= 37:
                    fg = c - 30
                elif 90 <= c <= 97:
                    fg = c - 90 + 8
                elif c == 39:
                    fg = None
                elif 40 <= c <= 47:
                    bg = c - 40
                elif 100 <= c <= 107:
                    bg = c - 100 + 8
                elif c == 49:
                    bg = None
                elif c in (38, 48) and i + 1 < len(codes):
                    colour = None
                    if codes[i + 1] == 5 and i + 2 < len(codes):
                        colour = codes[i + 2]
                        i += 2
                    elif codes[i + 1] == 2 and i + 4 < len(codes):
                        colour = tuple(codes[i + 2:i + 5])
                        i += 4
                    if c == 38:
                        fg = colour
                    else:
                        bg = colour
                i += 1
        cells = cells[:cols]
        cells += [Cell(" ", None, bg, False, False)] * (cols - len(cells))
        grid.append(cells)
    grid += [[Cell(" ", None, None, False, False)] * cols] * (rows - len(grid))
    return grid
