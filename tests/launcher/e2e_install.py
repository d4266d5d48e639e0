"""Installs LuMaNo into a temporary prefix and plays the installed copy from another folder."""

import os
import subprocess
import tempfile

from game_rounds import quit_launcher
from lumano_tmux import Session, check, main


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
    with Session(program, elsewhere) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("4")
        s.wait_for(first_line[:30])
        s.send_keys("x")
        s.wait_for("Level: 1")
        s.send_keys("q")
        s.wait_for("Koju igru zelite?")
        check(quit_launcher(s) == 0, "the installed program ends with status 0")


if __name__ == "__main__":
    main(test)
