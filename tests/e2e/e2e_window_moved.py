"""The window module is found beside the program wherever it lies: an installed tree moved to
another folder and started by its bin/lumano through a link, shows the Vjesalo window."""

import os
import shutil
import subprocess
import tempfile

from drivers import rounds as gr
from drivers import tmux as lt
from drivers.tmux import check


def test(build_dir, cmake):
    work = tempfile.mkdtemp(prefix="lumano-moved-")
    try:
        installed = os.path.join(work, "installed")
        subprocess.run([cmake, "--install", build_dir, "--prefix", installed], check=True,
                       stdout=subprocess.DEVNULL)
        moved = os.path.join(work, "moved")
        os.rename(installed, moved)
        link = os.path.join(work, "lumano")
        os.symlink(os.path.join(moved, "bin", "lumano"), link)
        with lt.Display() as display, lt.Session(link, work, display=display.name) as s:
            s.wait_for("Koju igru zelite?")
            gr.start_round(s)
            gr.wait_shown(display)
            gr.lose_round(s)
            gr.leave_hangman(s)
            check(gr.quit_launcher(s) == 0, "the moved tree's farewell ends with status 0")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    lt.main(test)
