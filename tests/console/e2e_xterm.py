"""A real xterm on a virtual display: black on white, the terminal answers the background query and
the menu comes on black, its lines standing out; on a dark background the terminal's own colour
stays behind the menu; tmux in a white xterm, which never answers, gets the menu on black too; and
so does GNU screen, where also the area a resize adds is on black and the farewell left on the
shell is there once."""

import os
import shutil
import subprocess
import tempfile
import time

from drivers.menu import MENU
from drivers.tmux import Display, check, main, window_geometry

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


def run_xterm(lumano, data_dir, background, check_screen, inside_tmux=False):
    with Display(800, 600) as d:
        env = d.env()
        env.pop("COLORFGBG", None)
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        title = "lumano-xterm-%d" % os.getpid()
        shot = os.path.join(tempfile.mkdtemp(prefix="lumano-xterm-"), "screen.png")
        command = [lumano]
        socket = "lumano-xterm-tmux-%d" % os.getpid()
        if inside_tmux:
            # tmux never answers the background question for the terminal around it.
            env.pop("TMUX", None)
            command = ["tmux", "-L", socket, "-f", "/dev/null", "new-session", lumano]
        xterm = subprocess.Popen(
            ["xterm", "-bg", background, "-fg", "black" if background == "white" else "white",
             "-geometry", "80x25+0+0", "-b", "0", "-title", title, "-e"] + command,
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
            if inside_tmux:
                subprocess.run(["tmux", "-L", socket, "kill-server"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)


def screen_in_xterm(lumano, data_dir):
    """GNU screen (default configuration: no alternate screen) in a white xterm: the menu on black,
    the area a resize adds beside and below the window on black too, and the farewell on the
    shell once."""
    with Display(1000, 800) as d:
        tmp = tempfile.mkdtemp(prefix="lumano-screen-")
        os.chmod(tmp, 0o700)
        env = d.env()
        env.pop("COLORFGBG", None)
        env.pop("STY", None)
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", SCREENDIR=tmp)
        title = "lumano-screen-%d" % os.getpid()
        xterm = subprocess.Popen(
            ["xterm", "-bg", "white", "-fg", "black", "-geometry", "80x25+0+0", "-b", "0",
             "-title", title, "-e", "screen", "-S", "game", "-c", "/dev/null", "-h", "1000",
             "bash", "--norc", "-c", "%s; exec bash --norc" % lumano],
            cwd=data_dir, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

        def screen_cmd(*args):
            return subprocess.run(["screen", "-S", "game", "-X"] + list(args), env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        try:
            def shown(check_screen, what, timeout=30):
                deadline = time.time() + timeout
                while True:
                    geometry = window_geometry(d.name, title)
                    why = "no xterm window"
                    if geometry:
                        why = check_screen(d.screenshot(), geometry)
                        if why is None:
                            return geometry
                    check(time.time() < deadline, "%s: %s" % (what, why))
                    time.sleep(0.2)

            def menu(image, geometry):
                if stands_out(image, geometry, 10) < 20:
                    return "the menu does not stand out"
                behind, _ = row_band(image, geometry, 10)
                return None if luminance(behind) < 0.1 else "row 10 is on %s" % (behind,)

            geometry = shown(menu, "the menu in screen")
            cell_w, cell_h = geometry[2] // 80, geometry[3] // 25
            xid = subprocess.run(["xdotool", "search", "--name", title], env=env,
                                 stdout=subprocess.PIPE, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowsize", xid, str(100 * cell_w + 4),
                            str(30 * cell_h + 4)], env=env, check=True)

            def grown(image, geometry):
                x0, y0, w, h = geometry
                if w < 95 * cell_w:
                    return "not resized yet"
                # Right of the window's 80 columns and below its 25 rows: black, not white.
                probes = [(x0 + 90 * cell_w, y0 + 10 * cell_h), (x0 + 10 * cell_w, y0 + 27 * cell_h),
                          (x0 + 90 * cell_w, y0 + 27 * cell_h)]
                white = [p for p in probes if luminance(image.pixel(*p)) > 0.5]
                return "the area the resize added is white at %s" % white if white else None

            shown(grown, "the resized screen")
            screen_cmd("stuff", MENU.exit + "\n")
            copy = os.path.join(tmp, "copy.txt")

            def farewell_once():
                screen_cmd("hardcopy", "-h", copy)
                if not os.path.exists(copy):
                    return False
                with open(copy, errors="replace") as f:
                    text = f.read()
                # The shell's prompt after it.
                return text if "by: Lucija" in text and text.split("by: Lucija")[-1].split(
                    "\n", 1)[-1].strip() else False

            deadline = time.time() + 20
            text = farewell_once()
            while not text:
                check(time.time() < deadline, "no shell after the farewell in screen: %r" % (
                    open(copy, errors="replace").read()[-800:] if os.path.exists(copy) else None))
                time.sleep(0.2)
                text = farewell_once()
            check(text.count("Dovidjenja") == 1, "screen: the farewell is on the shell %d times:\n%s"
                  % (text.count("Dovidjenja"), text))
        finally:
            screen_cmd("quit")
            xterm.terminate()
            xterm.wait(timeout=10)
            shutil.rmtree(tmp, ignore_errors=True)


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
    # tmux in a white xterm says nothing of the background: on black all the same, so the menu's
    # text never is white on white.
    run_xterm(lumano, data_dir, "white", light, inside_tmux=True)
    check(shutil.which("screen"), "screen is not installed")
    screen_in_xterm(lumano, data_dir)


if __name__ == "__main__":
    main(test)
