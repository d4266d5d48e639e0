"""What the window's end-to-end tests need beside the shared helpers: X calls that may meet a window
already gone, rectangles of windows with their frames, a display that accepts and never answers,
a screen of a given size and dots per inch, and lumano in a real xterm."""

import contextlib
import fcntl
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import lumano_tmux as lt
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


def wait(what, probe, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        check(time.monotonic() < deadline, "gave up waiting for " + what)
        time.sleep(0.05)


# Display numbers 540-579 (ports 6540-6579) are this file's own: nothing else here listens on
# TCP, and each number is claimed with a lock so tests side by side never share one.
HUNG_DISPLAYS = range(540, 580)


@contextlib.contextmanager
def hung_display():
    """An X display name whose server accepts the connection and never answers."""
    for number in HUNG_DISPLAYS:
        lock = open(os.path.join(tempfile.gettempdir(), "lumano-hung-display-%d.lock" % number),
                    "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            lock.close()
            continue
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            server.bind(("127.0.0.1", 6000 + number))
        except OSError:
            server.close()
            lock.close()
            continue
        server.listen(16)
        try:
            yield "127.0.0.1:%d" % number, server
        finally:
            server.close()
            lock.close()
        return
    raise lt.Failure("no free display number in %s" % HUNG_DISPLAYS)


class Screen:
    """Xvfb of a given size and dots per inch with openbox when asked, on a display number of
    Xvfb's own choosing, or on one of `CLAIMED` locked for this screen alone when it is to be
    restarted on the same number (a number Xvfb chose could be taken by another test's Xvfb
    while the server is down)."""

    CLAIMED = range(580, 620)

    def __init__(self, width=1280, height=1024, dpi=96, wm=True, restartable=False):
        self.width, self.height, self.dpi, self.wm = width, height, dpi, wm
        self.restartable = restartable
        self.xvfb = self.openbox = None
        self.lock = None
        self.name = None

    def __enter__(self):
        if self.restartable:
            for number in self.CLAIMED:
                lock = open(os.path.join(tempfile.gettempdir(),
                                         "lumano-claimed-display-%d.lock" % number), "w")
                try:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except OSError:
                    lock.close()
                    continue
                self.lock, self.name = lock, ":%d" % number
                break
            check(self.name, "no display number free in %s" % self.CLAIMED)
        try:
            self.start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def start(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb"] + ([self.name] if self.name else []) +
            ["-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-dpi", str(self.dpi), "-nolisten", "tcp",
             # a client that goes as openbox comes must not take the server through a reset
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            check(select.select([read_end], [], [], 60)[0], "Xvfb gave no display number")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb ended before giving a display number")
            number += chunk
        os.close(read_end)
        self.name = ":%d" % int(number)
        if self.wm:
            log = tempfile.TemporaryFile()
            self.openbox = subprocess.Popen(["openbox"], env=self.env(), stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
            # Its supporting window is up before it manages windows; the work area comes after.
            deadline = time.monotonic() + 60
            while "=" not in quiet(self.name, "xprop", "-root", "_NET_WORKAREA"):
                if self.openbox.poll() is not None or time.monotonic() > deadline:
                    log.seek(0)
                    raise lt.Failure("openbox did not come up on %s (status %s): %s" % (
                        self.name, self.openbox.poll(), log.read().decode(errors="replace")))
                time.sleep(0.05)
            log.close()

    def kill_server(self):
        """The X server goes away at once, as when a desktop session ends."""
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.kill()
        if self.xvfb:
            self.xvfb.wait()

    def restart_server(self):
        """A new X server and window manager on the same display."""
        self.kill_server()
        if self.openbox:
            self.openbox.kill()
            self.openbox.wait()
        self.start()

    def __exit__(self, *exc):
        for process in (self.openbox, self.xvfb):
            if process and process.poll() is None:
                process.terminate()
        for process in (self.openbox, self.xvfb):
            if not process:
                continue
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if self.lock:
            self.lock.close()
        return False

    def env(self):
        env = dict(os.environ, DISPLAY=self.name)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def window_id(self):
        """The X id of the shown (mapped) LuMaNo window, or None."""
        for window in lumano_windows(self.name):
            if "Map State: IsViewable" in quiet(self.name, "xwininfo", "-id", str(window)):
                return window
        return None

    def screenshot(self):
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.name],
                             stdout=subprocess.PIPE, check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, stdout=subprocess.PIPE,
                             check=True).stdout
        return lt.Image(ppm)


class XtermSession(lt.Session):
    """lumano in tmux in a real xterm on `screen` at `geometry`: the xterm started it, so it has
    the xterm's WINDOWID as a player's terminal gives it. Driven and read through tmux."""

    def __init__(self, lumano, data_dir, screen, geometry="80x25+0+0"):
        super().__init__(lumano, data_dir, display=screen.name, command=os.path.abspath(lumano))
        self.screen_ = screen
        self.geometry = geometry
        self.xterm = None

    def __enter__(self):
        check(shutil.which("xterm"), "xterm is not installed")
        conf = os.path.join(self.tmp, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n")
            f.write('set -g default-terminal "tmux-256color"\n')
        env = dict(self.screen_.env(), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.xterm = subprocess.Popen(
            ["xterm", "-geometry", self.geometry, "-e", "tmux", "-L", self.socket, "-f", conf,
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

    def xterm_window(self):
        """The xterm's X id (its WINDOWID), once it has mapped."""
        out = quiet(self.display, "xdotool", "search", "--pid", str(self.xterm.pid))
        ids = [int(w) for w in out.split()]
        return ids[0] if ids else None
