"""A real xterm on a virtual display: black on white, the terminal answers the background query and
the menu comes on black, its lines standing out; on a dark background the terminal's own colour
stays behind the menu."""

import os
import shutil
import subprocess
import tempfile
import time

from lumano_menu import MENU
from lumano_tmux import Display, check, main, window_geometry

# The menu's rows: its title, the choices and the question.
MENU_ROWS = tuple(row for row, _, _, _ in MENU.spans() if row not in (7, MENU.prompt_row))


def luminance(rgb):
    r, g, b = (c / 255.0 for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def row_band(image, geometry, row):
    """The pixels of one text row of the terminal: its most common colour and all of them."""
    x0, y0, width, height = geometry
    cell = height // 25
    pixels = [image.pixel(x, y) for y in range(y0 + (row - 1) * cell, y0 + row * cell)
              for x in range(x0, x0 + width)]
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get), pixels


def stands_out(image, geometry, row):
    """The number of the row's pixels that differ clearly from what is behind them."""
    behind, pixels = row_band(image, geometry, row)
    return sum(1 for p in pixels if abs(luminance(p) - luminance(behind)) > 0.4)


def run_xterm(lumano, data_dir, background, check_screen):
    with Display(800, 600) as d:
        env = d.env()
        env.pop("COLORFGBG", None)
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        title = "lumano-xterm-%d" % os.getpid()
        shot = os.path.join(tempfile.mkdtemp(prefix="lumano-xterm-"), "screen.png")
        xterm = subprocess.Popen(
            ["xterm", "-bg", background, "-fg", "black" if background == "white" else "white",
             "-geometry", "80x25+0+0", "-b", "0", "-title", title, "-e", lumano],
            cwd=data_dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 30
            why = "no xterm window"
            while True:
                geometry = window_geometry(d.name, title)
                if geometry and geometry[2] >= 80 * 4 and geometry[3] >= 25 * 8:
                    image = d.screenshot(shot)
                    why = check_screen(image, geometry)
                    if why is None:
                        shutil.rmtree(os.path.dirname(shot), ignore_errors=True)
                        return
                check(xterm.poll() is None, "xterm ended with status %s" % xterm.returncode)
                check(time.time() < deadline, "%s (on %s; the screen is in %s)"
                      % (why, background, shot))
                time.sleep(0.2)
        finally:
            xterm.terminate()
            xterm.wait(timeout=10)


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)

    def light(image, geometry):
        for row in MENU_ROWS:
            behind, _ = row_band(image, geometry, row)
            if luminance(behind) > 0.1:
                return "row %d is on %s, not on black" % (row, behind)
            if stands_out(image, geometry, row) < 20:
                return "row %d does not stand out" % row
        return None

    def dark(image, geometry):
        for row in MENU_ROWS:
            behind, _ = row_band(image, geometry, row)
            if behind != (0x20, 0x30, 0x40):
                return "row %d is on %s, not on the terminal's own #203040" % (row, behind)
            if stands_out(image, geometry, row) < 20:
                return "row %d does not stand out" % row
        return None

    run_xterm(lumano, data_dir, "white", light)
    run_xterm(lumano, data_dir, "#203040", dark)


if __name__ == "__main__":
    main(test)
