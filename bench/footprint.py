"""Footprint benchmark: lumano against the least curses program (bench/curses_floor), side by side.

    python3 bench/footprint.py build/lumano build/bench data [starts]

lumano and the two floors in build/bench (curses_floor with the C++ standard library in use, as in
every program of ours, and curses_floor_bare without it) start in a pseudo-terminal of 80 x 25,
interleaved, `starts` times each (at least 11). For each
start it measures the time from the fork to the last byte of the first picture (the menu, the
floor's one line; the output then stays quiet), the resident memory once drawn, and the voluntary
context switches (wakeups) in 5 s of waiting for a key. Then, on a virtual display, lumano's
wakeups in 5 s of a hangman round with its window open and nothing happening. It prints medians
and the ratios against the floor."""

import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

# The checkout, for drivers/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from drivers.tmux import wakeups  # noqa: E402

QUIET_S = 0.3  # the picture is whole once nothing more has come for this long
IDLE_S = 5.0


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s for %d" % (name, pid))


class Pty:
    """A program in a pseudo-terminal of its own, started in `cwd` with `env`."""

    def __init__(self, argv, cwd, env):
        self.started = time.monotonic()
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.output = b""
        self.last_byte = self.started

    def read_until(self, marker, timeout=20.0):
        """Reads until `marker` has come and then nothing for a while; the time of the last byte."""
        deadline = time.monotonic() + timeout
        while True:
            wait = QUIET_S if marker in self.output else max(deadline - time.monotonic(), 0)
            ready = select.select([self.master], [], [], wait)[0]
            if not ready:
                if marker in self.output:
                    return self.last_byte - self.started
                raise RuntimeError("%r never came; the output was %r" % (marker, self.output[-300:]))
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                raise RuntimeError("the program ended; the output was %r" % self.output[-300:])
            self.output += chunk
            self.last_byte = time.monotonic()

    def send(self, keys):
        os.write(self.master, keys)

    def wakeups_while_idle(self, seconds=IDLE_S):
        before = wakeups(self.pid)
        time.sleep(seconds)
        return wakeups(self.pid) - before

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.master)


def one_start(argv, cwd, env, marker):
    p = Pty(argv, cwd, env)
    try:
        start_s = p.read_until(marker)
        rss_kb = status_field(p.pid, "VmRSS")
        wakeups = p.wakeups_while_idle()
    finally:
        p.stop()
    return start_s * 1000.0, rss_kb, wakeups


def hangman_with_window(lumano, data_dir, env):
    from drivers import xdesktop
    from drivers.tmux import window_geometry
    with xdesktop.XDesktop(1024, 768) as desktop:
        p = Pty([lumano], data_dir, dict(env, DISPLAY=desktop.name))
        try:
            p.read_until(b"Koju igru zelite?")
            p.send(b"3\r")
            p.read_until(b"Sto zelite uciniti?")
            p.send(b"2\r")
            p.read_until(b"Unesite slovo:")
            deadline = time.monotonic() + 20
            while window_geometry(desktop.name) is None:
                if time.monotonic() > deadline:
                    raise RuntimeError("the hangman window did not open")
                time.sleep(0.1)
            time.sleep(1.0)  # the window has drawn its gallows and gone quiet
            return p.wakeups_while_idle()
        finally:
            p.stop()


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    lumano, bench_dir, data_dir = (os.path.abspath(a) for a in sys.argv[1:4])
    starts = max(int(sys.argv[4]) if len(sys.argv) > 4 else 11, 11)
    floor = os.path.join(bench_dir, "curses_floor")
    bare = os.path.join(bench_dir, "curses_floor_bare")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": os.environ.get("HOME", "/")}
    results = {"lumano": [], "floor": [], "bare": []}
    programs = [("lumano", [lumano], b"Koju igru zelite?"), ("floor", [floor], b"Press a key"),
                ("bare", [bare], b"Press a key")]
    for i in range(starts):
        # Interleaved, and each goes first in turn, so that a busy moment hits all alike.
        order = programs[i % 3:] + programs[: i % 3]
        for name, argv, marker in order:
            results[name].append(one_start(argv, data_dir, env, marker))
    hangman = [hangman_with_window(lumano, data_dir, env) for _ in range(3)]

    def median(name, k):
        return statistics.median(r[k] for r in results[name])

    def ratio(a, b):
        return "%7.2f" % (a / b) if b else "      -"

    print("%d interleaved starts each, medians" % starts)
    print("%-34s %10s %10s %7s %10s %7s" % ("", "lumano", "floor", "ratio", "bare", "ratio"))
    for k, what, unit in ((0, "start to the picture drawn", "ms"), (1, "resident memory drawn", "kB"),
                          (2, "wakeups in 5 s waiting for a key", "")):
        a, b, c = median("lumano", k), median("floor", k), median("bare", k)
        print("%-34s %8.1f%-2s %8.1f%-2s %s %8.1f%-2s %s"
              % (what, a, unit, b, unit, ratio(a, b), c, unit, ratio(a, c)))
    print("%-34s %10s" % ("wakeups in 5 s of a hangman round", "%d" % statistics.median(hangman)))
    print("  (window open, 3 rounds: %s)" % ", ".join(str(h) for h in hangman))


if __name__ == "__main__":
    main()
