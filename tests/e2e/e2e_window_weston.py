"""The window on native Wayland, weston: the real program with WAYLAND_DISPLAY and no DISPLAY plays
two Vjesalo rounds on weston's x11 backend (on Xvfb), each with its window shown (a window process
of its own for each), no configure refused, and nothing spinning, neither the game nor its window process, also once weston is killed mid-round;
and on weston's headless backend, which has no seat and where SDL itself fails to start, on the
console alone. Both end by the farewell with status 0. (Keys typed into the window are tested on
X11: weston on a loaded machine does not always give a new window the keyboard.)"""

import os
import shutil
import subprocess
import tempfile
import time

import game_rounds as gr
import lumano_tmux as lt
import window_desk as wd
from lumano_tmux import check, cpu_seconds


class Weston:
    def __init__(self, backend, screen=None):
        self.backend, self.screen = backend, screen
        self.runtime = tempfile.mkdtemp(prefix="lumano-weston-")
        os.chmod(self.runtime, 0o700)
        self.socket = "wayland-lumano"
        self.log = os.path.join(self.runtime, "weston.log")
        self.process = None

    def __enter__(self):
        env = dict(self.screen.env() if self.screen else os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.process = subprocess.Popen(
            ["weston", "--backend=%s-backend.so" % self.backend, "--socket=" + self.socket,
             "--idle-time=0", "--width=1280", "--height=900", "--log=" + self.log],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wd.wait("weston's socket", lambda: os.path.exists(os.path.join(self.runtime, self.socket)),
                timeout=30)
        time.sleep(1)  # its shell client comes up after the socket
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def env(self):
        return {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime}

    def said(self):
        with open(self.log, errors="replace") as f:
            return f.read()


def helpers(pid):
    out = subprocess.run(["pgrep", "-P", str(pid)], stdout=subprocess.PIPE, text=True).stdout
    return [int(p) for p in out.split()]


def picture_shown(screen):
    """Most of a picture's worth of pure black inside weston's output (at the screen's top-left
    corner, 1280 x 900; the bare X screen around it is a black and white weave)."""
    shot = screen.screenshot()
    black = sum(1 for y in range(40, 900, 8) for x in range(0, 1280, 8)
                if shot.pixel(x, y) == (0, 0, 0))
    return black * 64 > 826 * 401 // 2


def round_on(lumano, data_dir, weston, screen):
    # No DISPLAY: the Wayland display is the only one.
    with lt.Session(lumano, data_dir, env=weston.env()) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        pid = s.pid()
        if screen:
            helper = wd.wait("the window process", lambda: helpers(pid))[0]
            # Its window up and painted: weston's own desktop has no pure black, the picture
            # does.
            wd.wait("the window shown on weston", lambda: picture_shown(screen), timeout=20)
            check(helper in helpers(pid), "the window process ended on weston")
            # The next round's window too, from the same window process.
            gr.lose_round(s)
            s.type("n")
            s.wait_for("Sto zelite uciniti?")
            wd.wait("the window gone after the round", lambda: not picture_shown(screen))
            s.send_line("2")
            s.wait_for("Unesite slovo:")
            wd.wait("the second round's window shown on weston", lambda: picture_shown(screen),
                    timeout=20)
            helper = wd.wait("the second round's window process", lambda: helpers(pid))[0]
            before = cpu_seconds(pid) + cpu_seconds(helper)
            gr.check_idle(s, "the round on weston")
            used_cpu = cpu_seconds(pid) + cpu_seconds(helper) - before
            check(used_cpu < 0.3, "%.2f s of processor time in an idle round on weston" % used_cpu)
            # The compositor gone mid-round: its descriptor hangs up, and nothing spins on it.
            weston.process.kill()
            weston.process.wait()
            wd.wait("the window process to end", lambda: not helpers(pid), timeout=5)
            gr.check_idle(s, "the round after weston went")
            gr.lose_round(s)
        else:
            gr.check_idle(s, "the round on a weston without a seat")
            gr.lose_round(s)
        s.wait_for("Zelite li odigrati jos jednu partiju?")
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")
    for refused in ("does not match the configured", "protocol error"):
        check(refused not in weston.said(), "weston said %r:\n%s" % (refused, weston.said()))


def test(lumano, data_dir):
    check(shutil.which("weston"), "weston is not installed")
    with lt.Display(1400, 1000, wm=False) as screen, Weston("x11", screen) as weston:
        round_on(lumano, data_dir, weston, screen)
    with Weston("headless") as weston:
        round_on(lumano, data_dir, weston, None)


if __name__ == "__main__":
    lt.main(test)
