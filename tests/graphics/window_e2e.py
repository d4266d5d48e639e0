#!/usr/bin/env python3
"""The graphics window on a virtual X server with a window manager, checked from outside.

Starts Xvfb and openbox, puts the keyboard focus on a small xlogo window, runs the window driver
and checks with X tools and screenshots that the window opens beside the active window at the picture's size, leaves the focus where it
was (also when clicked), shows the surface pixel for pixel in the palette's colours, shows each
drawing at once, repaints what another window uncovered, sleeps while nothing happens, reopens
blank, lets the player close it while the program goes on, and outlives the loss of its X
connection.

Usage: window_e2e.py <window driver>
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from drivers import xdesktop
from drivers.colours import PALETTE
from drivers.tmux import Failure, check, cpu_seconds, wakeups

SCREEN = (1280, 1024)
TOOLS = ["Xvfb", "openbox", "xwd", "convert", "xdotool", "wmctrl", "xprop", "xwininfo", "xlogo",
         "xkill"]
# Generous limits for things to happen on a loaded machine; nothing is timed against them.
PATIENCE = 20.0



def gone_from_library(s):
    """Draws and asks whether a window shows, until the library has heard that it went: the
    window leaves the screen before its process's end reaches the program. Gives the last answer
    (shown, colour)."""
    deadline = time.monotonic() + 10
    while True:
        s.send("d")
        shown, colour = s.expect("alive")
        if shown == "0" or time.monotonic() > deadline:
            return shown, colour
        time.sleep(0.1)

def wait_for(what, probe):
    """Calls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + PATIENCE
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


class Session:
    def __init__(self, driver, work):
        self.driver_path = driver
        self.work = work
        self.dump = os.path.join(work, "surface.bin")
        self.processes = []
        self.env = dict(os.environ)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.driver = None
        self.driver_err = None
        self.desktop = None

    # --- processes -------------------------------------------------------------------------

    def spawn(self, args, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(args, env=self.env, **kw)
        self.processes.append(process)
        return process

    def run(self, *args):
        done = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=PATIENCE)
        return done.returncode, done.stdout

    def out(self, *args):
        code, text = self.run(*args)
        check(code == 0, "%s failed with status %d" % (" ".join(args), code))
        return text

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.driver_err:
            self.driver_err.close()
        if self.desktop:
            self.desktop.stop()

    def start_x(self):
        # Without backing store uncovered windows must repaint themselves.
        self.desktop = xdesktop.XDesktop(*SCREEN, backing_store=False, patience=PATIENCE * 3)
        self.desktop.start()
        self.env["DISPLAY"] = self.desktop.name

    # --- window queries --------------------------------------------------------------------

    def find(self, name):
        code, text = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name)
        ids = text.split()
        return int(ids[0]) if code == 0 and ids else None

    def focus(self):
        return int(self.out("xdotool", "getwindowfocus").strip())

    def active(self):
        text = self.out("xprop", "-root", "_NET_ACTIVE_WINDOW")
        found = re.search(r"0x[0-9a-f]+", text)
        return int(found.group(0), 16) if found else 0

    def geometry(self, window):
        text = self.out("xwininfo", "-id", str(window))
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", text).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
                value("Width"), value("Height"))

    def cardinals(self, window, prop):
        text = self.out("xprop", "-id", str(window), prop) if window else self.out(
            "xprop", "-root", prop)
        return [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []

    def frame(self, window):
        """The rectangle of the window with its decorations."""
        x, y, w, h = self.geometry(window)
        left, right, top, bottom = self.cardinals(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return (x - left, y - top, w + left + right, h + top + bottom)

    # --- the driver ------------------------------------------------------------------------

    def start_driver(self):
        self.driver_err = open(os.path.join(self.work, "driver.err"), "w+b")
        self.driver = self.spawn([self.driver_path, self.dump], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=self.driver_err)

    def driver_switches(self):
        """The times the driver has gone to sleep so far (its main thread)."""
        return wakeups(self.driver.pid)

    def driver_cpu(self):
        """Seconds of processor time the driver has used so far."""
        return cpu_seconds(self.driver.pid)

    def send(self, key):
        self.driver.stdin.write(key.encode())
        self.driver.stdin.flush()

    def expect(self, word):
        """Reads the driver's next report line, which must start with word."""
        line = b""
        deadline = time.monotonic() + PATIENCE
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.driver.stdout], [], [], max(left, 0))
            check(ready, "no '%s' from the driver" % word)
            byte = os.read(self.driver.stdout.fileno(), 1)
            check(byte, "the driver ended (status %s) before '%s'" % (self.driver.poll(), word))
            line += byte
        fields = line.decode().split()
        check(fields and fields[0] == word, "driver said %r, expected %s" % (line, word))
        return fields[1:]

    def ready(self, name):
        fields = self.expect("ready")
        check(fields[0] == name, "driver drew %s, expected %s" % (fields[0], name))
        check(fields[1] == "x11", "driver shows through %r, not x11" % fields[1])
        check(fields[4] == "1", "driver has no window")
        width, height = int(fields[2]), int(fields[3])
        with open(self.dump, "rb") as f:
            pixels = f.read()
        check(len(pixels) == width * height, "surface dump has the wrong size")
        return width, height, pixels

    # --- pictures --------------------------------------------------------------------------

    def screenshot(self):
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True,
                             timeout=PATIENCE, check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, capture_output=True,
                             timeout=PATIENCE, check=True).stdout
        # ImageMagick puts a comment line into the header.
        header = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        check(header and header.group(3) == b"255", "unexpected screenshot format")
        width, height = int(header.group(1)), int(header.group(2))
        return width, ppm[header.end():]


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def inside(a, b):
    return b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]


