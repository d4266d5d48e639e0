"""Drives the real lumano program in a tmux pseudo-terminal, and a virtual X display for its window."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from drivers import xdesktop
from drivers.colours import console_colour, read_dump
from drivers.xdesktop import Failure, check  # noqa: F401 (the tests take them from here)

_counter = 0


def tmux_conf(folder):
    """Writes the tests' tmux configuration into `folder` and returns its path: the pane stays
    when the program ends, no status line, no history, a terminal of 256 colours, and bash to
    start the program, whatever SHELL says (without it, tmux takes the user's login shell, and
    the unprivileged user's is nologin; bash -c runs a lone command in its own place, which the
    tests that signal the program rely on)."""
    conf = os.path.join(folder, "tmux.conf")
    with open(conf, "w") as f:
        f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n")
        f.write('set -g default-terminal "tmux-256color"\nset -g default-shell "/bin/bash"\n')
    return conf


class Session:
    """lumano in a detached tmux session of its own, with data/ as the working directory."""

    def __init__(self, lumano, data_dir, cols=80, rows=25, display=None, env=None, command=None):
        global _counter
        _counter += 1
        self.socket = "lumano-e2e-%d-%d" % (os.getpid(), _counter)
        self.lumano = os.path.abspath(lumano)
        self.data_dir = os.path.abspath(data_dir)
        self.cols, self.rows = cols, rows
        self.display = display
        self.env = dict(env or {})
        self.command = command
        self.tmp = tempfile.mkdtemp(prefix="lumano-e2e-")
        self.status_file = None

    # -- lifecycle -------------------------------------------------------------------------
    def __enter__(self):
        conf = tmux_conf(self.tmp)
        # ncurses, SDL and Xlib keep caches until the process ends; leak reports of the sanitizer
        # build are for the unit tests, not for the whole program.
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "ASAN_OPTIONS": "detect_leaks=0"}
        if self.display:
            env["DISPLAY"] = self.display
        env.update(self.env)
        args = ["new-session", "-d", "-s", "game", "-x", str(self.cols), "-y", str(self.rows),
                "-c", self.data_dir]
        for key, value in env.items():
            args += ["-e", "%s=%s" % (key, value)]
        if not self.display:
            args += ["-e", "DISPLAY="]
        if self.command:
            args.append(self.command)
        else:
            # A small shell keeps the exit status, which tmux does not always report, and then
            # keeps the pane open so that what the program left on the screen stays readable.
            self.status_file = os.path.join(self.tmp, "status")
            args += ["sh", "-c", 'trap "" INT QUIT; "$0"; echo $? > "$1"; exec sleep 100000',
                     self.lumano, self.status_file]
        self.tmux("-f", conf, *args)
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def tmux(self, *args):
        out = subprocess.run(["tmux", "-L", self.socket] + list(args), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        if out.returncode != 0:
            raise Failure("tmux %s failed: %s" % (args[0], out.stderr.strip()))
        return out.stdout

    # -- input -----------------------------------------------------------------------------
    def send_keys(self, *keys):
        """tmux key names: "Enter", "Up", "Escape", "C-c", or plain characters."""
        self.tmux("send-keys", "-t", "game", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "game", "-l", text)

    def send_line(self, text):
        if text:
            self.type(text)
        self.send_keys("Enter")

    # -- screen ----------------------------------------------------------------------------
    def screen(self):
        """The visible rows, glyphs as Unicode, each padded to the full width."""
        text = self.tmux("capture-pane", "-p", "-t", "game")
        rows = text.split("\n")[: self.rows]
        rows += [""] * (self.rows - len(rows))
        return [row.ljust(self.cols) for row in rows]

    def row(self, y):
        return self.screen()[y - 1].rstrip()

    def text(self):
        return "\n".join(row.rstrip() for row in self.screen())

    def cursor(self):
        x, y = self.tmux("display", "-p", "-t", "game", "#{cursor_x},#{cursor_y}").split(",")
        return int(x) + 1, int(y) + 1

    def cells(self):
        """Every cell as tmux captured it (drivers.colours.Cell), rows of lists."""
        return read_dump(self.tmux("capture-pane", "-p", "-e", "-t", "game"),
                         self.cols, self.rows)

    def colours(self):
        """The console colour of every cell, rows of lists; None where the terminal's own."""
        def console(cell):
            if not isinstance(cell.fg, int) or cell.fg >= 16:
                return None
            colour = console_colour(cell.fg)
            return colour + 8 if cell.bold and colour < 8 else colour
        return [[console(cell) for cell in row] for row in self.cells()]

    def backgrounds(self):
        """The terminal background of every cell, rows of lists: its colour number, None where
        the terminal's own."""
        return [[cell.bg if isinstance(cell.bg, int) else None for cell in row]
                for row in self.cells()]

    def colour(self, x, y):
        """Console colour 0-15 of the cell in column x, row y (1-based); None: the default."""
        return self.colours()[y - 1][x - 1]

    # -- waiting ---------------------------------------------------------------------------
    # A wait gives up only after xdesktop.PATIENCE or `timeout`, whichever is longer.
    def wait_for(self, text, timeout=0):
        started, deadline = time.monotonic(), xdesktop.until(timeout)
        while True:
            screen = self.text()
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                raise Failure("%r did not show within %.0fs; the screen was:\n%s"
                              % (text, time.monotonic() - started, screen))
            time.sleep(0.05)

    def wait_until(self, predicate, timeout=0, what="the condition"):
        started, deadline = time.monotonic(), xdesktop.until(timeout)
        while not predicate():
            if time.monotonic() > deadline:
                raise Failure("%s did not hold within %.0fs; the screen was:\n%s"
                              % (what, time.monotonic() - started, self.text()))
            time.sleep(0.05)

    def exited(self):
        if self.status_file:
            return os.path.exists(self.status_file) and os.path.getsize(self.status_file) > 0
        return self.tmux("display", "-p", "-t", "game", "#{pane_dead}").strip() == "1"

    def wait_exit(self, timeout=0):
        """Waits for the program to end and returns its exit status."""
        self.wait_until(self.exited, timeout, "the program's end")
        if self.status_file:
            with open(self.status_file) as f:
                return int(f.read().strip())
        status = self.tmux("display", "-p", "-t", "game", "#{pane_dead_status}").strip()
        return int(status) if status else None

    def pid(self):
        """The program's process id."""
        pane = int(self.tmux("display", "-p", "-t", "game", "#{pane_pid}").strip())
        if not self.status_file:
            return pane
        children = subprocess.run(["pgrep", "-P", str(pane)], stdout=subprocess.PIPE,
                                  text=True).stdout.split()
        return int(children[0]) if children else None


