"""scripts/screenshots draws the README's pictures again: every terminal picture that does not
depend on chance comes out the same bytes as its committed copy in docs/pictures/, and none it
makes is missing there."""

import os
import shutil
import subprocess
import sys
import tempfile

from drivers.menu import ROOT
from drivers.tmux import check, main

# Drawn by chance: the monster, its attack and its blow.
CHANCE = {"labirint-battle.svg"}


def test(lumano, data_dir):
    out = tempfile.mkdtemp(prefix="lumano-screenshots-")
    try:
        run = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "screenshots"),
                              lumano, "--data", data_dir, "--out", out],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=400)
        check(run.returncode == 0, "scripts/screenshots failed:\n" + run.stdout)
        committed = os.path.join(ROOT, "docs", "pictures")
        made = sorted(name for name in os.listdir(out) if name.endswith(".svg"))
        check(made, "scripts/screenshots made no SVG:\n" + run.stdout)
        stale = []
        for name in made:
            mine = os.path.join(committed, name)
            if not os.path.exists(mine):
                stale.append(name + " (not committed)")
            elif name not in CHANCE:
                with open(mine, "rb") as a, open(os.path.join(out, name), "rb") as b:
                    if a.read() != b.read():
                        stale.append(name)
        check(not stale, "docs/pictures/ is not what scripts/screenshots makes: %s; run it and "
              "commit the pictures" % ", ".join(stale))
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main(test)
