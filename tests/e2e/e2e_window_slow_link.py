"""A slow display is not a hung one: the real program's Vjesalo round on a display reached through a
link of 1 Mbit/s with a 200 ms round trip and no shared memory (as `ssh -X` over a poor network).
The window appears and shows the round's picture, the terminal's keys answer at once meanwhile, and
the whole round's window costs the link at most 150 kB (a full picture would be 1.3 MB); a second
round's window comes from the same window process."""

import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import slow_link
from drivers import window_desk as wd
from drivers.tmux import check

MOST_BYTES = 150 * 1000


def used(s):
    return s.screen()[4][len("    Koristena slova su : "):].rstrip()


def answer_time(s, key, count):
    """Seconds from typing a key in the terminal to the game listing it."""
    start = time.monotonic()
    s.type(key)
    s.wait_until(lambda: "Zelite li odigrati" in s.text() or len(used(s)) >= 2 * count - 1,
                 what="the key %r counted" % key)
    return time.monotonic() - start


def test(lumano, data_dir):
    with lt.Display(server_args=["-extension", "MIT-SHM"]) as screen, \
            wd.hung_display() as (name, server):
        link = slow_link.SlowLink(server, "/tmp/.X11-unix/X%s" % screen.name.lstrip(":"))
        try:
            with lt.Session(lumano, data_dir, display=name) as s:
                s.wait_for("Koju igru zelite?")
                s.send_line("3")
                s.wait_for("Sto zelite uciniti?")
                before = link.to_display()
                s.send_line("2")
                s.wait_for("Unesite slovo:")
                # Keys typed while the window comes up over the link.
                times = [answer_time(s, key, n) for n, key in enumerate("01", 1)]
                window = gr.wait_shown(screen, timeout=60)
                wd.wait("the picture in the window", lambda: wd.lit(screen, window) > 500,
                        timeout=30)
                first = wd.lit(screen, window)
                print("lit", first)
                times += [answer_time(s, key, n) for n, key in enumerate("234", 3)]
                # The misses drawn (the round's last closes the window).
                wd.wait("the misses in the window", lambda: wd.lit(screen, window) > first + 50,
                        timeout=30)
                spent = link.to_display() - before
                times.append(answer_time(s, "5", 6))
                s.wait_for("Zelite li odigrati jos jednu partiju?")
                print("keys answered in %s s; the round's window sent %d bytes"
                      % (", ".join("%.3f" % t for t in times), spent))
                check(max(times) < 0.5, "a key took %.2f s to answer" % max(times))
                check(spent <= MOST_BYTES, "the round's window sent %d bytes to the display"
                      % spent)
                icon = wd.quiet(screen.name, "xprop", "-id", str(window), "_NET_WM_ICON")
                check("Icon (32 x 32)" in icon, "over a network the window's icon is not the "
                      "32 x 32 one: %s" % icon[:200])
                pid = s.pid()
                helper = wd.wait("the window process", lambda: wd.helpers(pid))
                s.type("n")
                s.wait_for("Sto zelite uciniti?")
                s.send_line("2")
                s.wait_for("Unesite slovo:")
                gr.wait_shown(screen, timeout=30)
                check(wd.helpers(pid) == helper, "the second round has another window process")
                gr.lose_round(s)
                gr.leave_hangman(s)
                check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")
        finally:
            link.close()


if __name__ == "__main__":
    lt.main(test)
