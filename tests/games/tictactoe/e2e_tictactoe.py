"""Krizic kruzic end to end: the launcher, the rules, the sign choice and a whole match, with the
board window on a virtual X display, then back to the menu."""

import os
import time

from drivers import tmux
from drivers.colours import BLACK, PALETTE, WHITE
from drivers.rounds import choose_exit, field, wait_row
from drivers.tmux import check

# The signs come in any colour but black.
SIGN_COLOURS = set(PALETTE[1:])


def box(image, x0, y0, x, y, size):
    return {image.pixel(x0 + x + dx, y0 + y + dy) for dx in range(size) for dy in range(size)}


def white_at_start(s, y):
    """Whether row y's text starts in white."""
    row = s.row(y)
    first = len(row) - len(row.lstrip())
    return bool(row.strip()) and s.colour(first + 1, y) == 15


def test(lumano, data_dir):
    with tmux.Display() as display, \
            tmux.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("2")

        s.wait_for("KRIZIC KRUZIC - PRAVILA IGRE")
        with open(os.path.join(data_dir, "Krizickruzic", "pravila.txt")) as f:
            rules = f.read().splitlines()
        for y, line in enumerate(rules, 1):
            check(s.row(y) == line.rstrip(), "rules row %d: %r" % (y, s.row(y)))
        check(s.colour(27, 2) == 15, "the rules are white")
        s.type("k")

        s.wait_for("Zelite li biti X ili O?")
        check(s.row(3) == field(" Zelite li biti X ili O?", 45), "question row: %r" % s.row(3))
        s.send_line("q")
        wait_row(s, 7, field(" Unijeli ste krivi znak!", 46))
        wait_row(s, 7, "")  # asked again on a cleared screen
        s.send_line("x")
        wait_row(s, 7, field(" Igrac 2: O", 41))

        s.wait_for("Unosite pozicije od 1 do 9", timeout=10)
        check(s.row(2) == field(" Unosite pozicije od 1 do 9", 49), "header: %r" % s.row(2))
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        wait_row(s, 4, p1)
        geometry = None
        deadline = time.time() + 10
        while geometry is None and time.time() < deadline:
            geometry = tmux.window_geometry(display.name)
            time.sleep(0.1)
        check(geometry is not None, "the board window did not open")

        # Player 1 takes the top row; player 2 tries player 1's cell first.
        y = 4
        for player, cell in [(p1, "1"), (p2, "1"), (p2, "4"), (p1, "2"), (p2, "5"), (p1, "3")]:
            wait_row(s, y, player)
            s.send_line(cell)
            wait_row(s, y, player + cell)
            if (player, cell) == (p2, "1"):
                wait_row(s, y + 2, field(" Unijeli ste iskoristenu poziciju", 55))
                y += 2
            y += 2
        wait_row(s, y, field(" Igrac 1 je pobjedio", 45))
        wait_row(s, y + 2, field(" Igrac 2 je luzerrrrr!!!", 49))
        check(s.colour(31, 4) == 14, "player 1's prompt is yellow")
        check(s.colour(31, 6) == 12, "player 2's prompt is light red")
        check(white_at_start(s, y) and white_at_start(s, y + 2), "the verdict is white")

        x0, y0, width, height = tmux.window_geometry(display.name)
        check(width >= 826 and height >= 401, "window too small: %dx%d" % (width, height))

        def board_wrong(shot):
            """What the board in the screenshot lacks, or None."""
            for x, yy in [(520, 100), (520, 250), (520, 400), (620, 150), (420, 200),
                          (600, 200), (720, 200), (470, 300), (720, 300)]:
                if shot.pixel(x0 + x, y0 + yy) != WHITE:
                    return "grid line at (%d, %d)" % (x, yy)
            # (The picture is 826 x 401: the line's last pixel, at y 400, is its bottom row.)
            for x, yy in [(519, 250), (521, 250), (570, 199), (570, 201), (721, 200), (720, 150)]:
                if shot.pixel(x0 + x, y0 + yy) != BLACK:
                    return "beside the grid at (%d, %d)" % (x, yy)
            # Cell 1 holds player 1's X in one colour of the palette; cell 6 is empty.
            sign = box(shot, x0, y0, 460, 140, 32) - {BLACK}
            if not (len(sign) == 1 and sign <= SIGN_COLOURS):
                return "sign colours in cell 1: %s" % sign
            if box(shot, x0, y0, 660, 240, 32) != {BLACK}:
                return "cell 6 is empty"
            if box(shot, x0, y0, 622, 202, 16) != {BLACK, WHITE}:
                return "cell 6 shows its number"
            return None

        # The X server draws what it was sent when its turn comes: on a loaded machine later.
        deadline = time.time() + 10
        while True:
            wrong = board_wrong(display.screenshot(os.environ.get("LUMANO_E2E_SHOT")))
            if wrong is None or time.time() > deadline:
                break
            time.sleep(0.2)
        check(wrong is None, wrong)

        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")
        s.wait_until(lambda: tmux.window_geometry(display.name) is None,
                     what="the board window closing")
        check("Igrac" not in s.text(), "the console was cleared")
        choose_exit(s)


if __name__ == "__main__":
    tmux.main(test)