def pixel(shot, x, y):
    width, data = shot
    i = (y * width + x) * 3
    return tuple(data[i:i + 3])


def mismatches(shot, origin, view, surface, skip=(), only=None):
    """Pixels of the visible part of the surface whose colour on the screen is not the palette's."""
    width, height, pixels = surface
    ox, oy = origin
    vw, vh = min(view[0], width), min(view[1], height)
    rgb = [bytes(c) for c in PALETTE]
    bad = []
    for y in range(vh):
        row = pixels[y * width:y * width + vw]
        expected = b"".join(rgb[p] for p in row)
        start = ((oy + y) * shot[0] + ox) * 3
        if shot[1][start:start + vw * 3] == expected:
            continue
        for x in range(vw):
            sx, sy = ox + x, oy + y
            if any(r[0] <= sx < r[0] + r[2] and r[1] <= sy < r[1] + r[3] for r in skip):
                continue
            if only and not (only[0] <= sx < only[0] + only[2] and only[1] <= sy < only[1] + only[3]):
                continue
            if pixel(shot, sx, sy) != PALETTE[row[x]]:
                bad.append((x, y, row[x], pixel(shot, sx, sy)))
    return bad


def settled(s, origin, view, surface, skip):
    """A screenshot and its mismatches, once there are none or PATIENCE has passed: a window just
    maximized repaints when the X server's turn comes, on a loaded machine later."""
    deadline = time.monotonic() + PATIENCE
    while True:
        shot = s.screenshot()
        bad = mismatches(shot, origin, view, surface, skip=skip)
        if not bad or time.monotonic() > deadline:
            return shot, bad
        time.sleep(0.1)


