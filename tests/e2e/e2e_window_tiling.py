"""The window on tiling desktops: i3 on Xvfb, and sway nested in Xvfb (run as an unprivileged
user, as sway wants), both on 1366 x 768. The real program plays a Vjesalo round in tmux in a real
terminal (xterm on i3, foot on sway, the window then on native Wayland) that the desktop tiles over
the whole screen; the window floats (a window of fixed size)
instead of taking half the terminal's room, so the terminal keeps its columns before, during and
after the round."""

import json
import os
import shutil
import subprocess
import tempfile
import time

import game_rounds as gr
import lumano_tmux as lt
import window_desk as wd
import xdesktop
from lumano_tmux import check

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
                s.send_line("5")
                s.wait_for("Dovidjenja")
        finally:
            wm.terminate()
            wm.wait()
            shutil.rmtree(tmp, ignore_errors=True)


NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


class FootSession(lt.Session):
    """lumano in tmux in foot, a Wayland terminal, on sway, all run as the unprivileged user sway
    wants; tmux's socket is a path the test (root) reaches too."""

    def __init__(self, lumano, data_dir, env, runtime):
        super().__init__(lumano, data_dir)
        self.sway_env, self.runtime = env, runtime
        self.path = os.path.join(runtime, "tmux-game")
        self.foot = None
        self.log = None

    def __enter__(self):
        conf = lt.tmux_conf(self.runtime)
        os.chmod(conf, 0o644)
        self.log = open(os.path.join(self.tmp, "foot.log"), "w+")
        self.foot = subprocess.Popen(
            NOBODY + ["foot", "-o", "font=monospace:size=11", "tmux", "-S", self.path, "-f", conf,
                      "new-session", "-s", "game", "-c", self.data_dir, self.lumano],
            env=self.sway_env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        # foot is ready once sway shows its window; tmux, which it starts, then has the session.
        try:
            wd.wait("foot's window on sway", lambda: any(
                n.get("app_id") == "foot" for n in nodes(sway_tree(self.sway_env))),
                process=self.foot)
            wd.wait("tmux in foot", lambda: os.path.exists(self.path) and subprocess.run(
                ["tmux", "-S", self.path, "has-session", "-t", "game"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
                process=self.foot)
        except lt.Failure as failure:
            self.log.seek(0)
            raise lt.Failure("%s; foot said: %s" % (failure, self.log.read().strip()))
        return self

    def tmux(self, *args):
        out = subprocess.run(["tmux", "-S", self.path] + list(args), stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        if out.returncode != 0:
            raise lt.Failure("tmux %s failed: %s" % (args[0], out.stderr.strip()))
        return out.stdout

    def columns(self):
        return int(self.tmux("display", "-p", "-t", "game", "#{window_width}").strip())

    def close(self):
        subprocess.run(["tmux", "-S", self.path, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if self.foot and self.foot.poll() is None:
            self.foot.terminate()
            self.foot.wait(timeout=60)
        if self.log:
            self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def sway_tree(env):
    """sway's tree of windows; {} while it does not answer."""
    try:
        out = subprocess.run(NOBODY + ["swaymsg", "-t", "get_tree"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             timeout=60).stdout
    except subprocess.TimeoutExpired:
        return {}
    return json.loads(out) if out.strip() else {}


def nodes(tree):
    yield tree
    for child in tree.get("nodes", []) + tree.get("floating_nodes", []):
        yield from nodes(child)


def lumano_floating(env):
    """Whether LuMaNo's window is on sway, floating (its app id is lumano)."""
    tree = sway_tree(env)
    ours = [n for n in nodes(tree) if n.get("app_id") == "lumano"]
    return ours and ours[0].get("type") == "floating_con"


def on_sway(lumano, data_dir):
    with lt.Display(*SIZE, wm=False) as screen:
        runtime = tempfile.mkdtemp(prefix="lumano-sway-")
        os.chown(runtime, 65534, 65534)
        os.chmod(runtime, 0o700)
        config = os.path.join(runtime, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\noutput * resolution %dx%d\n" % SIZE)
        os.chmod(config, 0o644)
        env = dict(screen.env(), XDG_RUNTIME_DIR=runtime, HOME=runtime, WLR_BACKENDS="x11",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1", LANG="C.UTF-8",
                   LC_ALL="C.UTF-8")
        sway = subprocess.Popen(NOBODY + ["sway", "-c", config], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            socket = wd.wait("sway's socket", lambda: [n for n in os.listdir(runtime)
                                                         if n.startswith("wayland-")
                                                         and not n.endswith(".lock")],
                             process=sway)
            env["WAYLAND_DISPLAY"] = socket[0]
            ipc = wd.wait("sway's command socket", lambda: [
                n for n in os.listdir(runtime) if n.startswith("sway-ipc.")], process=sway)
            env["SWAYSOCK"] = os.path.join(runtime, ipc[0])
            wd.wait("sway to answer", lambda: sway_tree(env), process=sway)
            game_env = dict(env)
            game_env.pop("DISPLAY")
            with FootSession(lumano, data_dir, game_env, runtime) as s:
                s.wait_for("Koju igru zelite?")
                wd.wait("foot tiled", lambda: s.columns() > 100)
                before = s.columns()
                gr.start_round(s)
                try:
                    wd.wait("LuMaNo's window floating on sway", lambda: lumano_floating(env))
                except lt.Failure as failure:
                    windows = [(n.get("app_id"), n.get("type"), n.get("name"))
                               for n in nodes(sway_tree(env)) if n.get("pid")]
                    raise lt.Failure("%s; sway's windows: %s" % (failure, windows))
                time.sleep(0.5)
                check(s.columns() == before, "sway: the terminal went from %d to %d columns "
                      "with the window open" % (before, s.columns()))
                gr.lose_round(s)
                gr.leave_hangman(s)
                check(s.columns() == before, "sway: the terminal has %d columns after the "
                      "round, %d before" % (s.columns(), before))
                s.send_line("5")
                s.wait_for("Dovidjenja")
        finally:
            sway.terminate()
            try:
                sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sway.kill()
                sway.wait()
            shutil.rmtree(runtime, ignore_errors=True)


def test(lumano, data_dir):
    for tool in ("i3", "xterm", "xdotool", "sway", "swaymsg", "foot", "setpriv"):
        check(shutil.which(tool), "%s is not installed" % tool)
    on_i3(lumano, data_dir)
    on_sway(lumano, data_dir)


if __name__ == "__main__":
    lt.main(test)
