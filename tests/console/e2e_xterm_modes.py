"""A real xterm on a virtual display, set the way some terminals are by default: the mouse wheel
made into arrow keys on the alternate screen (alternate scroll) changes nothing in Sokoban, and an
xterm of 24 rows that allows it is grown to 25 while the game runs and given its size back."""

import os
import subprocess
import tempfile
import time

from drivers.menu import MENU
from drivers.tmux import Display, check, main, window_geometry


def start_xterm(d, lumano, data_dir, title, rows, resources):
    env = d.env()
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("COLORFGBG", None)
    # A font with the blocks and faces, so that a step shows.
    args = ["xterm", "-fa", "Monospace", "-fs", "9", "-geometry", "80x%d+0+0" % rows, "-b", "0",
            "-title", title]
    for resource in resources:
        args += ["-xrm", resource]
    # The shell keeps the window open after the game, so that its size can be read then.
    args += ["-e", "sh", "-c", '"$0"; echo done > "$1"; exec sleep 100000', lumano,
             os.path.join(tempfile.mkdtemp(prefix="lumano-xterm-"), "done")]
    return subprocess.Popen(args, cwd=data_dir, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), args[-1]


def wait(what, condition, timeout=30):
    deadline = time.time() + timeout
    while not condition():
        check(time.time() < deadline, what)
        time.sleep(0.2)


def inside(image, geometry):
    """The pixels of the terminal's own area, without the frame the window manager draws."""
    x0, y0, width, height = geometry
    return b"".join(image.data[(y * image.width + x0) * 3:(y * image.width + x0 + width) * 3]
                    for y in range(y0, y0 + height))


def settled_picture(d, geometry):
    last = None
    while True:
        now = inside(d.screenshot(), geometry)
        if now == last:
            return now
        last = now
        time.sleep(0.5)


def xdotool(d, *args):
    subprocess.run(["xdotool"] + list(args), env=d.env(), check=True)


def wheel(lumano, data_dir):
    with Display(800, 600) as d:
        title = "lumano-wheel-%d" % os.getpid()
        xterm, _ = start_xterm(d, lumano, data_dir, title, 25, ["XTerm*alternateScroll: true"])
        try:
            wait("no xterm window", lambda: window_geometry(d.name, title))
            x, y, width, height = window_geometry(d.name, title)
            xdotool(d, "mousemove", str(x + width // 2), str(y + height // 2))
            time.sleep(1.5)
            # To Sokoban's first level: the menu reads a line, the help any key.
            xdotool(d, "type", "--delay", "50", "1\r")
            time.sleep(1)
            xdotool(d, "type", "k")
            time.sleep(1.5)
            geometry = window_geometry(d.name, title)
            before = settled_picture(d, geometry)
            for button in ("4", "5", "4"):
                xdotool(d, "click", button)
                time.sleep(0.3)
            time.sleep(1)
            check(settled_picture(d, geometry) == before, "a wheel notch changed the picture")
            # The keys still play: the help key changes it.
            xdotool(d, "type", "h")
            wait("the help key after the wheel changed nothing",
                 lambda: inside(d.screenshot(), geometry) != before, 10)
        finally:
            xterm.terminate()
            xterm.wait(timeout=10)


def rows_asked(lumano, data_dir):
    with Display(800, 600) as d:
        # The height of 24 rows, from an xterm that runs no game.
        title = "lumano-rows-%d" % os.getpid()
        plain = subprocess.Popen(["xterm", "-fa", "Monospace", "-fs", "9", "-geometry", "80x24+0+300", "-b", "0", "-title",
                                  title + "-plain", "-e", "sleep", "100000"], env=d.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xterm, done = start_xterm(d, lumano, data_dir, title, 24, ["XTerm*allowWindowOps: true"])
        try:
            wait("no plain xterm",
                 lambda: (window_geometry(d.name, title + "-plain") or (0, 0, 0, 0))[3] > 100)
            time.sleep(1)
            rows24 = window_geometry(d.name, title + "-plain")[3]
            # The game asks for 25 rows at once: the window grows by a row.
            wait("the xterm did not grow from %d pixels" % rows24,
                 lambda: (window_geometry(d.name, title + "\"") or (0, 0, 0, 0))[3] > rows24)
            x, y, width, height = window_geometry(d.name, title + '"')
            xdotool(d, "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
            time.sleep(0.5)
            xdotool(d, "type", "--delay", "50", MENU.exit + "\r")
            wait("the game did not end", lambda: os.path.exists(done), 20)
            try:
                wait("", lambda: window_geometry(d.name, title + '"')[3] == rows24, 10)
            except Exception:
                check(False, "the xterm kept %d pixels; 24 rows are %d" % (
                    window_geometry(d.name, title + '"')[3], rows24))
        finally:
            for process in (xterm, plain):
                process.terminate()
                process.wait(timeout=10)


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    wheel(lumano, data_dir)
    rows_asked(lumano, data_dir)


if __name__ == "__main__":
    main(test)
