"""The window lost at the worst moments: Vjesalo rounds one after another in the real program, each
losing its window by xkill or its X server killed while the window appears, while it is shown, or
while it closes, at a jittered moment. Every round finishes on the console and counts every key,
the program leaves no dead window process unreaped, goes back to the menu and says farewell with
status 0."""

import random
import subprocess
import sys
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

ROUNDS = 20


def zombies(pid):
    out = subprocess.run(["ps", "-o", "stat=", "--ppid", str(pid)], stdout=subprocess.PIPE,
                         text=True).stdout
    return [state for state in out.split() if state.startswith("Z")]


def rounds(lumano, data_dir, fault, moment):
    rng = random.Random("%s %s" % (fault, moment))
    with lt.Display(own_number=fault == "server") as display, \
            lt.Session(lumano, data_dir, display=display.name) as s:

        def strike():
            if fault == "server":
                display.kill_server()
                return
            for window in wd.lumano_windows(display.name):
                wd.xkill(display.name, window)

        s.wait_for("Koju igru zelite?")
        s.send_line("3")
        s.wait_for("Sto zelite uciniti?")
        for n in range(ROUNDS):
            what = "round %d (%s while the window %s)" % (n + 1, fault, moment)
            if fault == "server" and n > 0:
                display.restart_server()
            # The key that starts the round (and opens its window).
            if n == 0:
                s.send_line("2")
            else:
                s.type("y")
            if moment == "appears":
                if fault == "xkill":
                    deadline = time.monotonic() + 5
                    while not wd.lumano_windows(display.name) and time.monotonic() < deadline:
                        time.sleep(0.002)
                    time.sleep(rng.uniform(0, 0.03))
                else:
                    time.sleep(rng.uniform(0, 0.2))
                strike()
            s.wait_for("Unesite slovo:")
            if moment == "is shown":
                try:
                    gr.wait_shown(display)
                except lt.Failure as failure:
                    beside = subprocess.run(
                        ["ps", "-o", "pid=,stat=,wchan:32=,comm=", "--ppid", str(s.pid())],
                        stdout=subprocess.PIPE, text=True).stdout.strip()
                    raise lt.Failure("%s: %s; beside the game: %s; windows %s" % (
                        what, failure, beside, wd.lumano_windows(display.name)))
                time.sleep(rng.uniform(0, 0.3))
                strike()
            for count, key in enumerate("01234", 1):
                gr.guess(s, key, count)
            s.type("5")  # the last miss: the round closes its window
            if moment == "closes":
                time.sleep(rng.uniform(0, 0.04))
                strike()
            try:
                s.wait_for("Zelite li odigrati jos jednu partiju?")
            except lt.Failure as failure:
                raise lt.Failure("%s: %s" % (what, failure))
            check(not s.exited(), "%s: the program ended:\n%s" % (what, s.text()))
            check(s.row(2).strip() == "GAME OVER", "%s: six misses did not lose" % what)
        time.sleep(0.5)
        check(not zombies(s.pid()), "dead window processes left unreaped: %s" % zombies(s.pid()))
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell after %d lost windows ends with status 0"
              % ROUNDS)


# Each part runs as a test of its own (its name the third argument), so they run side by side.
PARTS = {
    "%s_%s" % (fault, moment.split()[-1]): (fault, moment)
    for fault in ("xkill", "server") for moment in ("appears", "is shown", "closes")
}


def test(lumano, data_dir):
    for name in sys.argv[3:] or PARTS:
        rounds(lumano, data_dir, *PARTS[name])


if __name__ == "__main__":
    lt.main(test)
