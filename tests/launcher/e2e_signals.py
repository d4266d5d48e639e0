"""Signals in the middle of play: the terminal comes back as it was and the window goes with it."""

import os
import shlex
import signal
import subprocess
import tempfile
import time

from drivers import rounds as gr
from drivers.tmux import Display, Session, check, main


def program_pid(s):
    """The lumano process under the session's shell."""
    pane = s.tmux("display", "-p", "-t", "game", "#{pane_pid}").strip()
    children = subprocess.run(["pgrep", "-P", pane], stdout=subprocess.PIPE, text=True).stdout
    return int(children.split()[0])


def run_and_signal(lumano, data_dir, reach, sig, display=None, after=None):
    """Plays to a moment with `reach`, sends `sig`, and checks the terminal and the status."""
    tmp = tempfile.mkdtemp()
    before, later, status = (os.path.join(tmp, n) for n in ("before", "after", "status"))
    script = "trap : INT; stty -a > %s; %s; echo $? > %s; stty -a > %s; exec sleep 600" % (
        before, shlex.quote(lumano), status, later)
    with Session(lumano, data_dir, display=display, command="sh -c %s" % shlex.quote(script)) as s:
        s.wait_for("Koju igru zelite?")
        reach(s)
        if sig == signal.SIGINT:
            s.send_keys("C-c")
        else:
            os.kill(program_pid(s), sig)
        deadline = time.time() + 10
        while not os.path.exists(later) or os.path.getsize(later) == 0:
            check(time.time() < deadline, "the shell did not come back within 10 s after %s; the "
                  "screen was:\n%s" % (sig.name, s.text()))
            time.sleep(0.05)
        time.sleep(0.1)
        code = int(open(status).read())
        check(code == 128 + sig, "%s: exit status %d, not %d" % (sig.name, code, 128 + sig))
        check(open(before).read() == open(later).read(), "%s: stty -a differs" % sig.name)
        if after:
            after(s)


def into_labyrinth(s):
    s.send_line("4")
    s.wait_until(lambda: "Koju igru" not in s.text(), what="the help screen")
    s.send_keys("x")
    s.wait_for("Level: 1")


def into_battle(s):
    into_labyrinth(s)
    # A battle comes at random after about one turn in ninety; walk to and fro until one does.
    for turn in range(3000):
        s.send_keys("d" if turn % 2 == 0 else "a")
        time.sleep(0.01)
        if turn % 10 == 9 and "Keys: 1" in s.text():
            return
    check("Keys: 1" in s.text(), "no monster came in 3000 turns")


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    run_and_signal(lumano, data_dir, into_labyrinth, signal.SIGTERM)
    run_and_signal(lumano, data_dir, into_labyrinth, signal.SIGINT)
    run_and_signal(lumano, data_dir, into_battle, signal.SIGHUP)
    # A crash signal takes its default course after the terminal is put back.
    run_and_signal(lumano, data_dir, into_labyrinth, signal.SIGSEGV)
    with Display() as display:
        def window_gone(s):
            # The X server destroys the window once it sees the connection closed: on a loaded
            # machine a moment later.
            gr.wait_window(display, present=False)

        def round_with_window(s):
            gr.start_round(s)
            gr.wait_window(display)
        run_and_signal(lumano, data_dir, round_with_window, signal.SIGINT, display.name,
                       window_gone)
        run_and_signal(lumano, data_dir, round_with_window, signal.SIGTERM, display.name,
                       window_gone)


if __name__ == "__main__":
    main(test)
