"""Installs LuMaNo into a temporary prefix and plays the installed copy from another folder."""

import os
import subprocess
import tempfile

from drivers.rounds import quit_launcher
from drivers.menu import MENU, QUESTION
from drivers.tmux import Session, check, main


def test(build_dir, cmake):
    prefix = tempfile.mkdtemp(prefix="lumano-prefix-")
    subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(prefix, "bin", "lumano")
    data = os.path.join(prefix, "share", "games", "lumano")
    for path in (program, os.path.join(prefix, "share", "man", "man6", "lumano.6"),
                 os.path.join(prefix, "share", "doc", "lumano", "README.md"),
                 os.path.join(data, "labirint", "help.txt")):
        check(os.path.exists(path), "%s is installed" % path)
    with open(os.path.join(data, "labirint", "help.txt"), "rb") as f:
        first_line = next((line for line in f.read().decode("latin-1").splitlines()
                           if line.strip() and "#" not in line), "").strip()

    elsewhere = tempfile.mkdtemp(prefix="lumano-elsewhere-")
    # The tree moved as a whole: lumano-check with no folder checks the tree's own data.
    moved = prefix + "-moved"
    os.rename(prefix, moved)
    out = subprocess.run([os.path.join(moved, "bin", "lumano-check"), "--no-solve"], cwd=elsewhere,
                         stdout=subprocess.PIPE, text=True, timeout=60).stdout
    own = os.path.realpath(os.path.join(moved, "share", "games", "lumano"))
    check(out == own + ": all well\n", "lumano-check in the moved tree: %r" % out)
    os.rename(moved, prefix)

    with Session(program, elsewhere) as s:
        s.wait_for(QUESTION)
        s.send_line(MENU.choice("Labirint"))
        s.wait_for(first_line[:30])
        s.send_keys("x")
        s.wait_for("Level: 1")
        s.send_keys("q")
        s.wait_for(QUESTION)
        check(quit_launcher(s) == 0, "the installed program ends with status 0")


if __name__ == "__main__":
    main(test)
