"""What the window's end-to-end tests need beside the shared helpers: X calls that may meet a window
already gone, rectangles of windows with their frames, a display that accepts and never answers,
lumano in a real xterm or in foot, Wayland compositors nested in Xvfb (sway, weston, mutter), and
the count of the game's text cells a picture covers in a screenshot."""

import contextlib
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from drivers import tmux as lt
from drivers import xdesktop
from drivers.tmux import check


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


def lit(screen, window, taken=None):
    """How many of the window's pixels are not black (the gallows' strokes); `taken` gets the
    moment just before the screen was read."""
    where = client(screen.name, window)
    if not where:
        return 0
    x, y, w, h = where
    if taken is not None:
        taken.append(time.monotonic())
    shot = screen.screenshot()
    rows = (shot.data[((y + j) * shot.width + x) * 3:((y + j) * shot.width + x + w) * 3]
            for j in range(h))
    return sum(1 for row in rows for i in range(0, len(row), 3) if row[i:i + 3] != b"\0\0\0")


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


# -- Where the game's text is under a picture ----------------------------------------------------
# The terminal gets a background (and colour 0) of its own: a text cell whose pixels hold none of
# it in a screenshot is covered by something else.

BACKGROUND = (0x20, 0x30, 0x40)


def text_cells(lines):
    """(col, row) from 0 of every cell that holds a glyph."""
    return [(c, r) for r, line in enumerate(lines) for c, ch in enumerate(line) if ch != " "]


def covered(shot, grid, text):
    """How many of the text cells (col, row from 0) have none of the background left in the
    screenshot; grid = (x, y, cell width, cell height) of the terminal's cells on the screen."""
    x0, y0, cw, ch = grid
    bg = bytes(BACKGROUND)
    count = 0
    for col, row in text:
        found = False
        for y in range(y0 + row * ch, y0 + (row + 1) * ch):
            start = (y * shot.width + x0 + col * cw) * 3
            if bg in bytes(shot.data[start:start + cw * 3]):
                found = True
                break
        count += not found
    return count


def lit_beside(shot, grid, cols, rows, text):
    """Pixels of the picture's colours (neither the background nor black) in the terminal's
    cells that hold no text."""
    x0, y0, cw, ch = grid
    taken = set(text)
    count = 0
    for row in range(rows):
        for col in range(cols):
            if (col, row) in taken:
                continue
            for y in range(y0 + row * ch, y0 + (row + 1) * ch, 2):
                for x in range(x0 + col * cw, x0 + (col + 1) * cw, 2):
                    p = shot.pixel(x, y)
                    if p != BACKGROUND and p != (0, 0, 0):
                        count += 1
    return count


def background_box(shot):
    """(x, y, w, h) of the pixels of the terminal's background in the screenshot (its cells and
    the padding round them), or None where there are none."""
    bg = bytes(BACKGROUND)
    rows = [y for y in range(0, shot.height, 2)
            if bg in bytes(shot.data[y * shot.width * 3:(y + 1) * shot.width * 3])]
    if not rows:
        return None
    left, right = shot.width, -1
    for y in rows:
        line = bytes(shot.data[y * shot.width * 3:(y + 1) * shot.width * 3])
        at = line.find(bg)
        while at >= 0 and at % 3:
            at = line.find(bg, at + 1)
        end = line.rfind(bg)
        while end >= 0 and end % 3:
            end = line.rfind(bg, 0, end + 2)
        if at >= 0:
            left = min(left, at // 3)
        if end >= 0:
            right = max(right, end // 3)
    top = rows[0]
    while top > 0 and bg in bytes(shot.data[(top - 1) * shot.width * 3:top * shot.width * 3]):
        top -= 1
    bottom = rows[-1]
    while bottom + 1 < shot.height and bg in bytes(
            shot.data[(bottom + 1) * shot.width * 3:(bottom + 2) * shot.width * 3]):
        bottom += 1
    return (left, top, right - left + 1, bottom - top + 1)


def black_inside(shot, box):
    """Pure black pixels (the picture's colour 0, which the terminal never shows) inside box,
    sampled every other pixel both ways."""
    x0, y0, w, h = box
    return sum(1 for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)
               if shot.pixel(x, y) == (0, 0, 0))


def foot_config(folder, size=11, extra=""):
    """A foot.ini in `folder` for counting covered cells: no padding (the cells start at the
    window's corner), the background of its own; returns its path."""
    path = os.path.join(folder, "foot.ini")
    with open(path, "w") as f:
        f.write("font=monospace:size=%d\npad=0x0\n%s[colors]\nbackground=%02x%02x%02x\n"
                "regular0=%02x%02x%02x\n" % ((size, extra) + BACKGROUND + BACKGROUND))
    os.chmod(path, 0o644)
    return path


def terminal_size(pid):
    """(rows, cols, pixel width, pixel height) of the terminal of the process `pid` now."""
    import fcntl
    import struct
    import termios
    fd = os.open("/proc/%d/fd/1" % pid, os.O_RDONLY | os.O_NOCTTY)
    try:
        return struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))
    finally:
        os.close(fd)


