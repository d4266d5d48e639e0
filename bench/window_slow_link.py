"""How soon each Vjesalo round's window comes over a slow link to the X display (1 Mbit/s, 200 ms
round trip, no shared memory: `ssh -X` over a poor network): the seconds from the Enter that
starts a round to its window shown (mapped) and to its picture in it (the gallows drawn), and
the bytes the window sent the display for that round. The picture's time is that of the first
screenshot that shows it (taken some tenths of a second apart). Run by hand:

    python3 bench/window_slow_link.py build/lumano data [rounds]

Needs what the window's end-to-end tests need (Xvfb, xwininfo, xwd, convert, tmux)."""

import os
import sys
import time

# The checkout, for drivers/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from drivers import rounds as gr  # noqa: E402
from drivers import slow_link  # noqa: E402
from drivers import tmux as lt  # noqa: E402
from drivers import window_desk as wd  # noqa: E402


def main():
    lumano, data_dir = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    with lt.Display(server_args=["-extension", "MIT-SHM"]) as screen, \
            wd.hung_display() as (name, server):
        link = slow_link.SlowLink(server, "/tmp/.X11-unix/X%s" % screen.name.lstrip(":"))
        try:
            with lt.Session(lumano, data_dir, display=name) as s:
                s.wait_for("Koju igru zelite?")
                s.send_line("3")
                s.wait_for("Sto zelite uciniti?")
                print("round  shown (s)  picture (s)  bytes to the display")
                for n in range(1, rounds + 1):
                    before = link.to_display()
                    start = time.monotonic()
                    s.send_line("2")
                    window = gr.wait_shown(screen, timeout=120)
                    shown = time.monotonic() - start
                    # The moment before the first screenshot that shows the gallows: the picture
                    # came before it (and after the one before).
                    taken = []
                    wd.wait("the gallows in the window",
                            lambda: wd.lit(screen, window, taken) > 300, timeout=120)
                    drawn = taken[-1] - start
                    s.wait_for("Unesite slovo:")
                    print("%5d  %9.2f  %11.2f  %d" % (n, shown, drawn, link.to_display() - before))
                    gr.lose_round(s)
                    s.type("n")
                    s.wait_for("Sto zelite uciniti?")
                    wd.wait("the window gone", lambda: screen.window_id() is None, timeout=120)
                s.send_line("3")
                s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
                s.send_line("y")
                gr.quit_launcher(s)
        finally:
            link.close()
    print("load average: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
