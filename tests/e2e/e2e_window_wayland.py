"""The picture over none of the game's text on Wayland, counted in screenshots (foot gets a
background of its own, and a text cell with none of it left is covered), and no key lost on
weston. Each compositor is nested in Xvfb; foot runs the game:
- sway at 1024 x 600, 800 x 600 and 1366 x 768, foot tiled over the screen running tmux (which
  draws no pictures): after a tic-tac-toe match's picture and after a Vjesalo round's, the window covers
  no text cell, lies on the screen, and the focus is back on foot.
- weston and mutter (GNOME's compositor) at 1920 x 1080 and 1366 x 768, foot of 80 x 25 running
  the game itself, keys typed into foot: nothing there tells where foot is, so the picture goes
  inside foot, and after each picture no text cell is covered.
- weston, foot running tmux, so the window opens (and weston gives it the keyboard): an `n`
  typed as soon as the question for another round shows counts, three rounds; the exit's choice
  typed at the launcher as soon as the tic-tac-toe window closed counts.
The part to run is the script's third argument."""

import os
import shutil
import subprocess
import sys

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

FOOT_FONT = 11


def save(shot, name):
    if os.environ.get("LUMANO_E2E_SHOTS"):
        with open(os.path.join(os.environ["LUMANO_E2E_SHOTS"], name + ".ppm"), "wb") as f:
            f.write(b"P6 %d %d 255\n" % (shot.width, shot.height) + shot.data)


def count_covered(what, shot, grid, lines):
    n = wd.covered(shot, grid, wd.text_cells(lines))
    if n:
        save(shot, "covered-" + what.replace(" ", "-"))
    check(n == 0, "%s: the picture covers %d of the game's text cells (cells at %s); the screen "
          "was:\n%s" % (what, n, grid, "\n".join(line.rstrip() for line in lines)))


# -- sway: the window placed off the text ----------------------------------------------------------

