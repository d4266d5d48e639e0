"""scripts/screenshots draws the README's pictures again: every terminal picture and window picture
that does not depend on chance comes out the same bytes as its committed copy in docs/pictures/, a
window picture whose colours chance picks has the committed one's size and the same pixels drawn,
and none it makes is missing there."""

import os
import shutil
import subprocess
import sys
import tempfile

from drivers.menu import ROOT
from drivers.tmux import check, main

# Drawn by chance: the monster, its attack and its blow.
CHANCE = {"labirint-battle.svg"}
# Coloured by chance: the signs of the match.
CHANCE_COLOURS = {"krizic-kruzic-window.png"}


def pixels(path):
    """The picture's width, height and RGB bytes."""
    size = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE,
                          check=True, text=True).stdout.split()
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                         check=True).stdout
    return int(size[0]), int(size[1]), rgb


def drawn(rgb):
    """Which pixels are not black."""
    return bytes(any(rgb[i:i + 3]) for i in range(0, len(rgb), 3))


def differs(committed, made):
    """Why the made picture is not the committed one, or None."""
    with open(committed, "rb") as a, open(made, "rb") as b:
        if a.read() == b.read():
            return None
    name = os.path.basename(made)
    if not name.endswith(".png"):
        return name
    (w0, h0, rgb0), (w1, h1, rgb1) = pixels(committed), pixels(made)
    if (w0, h0) != (w1, h1):
        return "%s (%dx%d committed, %dx%d made)" % (name, w0, h0, w1, h1)
    if name in CHANCE_COLOURS and drawn(rgb0) == drawn(rgb1):
        return None
    return name + " (other pixels)"


def test(lumano, data_dir):
    out = tempfile.mkdtemp(prefix="lumano-screenshots-")
    try:
        run = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "screenshots"),
                              lumano, "--data", data_dir, "--out", out],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=400)
        check(run.returncode == 0, "scripts/screenshots failed:\n" + run.stdout)
        committed = os.path.join(ROOT, "docs", "pictures")
        made = sorted(os.listdir(out))
        for kind in (".svg", ".png"):
            check(any(name.endswith(kind) for name in made),
                  "scripts/screenshots made no %s:\n%s" % (kind, run.stdout))
        stale = []
        for name in made:
            mine = os.path.join(committed, name)
            if not os.path.exists(mine):
                stale.append(name + " (not committed)")
            elif name not in CHANCE:
                why = differs(mine, os.path.join(out, name))
                if why:
                    stale.append(why)
        check(not stale, "docs/pictures/ is not what scripts/screenshots makes: %s; run it and "
              "commit the pictures" % ", ".join(stale))
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main(test)
