"""The picture never over the game's text, counted in screenshots: the terminal gets a background
of its own (203040), and a text cell is covered where none of that colour is left in its pixels.
- X11 at 800 x 600 with a maximised xterm in an 11 pt font, lumano in tmux in it: after each
  round's picture (a tic-tac-toe match to its verdict, a Vjesalo round to its fifth miss) no text
  cell is covered, and the window is on the screen.
- The picture inside the terminal where no window can be placed: `xterm -ti vt340` on Xvfb with
  no display for the game, and foot floating on sway (nested in Xvfb), where a window beside the
  text would lie over the terminal, which sway raises above it once the focus is back there, so
  the window process declines it: the gallows' pixels appear inside the terminal's window beside
  the text, and no text cell is covered. There lumano runs in `script` (its record read back with pyte gives
  the screen) and keys are typed into the terminal itself."""

import os
import shutil
import subprocess
import tempfile
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

COLOURS = ["-bg", "#203040", "-xrm", "XTerm*color0: #203040"]


# -- X11, a maximised xterm on a small screen --------------------------------------------------

def x11_small_screen(lumano, data_dir):
    with lt.Display(800, 600) as screen, wd.XtermSession(
            lumano, data_dir, screen, xterm_args=["-maximized", "-fa", "Monospace", "-fs", "11"]
            + COLOURS) as s:
        s.wait_for("Koju igru zelite?")
        wd.wait("the xterm maximised", lambda: s.columns() > 80)
        xterm = wd.wait("the xterm window", s.xterm_window)
        cols = s.columns()
        rows = int(s.tmux("display", "-p", "-t", "game", "#{window_height}").strip())
        inner = wd.client(screen.name, xterm)
        # xterm's cells start inside its border of 2 pixels.
        grid = (inner[0] + 2, inner[1] + 2, (inner[2] - 4) // cols, (inner[3] - 4) // rows)

        def count(what):
            window = gr.wait_shown(screen)
            time.sleep(0.5)  # a move it makes for text that came lands first
            lines = s.tmux("capture-pane", "-p", "-t", "game").split("\n")[:rows]
            shot = screen.screenshot()
            if os.environ.get("LUMANO_E2E_SHOTS"):
                screen.screenshot(os.path.join(os.environ["LUMANO_E2E_SHOTS"],
                                               "text-800x600-%s.png" % what))
            n = wd.covered(shot, grid, wd.text_cells(lines))
            ours = wd.frame(screen.name, window)
            check(n == 0, "%s: the window %s covers %d of the game's text cells" % (what, ours, n))
            check(ours[0] >= 0 and ours[1] >= 0 and ours[0] + ours[2] <= 800
                  and ours[1] + ours[3] <= 600, "%s: the window %s is not all on the screen"
                  % (what, ours))

        gr.match_and_round(s, count)
        gr.choose_exit(s)


# -- The picture inside the terminal -------------------------------------------------------------

def check_inside(shot, grid, rec, what):
    rows, cols = rec.grid_size()[:2]
    lines = rec.lines()
    text = wd.text_cells(lines)
    n = wd.covered(shot, grid, text)
    check(n == 0, "%s: the picture covers %d of the game's text cells" % (what, n))
    lit = wd.lit_beside(shot, grid, cols, rows, text)
    check(lit > 100, "%s: no picture inside the terminal beside the text (%d pixels)" % (what, lit))


def play_round(rec, type_keys, shoot, where, what):
    """A Vjesalo round to its fourth miss; where() gives the terminal's cells on the screen."""
    rec.wait_for("Koju igru zelite?")
    type_keys("3\r")
    rec.wait_for("Sto zelite uciniti?")
    type_keys("2\r")
    rec.wait_for("Unesite slovo:")
    for n, key in enumerate("0123", 1):
        type_keys(key)
        wd.wait("the miss %r counted" % key,
                lambda: any(("Koristena slova su : " + " ".join("0123"[:n])) in l
                            for l in rec.lines()))
    # The fourth stroke drawn: the picture beside the text, as the terminal has its cells now.
    seen = {}

    def shown():
        seen["grid"], seen["shot"] = where(), shoot()
        rows, cols = rec.grid_size()[:2]
        return wd.lit_beside(seen["shot"], seen["grid"], cols, rows, wd.text_cells(rec.lines())) > 100
    try:
        wd.wait("the gallows inside the terminal", shown)
    except lt.Failure as failure:
        if os.environ.get("LUMANO_E2E_SHOTS"):
            shot = seen["shot"]
            with open(os.path.join(os.environ["LUMANO_E2E_SHOTS"], "failed.ppm"), "wb") as f:
                f.write(b"P6 %d %d 255\n" % (shot.width, shot.height) + shot.data)
            shutil.copy(rec.log, os.path.join(os.environ["LUMANO_E2E_SHOTS"],
                                              "failed.typescript"))
        raise lt.Failure("%s: %s (cells %s, terminal %s); the screen was:\n%s"
                         % (what, failure, seen.get("grid"), rec.grid_size(),
                            "\n".join(rec.lines())))
    shot, grid = seen["shot"], seen["grid"]
    if os.environ.get("LUMANO_E2E_SHOTS"):
        with open(os.path.join(os.environ["LUMANO_E2E_SHOTS"], "inside-%s.ppm"
                               % what.split()[0]), "wb") as f:
            f.write(b"P6 %d %d 255\n" % (shot.width, shot.height) + shot.data)
    check_inside(shot, grid, rec, what)


def vt340(lumano, data_dir):
    check(shutil.which("script"), "script is not installed (util-linux)")
    with lt.Display(1280, 1024, wm=False) as screen:
        folder = tempfile.mkdtemp(prefix="lumano-vt340-")
        rec = wd.Recorded(folder, data_dir, os.path.abspath(lumano), "env -u DISPLAY ")
        xterm = subprocess.Popen(
            ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-fa", "Monospace",
             "-fs", "11", "-geometry", "80x25+0+0"] + COLOURS + ["-e", "sh", "-c", rec.command],
            env=dict(screen.env(), LANG="C.UTF-8", LC_ALL="C.UTF-8"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = int(wd.wait("the xterm's window", lambda: wd.quiet(
                screen.name, "xdotool", "search", "--pid", str(xterm.pid)).split(),
                process=xterm)[0])
            wd.wait("the game in the xterm", lambda: rec.find_game(xterm), process=xterm)

            def where():
                rows, cols, pw, ph = rec.grid_size()
                inner = wd.client(screen.name, window)
                return (inner[0] + 2, inner[1] + 2, pw // cols, ph // rows)

            def type_keys(keys):
                wd.quiet(screen.name, "xdotool", "windowfocus", "--sync", str(window))
                for key in keys:
                    if key == "\r":
                        wd.quiet(screen.name, "xdotool", "key", "Return")
                    else:
                        wd.quiet(screen.name, "xdotool", "type", key)

            play_round(rec, type_keys, screen.screenshot, where, "xterm -ti vt340")
        finally:
            xterm.terminate()
            xterm.wait()
            shutil.rmtree(folder, ignore_errors=True)


def foot_on_sway(lumano, data_dir):
    for tool in ("foot", "wtype", "script"):
        check(shutil.which(tool), "%s is not installed" % tool)
    # foot floats at a size of its own in the middle of the screen: a window over it would be
    # under it once the focus is back on it, so the picture goes inside.
    with lt.Display(1024, 600, wm=False) as screen, wd.Sway(
            screen, "for_window [app_id=\"foot\"] floating enable\n") as sway:
        foot_ini = wd.foot_config(sway.runtime, extra="initial-window-size-chars=90x28\n")
        env = sway.env()
        rec = wd.Recorded(sway.runtime, data_dir, os.path.abspath(lumano))
        foot = subprocess.Popen(wd.NOBODY + ["foot", "-c", foot_ini, "sh", "-c", rec.command],
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            wd.wait("foot's window on sway", lambda: sway.windows("foot"), process=foot)
            wd.wait("the game in foot", lambda: rec.find_game(foot), process=foot)

            def where():
                # Where sway has it now (floated and centred after it first showed), and the
                # size foot has now.
                rows, cols, pw, ph = rec.grid_size()
                node = sway.windows("foot")[0]
                rect, inner = node["rect"], node["window_rect"]
                return (rect["x"] + inner["x"], rect["y"] + inner["y"], pw // cols, ph // rows)

            def type_keys(keys):
                for key in keys:
                    subprocess.run(wd.NOBODY + ["wtype"] + (["-k", "Return"] if key == "\r"
                                                             else [key]),
                                   env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=60)

            play_round(rec, type_keys, screen.screenshot, where, "foot on sway")
        finally:
            wd.stop(foot)


def test(lumano, data_dir):
    for tool in ("xterm", "xdotool"):
        check(shutil.which(tool), "%s is not installed" % tool)
    part = os.environ.get("LUMANO_TEXT_PART")
    for name, run in (("x11", x11_small_screen), ("vt340", vt340), ("sway", foot_on_sway)):
        if part in (None, name):
            run(lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
