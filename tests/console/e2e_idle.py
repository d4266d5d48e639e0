"""Waiting for a key costs no wakeups: the real program at the menu sleeps in the kernel until a
key, a signal or a resize comes, and a resize still repaints at once."""

import time

from drivers.rounds import quit_launcher
from drivers.tmux import Session, check, main, wakeups


def test(lumano, data_dir):
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        time.sleep(0.5)  # the first frame and anything the terminal answers are behind us
        pid = s.pid()
        before = wakeups(pid)
        time.sleep(2)
        woken = wakeups(pid) - before
        check(woken <= 2, "the menu woke %d times in 2 s while waiting for a key" % woken)

        # A resize still repaints at once: shrunk to ten rows the top of the menu is gone from the
        # terminal, and grown back it must be drawn again.
        s.tmux("resize-window", "-t", "game", "-x", "80", "-y", "10")
        time.sleep(0.3)
        s.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
        s.wait_until(lambda: s.row(5).strip() == "Dobrodosli u LuMaNo",
                     what="the repaint after a resize")
        check(quit_launcher(s) == 0, "the farewell ends with status 0")


if __name__ == "__main__":
    main(test)