class Display(xdesktop.XDesktop):
    """A virtual X display (Xvfb) with a window manager (openbox), and what the tests do there."""

    def __enter__(self):
        for tool in ("xwd", "convert"):
            check(shutil.which(tool), "%s is not installed" % tool)
        return super().__enter__()

    def stop_wm(self):
        """The window manager ends; the X server stays."""
        self.wm.terminate()
        self.wm.wait()

    def focus(self):
        """The X id of the window with the keyboard focus, or None (none, or the pointer's)."""
        out = subprocess.run(["xdotool", "getwindowfocus"], env=self.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        return int(out.stdout) if out.returncode == 0 and out.stdout.strip().isdigit() else None

    def freeze_wm(self):
        """The window manager stops answering (it is stopped, not ended)."""
        self.wm.send_signal(signal.SIGSTOP)

    def window_geometry(self, name_part="LuMaNo"):
        return window_geometry(self.name, name_part)

    def window_id(self, name="LuMaNo"):
        """The X id of the shown (mapped) window named exactly name, or None."""
        out = subprocess.run(["xwininfo", "-root", "-tree", "-display", self.name],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        for wid in re.findall(r'^\s*(0x[0-9a-f]+) "%s":' % re.escape(name), out, re.M):
            info = subprocess.run(["xwininfo", "-id", wid, "-display", self.name],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            if "Map State: IsViewable" in info.stdout:
                return int(wid, 16)
        return None

    def xkill(self, window):
        """Has the X server close the connection of the window's program, as xkill does."""
        subprocess.run(["xkill", "-display", self.name, "-id", str(window)], check=True,
                       stdout=subprocess.DEVNULL)

    def screenshot(self, path=None):
        """The whole screen as an Image; saved as PNG too when a path is given."""
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.name],
                             stdout=subprocess.PIPE, check=True).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd, stdout=subprocess.PIPE,
                             check=True).stdout
        if path:
            subprocess.run(["convert", "xwd:-", path], input=xwd, check=True)
        return Image(ppm)

    def pixel(self, x, y):
        return self.screenshot().pixel(x, y)


class Image:
    """A binary PPM (P6) picture."""

    def __init__(self, ppm):
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        check(fields[0] == b"P6", "not a binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def cpu_seconds(pid):
    """Seconds of processor time the process has used so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """The process's voluntary context switches so far: each is a sleep it woke from."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches for %d" % pid)


def window_geometry(display, name_part="LuMaNo"):
    """(x, y, width, height) of the client area of the first window whose name contains name_part."""
    out = subprocess.run(["xwininfo", "-root", "-tree", "-display", display], stdout=subprocess.PIPE,
                         text=True).stdout
    for line in out.splitlines():
        if name_part in line:
            wid = line.split()[0]
            info = subprocess.run(["xwininfo", "-id", wid, "-display", display],
                                  stdout=subprocess.PIPE, text=True).stdout
            values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", info, re.M))
            return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                    int(values["Width"]), int(values["Height"]))
    return None


def main(test):
    """Runs test(lumano_path, data_dir) from a script's command line; prints one summary line."""
    import sys
    import traceback
    lumano, data_dir = sys.argv[1], sys.argv[2]
    try:
        test(lumano, data_dir)
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed")
        sys.exit(1)
    print("1 passed, 0 failed")
