"""The window beside the terminal, not over it: the real program in tmux in a real xterm under
openbox on Xvfb, with the xterm in each corner of the screen and in its middle, opens the Vjesalo
window on the free side of it: its rectangle, frame included, never overlaps the xterm's, lies
inside the work area, shows the picture whole at factor 1, and leaves the keyboard focus with the
xterm. Where the screen has no room beside the xterm, the window covers as little of it as it
can; where there is room for it only reduced, it is reduced in its shape beside it."""

import os
import re

from drivers import rounds as gr
from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

PICTURE = (826, 401)

# (screen size, xterm geometry, what room there is beside it: for the whole picture at factor 1,
# for a reduced one, or none)
CASES = [
    ((1280, 1024), "80x25+0+0", "whole"),
    ((1280, 1024), "80x25-0+0", "whole"),
    ((1280, 1024), "80x25+0-0", "whole"),
    ((1280, 1024), "80x25-0-0", "whole"),
    ((1280, 1024), "80x25+380+300", "reduced"),
    ((1024, 768), "150x50+0+0", "none"),
    # Small screens: beside the xterm reduced, even to about half the picture, rather than on it.
    ((1366, 768), "80x25+433+200", "reduced"),
    ((1024, 600), "80x25+0+0", "reduced"),
    ((1024, 600), "80x25+262+129", "none"),
]


def inside(a, b):
    return b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]


def covered(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(w, 0) * max(h, 0)


def one(lumano, data_dir, size, geometry, room):
    what = "xterm %s on %dx%d" % (geometry, size[0], size[1])
    with lt.Display(*size) as screen, wd.XtermSession(lumano, data_dir, screen, geometry) as s:
        s.wait_for("Koju igru zelite?")
        xterm = wd.wait("the xterm window", s.xterm_window)
        term = wd.wait("the xterm's frame", lambda: wd.frame(screen.name, xterm))
        gr.start_round(s)
        window = gr.wait_shown(screen)
        ours = wd.frame(screen.name, window)
        area = [int(n) for n in wd.quiet(screen.name, "xprop", "-root", "_NET_WORKAREA")
                .split("=", 1)[1].split(",")[:4]]
        check(inside(ours, area), "%s: the window %s is not inside the work area %s"
              % (what, ours, area))
        inner = wd.client(screen.name, window)[2:]
        if os.environ.get("LUMANO_E2E_SHOTS"):
            screen.screenshot(os.path.join(os.environ["LUMANO_E2E_SHOTS"], "beside-%dx%d-%s.png"
                                           % (size[0], size[1], geometry)))
        if room != "none":
            check(not wd.overlap(ours, term), "%s: the window %s covers the xterm %s"
                  % (what, ours, term))
        if room == "whole":
            check(inner == PICTURE, "%s: the window %s is not the picture at factor 1"
                  % (what, inner))
        elif room == "reduced":
            check(inner[0] < PICTURE[0] and abs(inner[0] * PICTURE[1] - inner[1] * PICTURE[0])
                  <= PICTURE[0], "%s: the window %s is not the picture reduced in its shape"
                  % (what, inner))
        else:
            # The least it can cover: half the picture, no more of the xterm than in the best
            # corner, give or take the title bar and the few pixels by which its frame differs
            # from the xterm's it is placed by (a window of fixed size has no resize handle).
            check(inner == (413, 200), "%s: the window %s is not half the picture"
                  % (what, inner))
            most = min(covered((x, y, ours[2], ours[3]), term)
                       for x in (area[0], area[0] + area[2] - ours[2])
                       for y in (area[1], area[1] + area[3] - ours[3]))
            check(covered(ours, term) <= most + 30 * max(ours[2], ours[3]), "%s: the window %s covers more of the xterm %s "
                  "than a corner would" % (what, ours, term))
        check(screen_focus(screen) != window, "%s: the window took the keyboard focus" % what)
        check_application(screen, window)
        gr.lose_round(s)
        gr.leave_hangman(s)
        gr.choose_exit(s)


def check_application(screen, window):
    """One application with the program: the window's class is the one the desktop entry names,
    and it carries LuMaNo's icon (the packaged 64 x 64 one)."""
    said = wd.quiet(screen.name, "xprop", "-id", str(window), "WM_CLASS", "_NET_WM_ICON")
    check('WM_CLASS(STRING) = "lumano", "lumano"' in said, "the window's class: %s" % said)
    icon = re.search(r"_NET_WM_ICON\(CARDINAL\) =\s*Icon \((\d+) x (\d+)\)", said)
    check(icon and icon.group(1) == "64" and icon.group(2) == "64",
          "the window carries no 64 x 64 icon: %s" % said[:300])
    entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                         "lumano.desktop.in")
    with open(entry, encoding="utf-8") as f:
        check("\nStartupWMClass=lumano\n" in f.read(), "the desktop entry names no lumano class")


def screen_focus(screen):
    out = wd.quiet(screen.name, "xdotool", "getwindowfocus").strip()
    return int(out) if out.isdigit() else None


def test(lumano, data_dir):
    for size, geometry, room in CASES:
        one(lumano, data_dir, size, geometry, room)


if __name__ == "__main__":
    lt.main(test)
