"""What the window's end-to-end tests need beside the shared helpers: X calls that may meet a window
already gone, rectangles of windows with their frames, a display that accepts and never answers,
and lumano in a real xterm."""

import contextlib
import os
import re
import shutil
import signal
import socket
import subprocess
import time

import lumano_tmux as lt
import xdesktop
from lumano_tmux import check


def quiet(display, *args):
    """An X tool's output, "" when it fails (the window went meanwhile, the server is gone)."""
    try:
        done = subprocess.run(list(args), env=dict(os.environ, DISPLAY=display),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        return ""
    return done.stdout if done.returncode == 0 else ""


def lumano_windows(display):
    """X ids of every LuMaNo window, mapped or not."""
    tree = quiet(display, "xwininfo", "-root", "-tree")
    return [int(w, 16) for w in re.findall(r'^\s*(0x[0-9a-f]+) "LuMaNo":', tree, re.M)]


def xkill(display, window):
    """xkill on the window; nothing when it is gone already."""
    quiet(display, "xkill", "-id", str(window))


def frame(display, window):
    """(x, y, w, h) of the window with its window manager's frame, or None when it is gone."""
    info = quiet(display, "xwininfo", "-id", str(window))
    values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M))
    if "Width" not in values:
        return None
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    w, h = int(values["Width"]), int(values["Height"])
    extents = quiet(display, "xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    l, r, t, b = ([int(n) for n in re.findall(r"\d+", extents.split("=", 1)[1])]
                  if "=" in extents else [0, 0, 0, 0])
    return (x - l, y - t, w + l + r, h + t + b)


def client(display, window):
    """(x, y, w, h) of the window's own area on the screen, or None when it is gone."""
    info = quiet(display, "xwininfo", "-id", str(window))
    values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M))
    if "Width" not in values:
        return None
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def wait(what, probe, timeout=0, process=None):
    """probe()'s first true value; gives up after xdesktop.PATIENCE (or `timeout` if longer), and
    at once when `process` (a Popen) has ended, naming what it waited for."""
    started, deadline = time.monotonic(), xdesktop.until(timeout)
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise lt.Failure("gave up waiting for %s: %s ended with status %s"
                             % (what, process.args[-1] if isinstance(process.args, list)
                                else process.args, process.returncode))
        check(time.monotonic() < deadline, "gave up waiting for %s after %.0fs"
              % (what, time.monotonic() - started))
        time.sleep(0.05)


@contextlib.contextmanager
def hung_display():
    """An X display name whose server accepts the connection and never answers: its number is
    claimed as the desktops' own numbers are, so no test beside this one listens on its port."""
    def usable(number, claim):
        try:
            server.bind(("127.0.0.1", 6000 + number))
        except OSError:
            return False
        return True
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        claimed = xdesktop.claim_number(usable)
        check(claimed, "no display number of %d-%d could be claimed"
              % (xdesktop.OWN_NUMBERS[0], xdesktop.OWN_NUMBERS[-1]))
        number, claim = claimed
        with claim:
            server.listen(16)
            yield "127.0.0.1:%d" % number, server
    finally:
        server.close()


class XtermSession(lt.Session):
    """lumano in tmux in a real xterm on `screen` at `geometry`: the xterm started it, so it has
    the xterm's WINDOWID as a player's terminal gives it. Driven and read through tmux."""

    def __init__(self, lumano, data_dir, screen, geometry="80x25+0+0", xterm_args=()):
        super().__init__(lumano, data_dir, display=screen.name, command=os.path.abspath(lumano))
        self.screen_ = screen
        self.geometry = geometry
        self.xterm_args = list(xterm_args)
        self.xterm = None

    def __enter__(self):
        check(shutil.which("xterm"), "xterm is not installed")
        conf = lt.tmux_conf(self.tmp)
        env = dict(self.screen_.env(), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.xterm = subprocess.Popen(
            ["xterm", "-geometry", self.geometry] + self.xterm_args + ["-e", "tmux", "-L", self.socket, "-f", conf,
             "new-session", "-s", "game", "-c", self.data_dir, self.lumano],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait("tmux in the xterm", lambda: subprocess.run(
            ["tmux", "-L", self.socket, "has-session", "-t", "game"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0)
        return self

    def close(self):
        super().close()
        if self.xterm and self.xterm.poll() is None:
            self.xterm.send_signal(signal.SIGTERM)
            try:
                self.xterm.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xterm.kill()
                self.xterm.wait()

    def columns(self):
        """The terminal's width in columns, as tmux in it has it now."""
        return int(self.tmux("display", "-p", "-t", "game", "#{window_width}").strip())

    def xterm_window(self):
        """The xterm's X id (its WINDOWID), once it has mapped."""
        out = quiet(self.display, "xdotool", "search", "--pid", str(self.xterm.pid))
        ids = [int(w) for w in out.split()]
        return ids[0] if ids else None


def helpers(pid):
    """The process ids of the program's children (its window process)."""
    out = subprocess.run(["pgrep", "-P", str(pid)], stdout=subprocess.PIPE, text=True).stdout
    return [int(p) for p in out.split()]