def settled(shoot, what):
    """A screenshot once two taken one after the other are the same (a window that moves off the
    text as text comes has landed)."""
    last = [shoot()]

    def same():
        shot = shoot()
        if shot.data == last[0].data:
            return shot
        last[0] = shot
        return None
    return wait("the screen to settle (%s)" % what, same)


# -- lumano in a terminal other than tmux -----------------------------------------------------------

DCS = re.compile(rb"\x1b[P_].*?\x1b\\", re.S)


class Recorded:
    """lumano in `script` in a terminal: the screen is its record read back with pyte, the
    terminal's size the one the game's terminal has now (a terminal may start the game before
    the desktop gave it its size, and resize it later)."""

    def __init__(self, folder, data_dir, lumano, env_prefix=""):
        self.folder = folder
        self.lumano = os.path.realpath(lumano)
        self.log = os.path.join(folder, "typescript")
        self.command = ("cd %s && exec script -qfc '%s%s' %s"
                        % (data_dir, env_prefix, lumano, self.log))
        self.pid = None
        self.last_size = None

    def find_game(self, terminal):
        """The game's process among the descendants of the terminal's (a Popen), once it runs."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
        todo = [terminal.pid]
        while todo:
            pid = todo.pop()
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == self.lumano:
                    self.pid = pid
                    return pid
            except OSError:
                pass
            todo += children.get(pid, [])
        return None

    def grid_size(self):
        """(rows, cols, pixel width, pixel height) of the game's terminal now; the last known
        once the game has gone."""
        try:
            self.last_size = terminal_size(self.pid)
        except (OSError, TypeError):
            check(self.last_size, "the game's terminal could not be asked its size")
        return self.last_size

    def lines(self):
        import pyte
        rows, cols = self.grid_size()[:2]
        screen = pyte.Screen(cols, rows)
        stream = pyte.ByteStream(screen)
        with open(self.log, "rb") as f:
            data = f.read()
        if data.startswith(b"Script started"):
            data = data.split(b"\n", 1)[1]
        stream.feed(DCS.sub(b"", data))
        return screen.display

    def wait_for(self, text):
        return wait("%r on the screen" % text, lambda: any(text in l for l in self.lines()))


# -- Wayland compositors nested in Xvfb ------------------------------------------------------------

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def stop(process, grace=10):
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def sway_tree(env):
    """sway's tree of windows; {} while it does not answer."""
    import json
    try:
        out = subprocess.run(NOBODY + ["swaymsg", "-t", "get_tree"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             timeout=60).stdout
    except subprocess.TimeoutExpired:
        return {}
    try:
        return json.loads(out) if out.strip() else {}
    except ValueError:
        return {}


def nodes(tree):
    yield tree
    for child in tree.get("nodes", []) + tree.get("floating_nodes", []):
        yield from nodes(child)


class Sway:
    """sway on its x11 backend in Xvfb `screen`, run as the unprivileged user it wants, with a
    runtime folder of its own; `config` is added to a configuration without Xwayland. env():
    what its clients get (no DISPLAY); tree(): its windows."""

    def __init__(self, screen, config=""):
        self.screen, self.config = screen, config
        self.process = None
        self.runtime = None
        self.sway_env = None

    def __enter__(self):
        for tool in ("sway", "swaymsg", "setpriv"):
            check(shutil.which(tool), "%s is not installed" % tool)
        self.runtime = tempfile.mkdtemp(prefix="lumano-sway-")
        os.chown(self.runtime, 65534, 65534)
        os.chmod(self.runtime, 0o755)
        path = os.path.join(self.runtime, "sway.config")
        with open(path, "w") as f:
            f.write("xwayland disable\noutput * resolution %dx%d\n%s"
                    % (self.screen.width, self.screen.height, self.config))
        os.chmod(path, 0o644)
        env = dict(self.screen.env(), XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime,
                   WLR_BACKENDS="x11", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        try:
            self.process = subprocess.Popen(NOBODY + ["sway", "-c", path], env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            socket_name = wait("sway's socket", lambda: [
                n for n in os.listdir(self.runtime)
                if n.startswith("wayland-") and not n.endswith(".lock")], process=self.process)
            env["WAYLAND_DISPLAY"] = socket_name[0]
            ipc = wait("sway's command socket", lambda: [
                n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")],
                process=self.process)
            env["SWAYSOCK"] = os.path.join(self.runtime, ipc[0])
            self.sway_env = env
            wait("sway to answer", self.tree, process=self.process)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        stop(self.process)
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def env(self):
        env = dict(self.sway_env)
        env.pop("DISPLAY", None)
        return env

    def tree(self):
        return sway_tree(self.sway_env)

    def windows(self, app_id):
        return [n for n in nodes(self.tree()) if n.get("app_id") == app_id]


class Weston:
    """weston on `backend` (x11 in Xvfb `screen`, or headless) at width x height, with a runtime
    folder of its own; env(): what its clients get."""

    def __init__(self, backend, screen=None, width=1280, height=900):
        self.backend, self.screen = backend, screen
        self.width, self.height = width, height
        self.runtime = tempfile.mkdtemp(prefix="lumano-weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-lumano"
        self.log = os.path.join(self.runtime, "weston.log")
        self.process = None

    def __enter__(self):
        check(shutil.which("weston"), "weston is not installed")
        env = dict(self.screen.env() if self.screen else os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.process = subprocess.Popen(
            ["weston", "--backend=%s-backend.so" % self.backend, "--socket=" + self.socket,
             "--idle-time=0", "--width=%d" % self.width, "--height=%d" % self.height,
             "--log=" + self.log],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            wait("weston's socket", lambda: os.path.exists(os.path.join(self.runtime,
                                                                        self.socket)),
                 process=self.process)
            # Its desktop shell is a client of its own, started once the socket is there; a
            # window that comes before it is placed once it has bound the shell's interface.
            wait("weston's desktop shell", lambda: "weston-desktop-shell" in self.said(),
                 process=self.process)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        stop(self.process, 5)
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def env(self):
        return {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime}

    def said(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class Mutter:
    """GNOME's compositor nested in Xvfb `screen` (its size), Wayland only, in a session bus of
    its own; env(): what its clients get."""

    def __init__(self, screen):
        self.screen = screen
        self.runtime = tempfile.mkdtemp(prefix="lumano-mutter-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-lumano"
        self.log = os.path.join(self.runtime, "mutter.log")
        self.process = None

    def __enter__(self):
        for tool in ("mutter", "dbus-run-session"):
            check(shutil.which(tool), "%s is not installed" % tool)
        env = dict(self.screen.env(), XDG_RUNTIME_DIR=self.runtime,
                   MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % (self.screen.width,
                                                             self.screen.height))
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                ["dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                 "--wayland-display=" + self.socket],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        try:
            wait("mutter's socket", lambda: os.path.exists(os.path.join(self.runtime,
                                                                        self.socket)),
                 process=self.process)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            # dbus-run-session, mutter and the bus: the whole session of its own.
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def env(self):
        return {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime}

    def said(self):
        with open(self.log, errors="replace") as f:
            return f.read()


class FootSession(lt.Session):
    """lumano in tmux in foot, a Wayland terminal, on a compositor whose clients get `env`
    (sway's run as the unprivileged user it wants: `nobody`); tmux's socket is a path in
    `runtime` that the test reaches too. `foot_args`: foot's own options."""

    def __init__(self, lumano, data_dir, env, runtime, nobody=True, foot_args=()):
        super().__init__(lumano, data_dir)
        self.foot_env, self.runtime = env, runtime
        self.nobody = nobody
        self.foot_args = list(foot_args)
        self.path = os.path.join(runtime, "tmux-game")
        self.foot = None
        self.log = None

    def __enter__(self):
        check(shutil.which("foot"), "foot is not installed")
        conf = lt.tmux_conf(self.runtime)
        os.chmod(conf, 0o644)
        self.log = open(os.path.join(self.tmp, "foot.log"), "w+")
        self.foot = subprocess.Popen(
            (NOBODY if self.nobody else []) + ["foot"] + self.foot_args
            + ["tmux", "-S", self.path, "-f", conf, "new-session", "-s", "game", "-c",
               self.data_dir, self.lumano],
            env=dict(self.foot_env, LANG="C.UTF-8", LC_ALL="C.UTF-8"), stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=self.log)
        # foot is ready once tmux, which it starts, has the session.
        try:
            wait("tmux in foot", lambda: os.path.exists(self.path) and subprocess.run(
                ["tmux", "-S", self.path, "has-session", "-t", "game"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
                process=self.foot)
        except lt.Failure as failure:
            self.log.seek(0)
            raise lt.Failure("%s; foot said: %s" % (failure, self.log.read().strip()))
        return self

    def tmux(self, *args):
        out = subprocess.run(["tmux", "-S", self.path] + list(args), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        if out.returncode != 0:
            raise lt.Failure("tmux %s failed: %s" % (args[0], out.stderr.strip()))
        return out.stdout

    def columns(self):
        return int(self.tmux("display", "-p", "-t", "game", "#{window_width}").strip())

    def close(self):
        subprocess.run(["tmux", "-S", self.path, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if self.foot and self.foot.poll() is None:
            self.foot.terminate()
            self.foot.wait(timeout=60)
        if self.log:
            self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


class Typed:
    """lumano Recorded in a terminal, driven by keys typed into the terminal itself
    (`type_keys(text)`, Enter as "\\r"), read as drivers.rounds reads a tmux session."""

    def __init__(self, rec, type_keys):
        self.rec, self.type_keys = rec, type_keys

    def screen(self):
        cols = self.rec.grid_size()[1]
        return [line.ljust(cols) for line in self.rec.lines()]

    def row(self, y):
        return self.screen()[y - 1].rstrip()

    def text(self):
        return "\n".join(line.rstrip() for line in self.rec.lines())

    def wait_for(self, text, timeout=0):
        return wait("%r on the screen" % text, lambda: text in self.text(), timeout)

    def wait_until(self, predicate, timeout=0, what="the condition"):
        try:
            wait(what, predicate, timeout)
        except lt.Failure as failure:
            raise lt.Failure("%s; the screen was:\n%s" % (failure, self.text()))

    def type(self, text):
        self.type_keys(text)

    def send_keys(self, *keys):
        for key in keys:
            self.type_keys("\r" if key == "Enter" else key)

    def send_line(self, text):
        self.type_keys(text + "\r")


def xdotool_typer(display):
    """Types into whatever the X server `display` gives its keys to (a nested compositor, which
    hands them to the window it focused)."""
    def type_keys(text):
        for part in re.split(r"(\r)", text):
            if part == "\r":
                quiet(display, "xdotool", "key", "Return")
            elif part:
                quiet(display, "xdotool", "type", "--delay", "20", part)
    return type_keys