def on_sway(lumano, data_dir, width, height):
    with lt.Display(width, height, wm=False) as screen, wd.Sway(screen) as sway:
        foot_ini = wd.foot_config(sway.runtime, FOOT_FONT)
        with wd.FootSession(lumano, data_dir, sway.env(), sway.runtime,
                            foot_args=["-c", foot_ini]) as s:
            s.wait_for("Koju igru zelite?")

            def count(what):
                what = "sway %dx%d, %s" % (width, height, what)
                wd.wait("LuMaNo's window on sway", lambda: sway.windows("lumano"))
                # Moved to its place and the focus given back: the terminal is focused.
                wd.wait("the focus back on foot", lambda: sway.windows("foot")[0]["focused"])

                def drawn():
                    # The picture's black fills most of the window where sway has it now.
                    rect = sway.windows("lumano")[0]["rect"]
                    box = (rect["x"] + 2, rect["y"] + 2, rect["width"] - 4, rect["height"] - 4)
                    return wd.black_inside(screen.screenshot(), box) * 8 > box[2] * box[3]
                wd.wait("LuMaNo's window drawn (%s)" % what, drawn)
                shot = wd.settled(screen.screenshot, what)
                save(shot, what.replace(" ", "-").replace(",", ""))
                ours = sway.windows("lumano")[0]
                foot = sway.windows("foot")[0]

                rows, cols, pw, ph = wd.terminal_size(s.pid())
                client = (foot["rect"]["x"] + foot["window_rect"]["x"],
                          foot["rect"]["y"] + foot["window_rect"]["y"])
                count_covered(what, shot, client + (pw // cols, ph // rows), s.screen())
                rect, deco = ours["rect"], ours["deco_rect"]
                top = rect["y"] - deco["height"]
                check(rect["x"] >= 0 and top >= 0 and rect["x"] + rect["width"] <= width
                      and rect["y"] + rect["height"] <= height,
                      "%s: the window (%s, title %s) is not all on the screen" % (what, rect,
                                                                                 deco))
            gr.match_and_round(s, count)
            gr.choose_exit(s)


# -- weston and mutter: the picture inside foot ----------------------------------------------------

def inside_foot(lumano, data_dir, screen, env, what):
    """foot of 80 x 25 running the game (in `script`) on the compositor whose clients get env;
    the keys typed on Xvfb `screen`, which the compositor hands to foot."""
    for tool in ("foot", "script", "xdotool"):
        check(shutil.which(tool), "%s is not installed" % tool)
    folder = env["XDG_RUNTIME_DIR"]
    foot_ini = wd.foot_config(folder, FOOT_FONT, "initial-window-size-chars=80x25\n")
    rec = wd.Recorded(folder, data_dir, os.path.abspath(lumano))
    foot_env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", **env)
    foot_env.pop("DISPLAY", None)
    foot = subprocess.Popen(["foot", "-c", foot_ini, "sh", "-c", rec.command], env=foot_env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        wd.wait("the game in foot", lambda: rec.find_game(foot), process=foot)
        # foot on the screen: the compositor gave it the keyboard as it showed it (the game may
        # draw in it before that, and a key typed then reaches no window).
        wd.wait("foot on the screen", lambda: wd.background_box(screen.screenshot()),
                process=foot)
        # The pointer out of the way, over the desktop's corner; the keys go to foot.
        wd.quiet(screen.name, "xdotool", "mousemove", str(screen.width - 2),
                 str(screen.height - 2))
        s = wd.Typed(rec, wd.xdotool_typer(screen.name))
        s.wait_for("Koju igru zelite?")

        def count(step):
            step = "%s, %s" % (what, step)
            rows, cols, pw, ph = rec.grid_size()

            def drawn():
                shot = screen.screenshot()
                box = wd.background_box(shot)
                # The picture's black, inside foot's cells.
                return (shot, box) if box and wd.black_inside(shot, box) > 2000 else None
            wd.wait("the picture inside foot (%s)" % step, drawn)
            shot = wd.settled(screen.screenshot, step)
            save(shot, step.replace(" ", "-").replace(",", ""))
            box = wd.background_box(shot)
            count_covered(step, shot, (box[0], box[1], pw // cols, ph // rows), rec.lines())
        gr.match_and_round(s, count)
        gr.choose_exit(s)
    finally:
        wd.stop(foot)


def on_weston(lumano, data_dir, width=1920, height=1080):
    with lt.Display(width, height, wm=False) as screen, wd.Weston("x11", screen, width,
                                                                  height) as weston:
        inside_foot(lumano, data_dir, screen, weston.env(), "weston")


def on_mutter(lumano, data_dir, width=1920, height=1080):
    with lt.Display(width, height, wm=False) as screen, wd.Mutter(screen) as mutter:
        inside_foot(lumano, data_dir, screen, mutter.env(), "mutter")


# -- weston: no key lost as the window goes ----------------------------------------------------

class TypedInto:
    """A tmux session read through tmux, but typed into on the X server (which hands the keys to
    the compositor, and it to the window it focused: the game's window or foot)."""

    def __init__(self, session, display):
        self.session, self.typed = session, wd.xdotool_typer(display)

    def __getattr__(self, name):
        return getattr(self.session, name)

    def type(self, text):
        self.typed(text)

    def send_keys(self, *keys):
        for key in keys:
            self.typed("\r" if key == "Enter" else key)

    def send_line(self, text):
        self.typed(text + "\r")


def weston_keys(lumano, data_dir):
    with lt.Display(1920, 1080, wm=False) as screen, wd.Weston("x11", screen, 1920,
                                                                1080) as weston:
        env = dict(os.environ, **weston.env())
        env.pop("DISPLAY", None)
        foot_ini = wd.foot_config(weston.runtime, FOOT_FONT, "initial-window-size-chars=80x25\n")
        with wd.FootSession(lumano, data_dir, env, weston.runtime, nobody=False,
                            foot_args=["-c", foot_ini]) as session:
            session.wait_for("Koju igru zelite?")
            # foot on the screen: weston gave it the keyboard as it showed it (tmux has the
            # game's screen before that, and a key typed then reaches no window).
            wd.wait("foot on the screen", lambda: wd.background_box(screen.screenshot()),
                    process=session.foot)
            wd.quiet(screen.name, "xdotool", "mousemove", "1918", "1078")
            s = TypedInto(session, screen.name)
            s.send_line("3")
            s.wait_for("Sto zelite uciniti?")
            for round_number in range(1, 4):
                s.send_line("2")
                s.wait_for("Unesite slovo:")
                gr.lose_round(s)
                # At once, as the window goes.
                s.type("n")
                s.wait_for("Sto zelite uciniti?")
            s.send_line("3")
            s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
            s.send_line("y")
            s.wait_for("Koju igru zelite?")
            gr.play_match(s)
            s.send_keys("Enter")
            s.wait_for("Koju igru zelite?")
            # At once, as the tic-tac-toe window goes.
            gr.choose_exit(s)


PARTS = {
    "sway_1024x600": lambda lumano, data: on_sway(lumano, data, 1024, 600),
    "sway_800x600": lambda lumano, data: on_sway(lumano, data, 800, 600),
    "sway_1366x768": lambda lumano, data: on_sway(lumano, data, 1366, 768),
    "weston_1366x768": lambda lumano, data: on_weston(lumano, data, 1366, 768),
    "mutter_1366x768": lambda lumano, data: on_mutter(lumano, data, 1366, 768),
    "weston": on_weston,
    "mutter": on_mutter,
    "weston_keys": weston_keys,
}


def test(lumano, data_dir):
    PARTS[sys.argv[3]](lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
