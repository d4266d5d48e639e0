"""The window's X connection lost mid-game: the real program, its window killed by xkill in a Vjesalo
round and its X server killed in a Krizic kruzic match, plays on on the console without spinning,
tries the display again at the next window (shown again, also on an X server started anew, or the
console alone when no display answers), and ends by its farewell with status 0."""

import sys
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check


def desktop():
    """A desktop whose X server may be killed or started again: with a display number no other
    test can be given while the program here still names it."""
    return lt.Display(own_number=True)


def xkill_hangman_window(lumano, data_dir):
    with lt.Display() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        window = gr.wait_shown(display)
        gr.check_idle(s, "the round with its window open")
        display.xkill(window)
        gr.wait_window(display, present=False)
        check(not s.exited(), "the program ended with its window:\n%s" % s.text())
        gr.check_idle(s, "the round after xkill")
        gr.lose_round(s)
        gr.leave_hangman(s)

        # The display still answers: the next round has its window again.
        gr.start_round(s)
        gr.wait_shown(display)
        gr.lose_round(s)
        gr.wait_window(display, present=False)
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell after a killed window ends with status 0")


def kill_server_in_match(lumano, data_dir, another_match):
    with desktop() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_match(s)
        gr.wait_window(display)

        def kill():
            display.kill_server()
            time.sleep(0.5)  # the program learns of it at its next look at the connection
            check(not s.exited(), "the program ended with its X server:\n%s" % s.text())
            gr.check_idle(s, "the match after the X server went")

        gr.finish_match(s, after_first=kill)
        if another_match:
            # The next window is tried for and no display answers: the console alone.
            gr.start_match(s)
            gr.check_idle(s, "a match with no X server")
            gr.finish_match(s)
        check(gr.quit_launcher(s) == 0, "the farewell after a lost X server ends with status 0")
        check("Dovidjenja" in s.text(), "the farewell is not on the screen:\n%s" % s.text())


def kill_server_between_rounds(lumano, data_dir, rounds_after):
    """The X server goes while no window is open: nothing has noticed it before the next round,
    or before the program's end."""
    with desktop() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        gr.wait_shown(display)
        gr.lose_round(s)
        gr.leave_hangman(s)
        display.kill_server()
        for _ in range(rounds_after):
            gr.start_round(s)
            gr.check_idle(s, "a round with no X server")
            gr.lose_round(s)
            gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell after a lost X server ends with status 0")


def server_restarted_between_rounds(lumano, data_dir):
    """A new X server on the same display while no window is open: the next round shows its
    window there."""
    with desktop() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        gr.wait_shown(display)
        gr.lose_round(s)
        gr.leave_hangman(s)
        display.restart_server()
        gr.start_round(s)
        gr.wait_shown(display)
        gr.lose_round(s)
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell after a new X server ends with status 0")


def kill_server_while_showing(lumano, data_dir):
    """The window manager hangs, so the window waits to be shown, and then the X server goes: the
    round is on the console at once all the same, keys count throughout."""
    with desktop() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        display.freeze_wm()
        s.send_line("3")
        s.wait_for("Sto zelite uciniti?")
        s.send_line("2")
        s.wait_for("Unesite slovo:")
        # The round did not wait for the window to be shown: its window process still waits.
        check(wd.helpers(s.pid()), "the round came only once the window process had given up")
        display.kill_server()
        gr.check_idle(s, "the round whose window was never shown")
        gr.lose_round(s)
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell after a lost X server ends with status 0")


# Each part runs as a test of its own (its name the third argument), so they run side by side.
PARTS = {
    "xkill": lambda *a: xkill_hangman_window(*a),
    "server_in_match": lambda *a: (kill_server_in_match(*a, another_match=False),
                                   kill_server_in_match(*a, another_match=True)),
    "server_between_rounds": lambda *a: (kill_server_between_rounds(*a, rounds_after=0),
                                         kill_server_between_rounds(*a, rounds_after=2)),
    "server_restarted": lambda *a: server_restarted_between_rounds(*a),
    "server_while_showing": lambda *a: kill_server_while_showing(*a),
}


def test(lumano, data_dir):
    for name in sys.argv[3:] or PARTS:
        PARTS[name](lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
