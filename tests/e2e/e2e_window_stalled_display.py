"""Displays that stop answering, as a stalled `ssh -X` link or a frozen server do: the real program's
Vjesalo rounds on a display that accepts the connection and never answers (a socket of the test's
own), and on a relay to a real display that stops passing anything on once the window is shown.
Each round is on the console while its window process still waits for the display, every key
counts, the game sleeps while it waits, no window process is left behind, and the farewell ends
with status 0."""

import socket
import threading
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check


def round_on_console(s, what):
    s.send_line("2")
    s.wait_for("Unesite slovo:")
    # The round did not wait for the display: its window process is still waiting there (it is
    # ended only once the display has not answered for seconds).
    check(wd.helpers(s.pid()), "%s: the round came only once the window process had given up"
          % what)
    gr.check_idle(s, what)
    gr.lose_round(s)
    s.type("n")
    s.wait_for("Sto zelite uciniti?")


def leave(s, what):
    s.send_line("3")
    s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
    s.send_line("y")
    s.wait_for("Koju igru zelite?")
    pid = s.pid()
    # One stuck on the display goes once it has not answered for the window process's limit.
    wd.wait("%s: no window process left" % what, lambda: not wd.helpers(pid))
    check(gr.quit_launcher(s) == 0, "%s: the farewell ends with status 0" % what)


def never_answers(lumano, data_dir):
    with wd.hung_display() as (name, _server), lt.Session(lumano, data_dir, display=name) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("3")
        s.wait_for("Sto zelite uciniti?")
        for n in range(2):
            round_on_console(s, "round %d on a display that never answers" % (n + 1))
        leave(s, "a display that never answers")


class Relay:
    """TCP on a hung display's port, passed on to a real display's socket until stall()."""

    def __init__(self, server, target):
        self.server, self.target = server, target
        self.stalled = threading.Event()
        self.sockets = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            far = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            far.connect(self.target)
            self.sockets += [conn, far]
            for a, b in ((conn, far), (far, conn)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    def pump(self, a, b):
        while True:
            try:
                data = a.recv(65536)
            except OSError:
                return
            if not data:
                return
            while self.stalled.is_set():
                time.sleep(0.05)  # holds on to it, as a stalled link does
            try:
                b.sendall(data)
            except OSError:
                return

    def stall(self):
        self.stalled.set()

    def close(self):
        for sock in self.sockets:
            sock.close()


def stalls_mid_round(lumano, data_dir):
    with lt.Display() as display, wd.hung_display() as (name, server):
        relay = Relay(server, "/tmp/.X11-unix/X%s" % display.name.lstrip(":"))
        try:
            with lt.Session(lumano, data_dir, display=name) as s:
                s.wait_for("Koju igru zelite?")
                s.send_line("3")
                s.wait_for("Sto zelite uciniti?")
                s.send_line("2")
                s.wait_for("Unesite slovo:")
                gr.wait_shown(display)
                relay.stall()
                # Each guess is drawn in the window the link no longer reaches.
                gr.check_idle(s, "the round with its link stalled")
                gr.lose_round(s)
                s.type("n")
                s.wait_for("Sto zelite uciniti?")
                round_on_console(s, "the round after the link stalled")
                leave(s, "a link that stalled")
        finally:
            relay.close()


def test(lumano, data_dir):
    never_answers(lumano, data_dir)
    stalls_mid_round(lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