def test(s):
    s.start_x()
    # On a loaded machine a client started while the window manager settles may never map;
    # another one is started then.
    logo = None
    for _ in range(3):
        client = s.spawn(["xlogo", "-geometry", "120x120+1100+860"])
        deadline = time.monotonic() + PATIENCE / 3
        while not logo and time.monotonic() < deadline:
            logo = s.find("xlogo")
            time.sleep(0.05)
        if logo:
            break
        client.kill()
    check(logo, "gave up waiting for xlogo")
    s.run("xdotool", "windowfocus", "--sync", str(logo))
    wait_for("xlogo to have the focus", lambda: s.focus() == logo)
    check(s.active() == logo, "xlogo is not the active window")

    s.start_driver()
    surface = s.ready("first")
    width, height, _ = surface
    check((width, height) == (826, 401), "surface %dx%d is not 826x401" % (width, height))
    window = wait_for("the LuMaNo window", lambda: s.find("LuMaNo"))

    def check_window(window):
        check(s.focus() == logo, "the window took the keyboard focus")
        check(s.active() == logo, "the window became the active window")
        state = s.out("xprop", "-id", str(window), "_NET_WM_STATE")
        check("MAXIMIZED" not in state, "the window is maximized: " + state.strip())
        # Beside the window that was active (the terminal's place), at factor 1, the whole
        # picture on the screen, inside the work area.
        check(s.geometry(window)[2:] == (width, height), "window %s is not the picture's %dx%d" % (
            s.geometry(window), width, height))
        frame, active = s.frame(window), s.frame(logo)
        check(not overlap(frame, active), "window %s covers the active window %s" % (frame, active))
        area = tuple(s.cardinals(None, "_NET_WORKAREA")[:4])
        check(inside(frame, area), "window %s is not inside the work area %s" % (frame, area))

    wait_for("the window to be shown", lambda: s.find("LuMaNo"))
    check_window(window)
    x, y, w, h = s.geometry(window)
    origin, view = (x, y), (w, h)

    # The picture: every visible pixel in its palette colour, apart from where xlogo may be.
    logo_frame = s.frame(logo)
    shot, bad = settled(s, origin, view, surface, skip=[logo_frame])
    check(not bad, "%d pixels differ from the surface, first %s" % (len(bad), bad[:5]))
    for (sx, sy), colour in [((0, 0), 15), ((50, 0), 15), ((51, 0), 0), ((700, 100), 15),
                             ((420, 250), 4), ((630, 250), 14), ((600, 250), 0),
                             ((420, 400), 9)]:
        check(pixel(shot, x + sx, y + sy) == PALETTE[colour],
              "surface pixel %d,%d shows %s, not colour %d" % (sx, sy, pixel(shot, x + sx, y + sy),
                                                               colour))
    text_pixels = sum(1 for p in surface[2] if p in (10, 13))
    check(text_pixels > 100, "no text drawn")

    # A click on the window leaves the focus with xlogo.
    s.out("xdotool", "mousemove", str(x + 300), str(y + 200), "click", "1")
    time.sleep(0.3)
    check(s.focus() == logo, "a click on the window took the keyboard focus")

    # Covered by xlogo and uncovered again: the window repaints while the program waits.
    s.out("xdotool", "windowactivate", "--sync", str(logo))
    s.out("xdotool", "windowmove", "--sync", str(logo), str(x + 540), str(y + 190))
    covered = s.frame(logo)
    wait_for("xlogo over the picture", lambda: mismatches(s.screenshot(), origin, view, surface,
                                                          only=covered))
    s.out("xdotool", "windowmove", "--sync", str(logo), "1100", "860")
    logo_frame = s.frame(logo)
    wait_for("the uncovered part repainted", lambda: not mismatches(
        s.screenshot(), origin, view, surface, skip=[logo_frame]))

    # Idle with the window open, the program sleeps until a window event or a key arrives: its
    # pump leaves nothing queued and needs no periodic call.
    before = s.driver_switches()
    time.sleep(2)
    woken = s.driver_switches() - before
    check(woken <= 10, "the idle program woke %d times in 2 s with its window open" % woken)

    # Each drawing call shows at once, even while the program then does not wait or pump.
    s.send("p")
    s.expect("drawn")
    shot = s.screenshot()
    for sx in (430, 615, 800):
        check(pixel(shot, x + sx, y + 390) == PALETTE[12],
              "line drawn before a stall is not on the screen at %d,390" % sx)
    s.send("x")
    surface = s.ready("first")

    # Reopened: a new window beside it without the focus, showing only the second picture.
    s.send("r")
    surface = s.ready("second")
    window = wait_for("the reopened window", lambda: s.find("LuMaNo"))
    check_window(window)
    x, y, w, h = s.geometry(window)
    origin, view = (x, y), (w, h)
    shot, bad = settled(s, origin, view, surface, skip=[logo_frame])
    check(not bad, "%d pixels differ from the reopened surface, first %s" % (len(bad), bad[:5]))
    check(pixel(shot, x + 560, y + 200) == PALETTE[11], "second picture's circle missing")
    check(pixel(shot, x + 825, y + 100) == PALETTE[0], "first picture still shown")

    # The player closes the window: it goes, the program goes on drawing into the surface.
    s.out("wmctrl", "-i", "-c", str(window))
    wait_for("the window to go", lambda: s.find("LuMaNo") is None)
    shown, colour = gone_from_library(s)
    check(shown == "0", "the library still reports a window")
    check(colour == "2", "drawing after the window went did not reach the surface")

    # The window's X connection killed: the window is gone as if closed, the program goes on and
    # sleeps; the next opening reaches the display afresh; it still ends cleanly and silently.
    s.send("r")
    s.ready("second")
    window = wait_for("the reopened window", lambda: s.find("LuMaNo"))
    s.out("xkill", "-id", str(window))
    wait_for("the killed window to go", lambda: s.find("LuMaNo") is None)
    shown, colour = gone_from_library(s)
    check(shown == "0", "the library still reports the killed window")
    check(colour == "2", "drawing after the connection went did not reach the surface")
    cpu = s.driver_cpu()
    before = s.driver_switches()
    time.sleep(2)
    check(s.driver_cpu() - cpu < 0.2, "the program spins after losing its connection")
    woken = s.driver_switches() - before
    check(woken <= 10, "the program woke %d times in 2 s after losing its connection" % woken)
    s.send("r")
    fields = s.expect("ready")
    check(fields[0] == "second" and fields[4] == "1", "not reopened after the loss: %s" % fields)
    wait_for("the window after the loss", lambda: s.find("LuMaNo"))
    s.send("d")
    check(s.expect("alive") == ["1", "2"], "drawing after the loss")

    s.send("q")
    s.expect("bye")
    check(s.driver.wait(timeout=PATIENCE) == 0, "driver did not end with status 0")
    s.driver_err.seek(0)
    said = s.driver_err.read()
    check(not said, "the program printed on standard error: %r" % said[:300])


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("missing tools: " + ", ".join(missing) +
              " (packages xvfb openbox x11-apps x11-utils imagemagick xdotool wmctrl)")
        return 1
    with tempfile.TemporaryDirectory() as work:
        session = Session(os.path.abspath(sys.argv[1]), work)
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
        try:
            test(session)
        except Failure as failure:
            print("FAIL: %s" % failure)
            return 1
        finally:
            session.close()
    print("window end-to-end test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
