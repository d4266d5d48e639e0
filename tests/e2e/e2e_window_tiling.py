"""The window on tiling desktops: i3 on Xvfb, and sway nested in Xvfb (run as an unprivileged
user, as sway wants), both on 1366 x 768. The real program plays a Vjesalo round in tmux in a real
terminal (xterm on i3, foot on sway, the window then on native Wayland) that the desktop tiles over
the whole screen; the window floats (a window of fixed size)
instead of taking half the terminal's room, so the terminal keeps its columns before, during and
after the round."""

import os
import shutil
import subprocess
import tempfile
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

SIZE = (1366, 768)


def i3_desktop(screen, tmp):
    config = os.path.join(tmp, "i3.config")
    with open(config, "w") as f:
        f.write("font pango:DejaVu Sans Mono 8\n")
    wm = subprocess.Popen(["i3", "-c", config], env=screen.env(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wd.wait("i3 to manage the display", lambda: screen.wm_name() == "i3", process=wm)
    return wm


def on_i3(lumano, data_dir):
    with lt.Display(*SIZE, wm=False) as screen:
        tmp = tempfile.mkdtemp(prefix="lumano-i3-")
        wm = i3_desktop(screen, tmp)
        try:
            with wd.XtermSession(lumano, data_dir, screen, xterm_args=["-fn", "9x15"]) as s:
                s.wait_for("Koju igru zelite?")
                # Tiled over the whole screen: far more than 80 columns.
                wd.wait("the xterm tiled", lambda: s.columns() > 100)
                before = s.columns()
                gr.start_round(s)
                window = gr.wait_shown(screen)
                # The window floats: i3 leaves the terminal's tile whole.
                time.sleep(0.5)
                check(s.columns() == before, "i3: the terminal went from %d to %d columns with "
                      "the window open" % (before, s.columns()))
                ours = wd.client(screen.name, window)
                if os.environ.get("LUMANO_E2E_SHOTS"):
                    screen.screenshot(os.path.join(os.environ["LUMANO_E2E_SHOTS"], "i3.png"))
                # No room beside a terminal over the whole screen: half the picture, on the
                # screen, where it covers the least.
                check(ours[2:] == (413, 200), "i3: the window %s is not half the picture"
                      % (ours,))
                check(ours[0] + ours[2] <= SIZE[0] and ours[1] + ours[3] <= SIZE[1],
                      "i3: the window %s is not all on the screen" % (ours,))
                gr.lose_round(s)
                gr.leave_hangman(s)
                check(s.columns() == before, "i3: the terminal has %d columns after the round, "
                      "%d before" % (s.columns(), before))
                gr.choose_exit(s)
        finally:
            wm.terminate()
            wm.wait()
            shutil.rmtree(tmp, ignore_errors=True)


def lumano_floating(sway):
    """Whether LuMaNo's window is on sway, floating (its app id is lumano)."""
    ours = sway.windows("lumano")
    return ours and ours[0].get("type") == "floating_con"


def on_sway(lumano, data_dir):
    with lt.Display(*SIZE, wm=False) as screen, wd.Sway(screen) as sway:
        with wd.FootSession(lumano, data_dir, sway.env(), sway.runtime,
                            foot_args=["-o", "font=monospace:size=11"]) as s:
            s.wait_for("Koju igru zelite?")
            wd.wait("foot tiled", lambda: s.columns() > 100)
            before = s.columns()
            gr.start_round(s)
            try:
                wd.wait("LuMaNo's window floating on sway", lambda: lumano_floating(sway))
            except lt.Failure as failure:
                windows = [(n.get("app_id"), n.get("type"), n.get("name"))
                           for n in wd.nodes(sway.tree()) if n.get("pid")]
                raise lt.Failure("%s; sway's windows: %s" % (failure, windows))
            time.sleep(0.5)
            check(s.columns() == before, "sway: the terminal went from %d to %d columns "
                  "with the window open" % (before, s.columns()))
            gr.lose_round(s)
            gr.leave_hangman(s)
            check(s.columns() == before, "sway: the terminal has %d columns after the "
                  "round, %d before" % (s.columns(), before))
            gr.choose_exit(s)


def test(lumano, data_dir):
    for tool in ("i3", "xterm", "xdotool", "sway", "swaymsg", "foot", "setpriv"):
        check(shutil.which(tool), "%s is not installed" % tool)
    on_i3(lumano, data_dir)
    on_sway(lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
