"""The window on native Wayland, weston: the real program with WAYLAND_DISPLAY and no DISPLAY plays
two Vjesalo rounds on weston's x11 backend (on Xvfb), each with its window shown (a window process
of its own for each), no configure refused, and nothing spinning, neither the game nor its window process, also once weston is killed mid-round;
and on weston's headless backend, which has no seat and where SDL itself fails to start, on the
console alone. Both end by the farewell with status 0. (Keys typed into the window are tested on
X11: weston on a loaded machine does not always give a new window the keyboard.)"""

import shutil

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check, cpu_seconds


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
            helper = wd.wait("the window process", lambda: wd.helpers(pid))[0]
            # Its window up and painted: weston's own desktop has no pure black, the picture
            # does.
            wd.wait("the window shown on weston", lambda: picture_shown(screen), timeout=20)
            check(helper in wd.helpers(pid), "the window process ended on weston")
            # The next round's window too, from the same window process.
            gr.lose_round(s)
            s.type("n")
            s.wait_for("Sto zelite uciniti?")
            wd.wait("the window gone after the round", lambda: not picture_shown(screen))
            s.send_line("2")
            s.wait_for("Unesite slovo:")
            wd.wait("the second round's window shown on weston", lambda: picture_shown(screen),
                    timeout=20)
            helper = wd.wait("the second round's window process", lambda: wd.helpers(pid))[0]
            before = cpu_seconds(pid) + cpu_seconds(helper)
            gr.check_idle(s, "the round on weston")
            used_cpu = cpu_seconds(pid) + cpu_seconds(helper) - before
            check(used_cpu < 0.3, "%.2f s of processor time in an idle round on weston" % used_cpu)
            # The compositor gone mid-round: its descriptor hangs up, and nothing spins on it.
            weston.process.kill()
            weston.process.wait()
            wd.wait("the window process to end", lambda: not wd.helpers(pid), timeout=5)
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
    with lt.Display(1400, 1000, wm=False) as screen, wd.Weston("x11", screen) as weston:
        round_on(lumano, data_dir, weston, screen)
    with wd.Weston("headless") as weston:
        round_on(lumano, data_dir, weston, None)


if __name__ == "__main__":
    lt.main(test)
