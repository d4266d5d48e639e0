"""The window games on desktops without a session bus: a real display (openbox on Xvfb) and one
that accepts the connection and never answers. The window process starts no bus of its own
(SDL's libdbus would launch dbus-launch and a dbus-daemon, which outlive the game and hang on a
display that never answers), and after the farewell no process that the game started is left:
every process carrying this run's mark in its environment is gone but the pane's own shell."""

import os
import subprocess
import uuid

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

MARK = "LUMANO_TEST_RUN"


def marked(mark):
    """(pid, command) of every process whose environment holds the mark."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                env = f.read().split(b"\0")
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if ("%s=%s" % (MARK, mark)).encode() in env:
            found.append((int(pid), command))
    return found


def pane_pid(s):
    return int(s.tmux("display", "-p", "-t", "game", "#{pane_pid}").strip())


def no_bus(found, what):
    buses = [command for _, command in found if "dbus" in command]
    check(not buses, "%s: a session bus was started: %r" % (what, buses))


def play(lumano, data_dir, display, what, window):
    mark = uuid.uuid4().hex
    with lt.Session(lumano, data_dir, display=display, env={MARK: mark}) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        if window:
            gr.wait_shown(window)
        no_bus(marked(mark), what)
        gr.lose_round(s)
        s.type("n")
        s.wait_for("Sto zelite uciniti?")
        no_bus(marked(mark), what)
        s.send_line("3")
        s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
        s.send_line("y")
        s.wait_for("Koju igru zelite?")
        check(gr.quit_launcher(s) == 0, "%s: the farewell ends with status 0" % what)
        shell = pane_pid(s)
        wd.wait("%s: nothing of the game left" % what,
                lambda: [p for p in marked(mark) if p[0] != shell] == [], timeout=5)


def test(lumano, data_dir):
    # As on a desktop without a session bus: none for tmux and all it starts.
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    check(subprocess.run(["which", "dbus-launch"], stdout=subprocess.DEVNULL).returncode == 0,
          "dbus-launch is not installed (package dbus-x11): the test would prove nothing")
    with lt.Display() as desk:
        play(lumano, data_dir, desk.name, "openbox on Xvfb", desk)
    with wd.hung_display() as (name, _server):
        play(lumano, data_dir, name, "a display that never answers", None)


if __name__ == "__main__":
    lt.main(test)
