"""The real lumano in tmux with data files far larger than any the games use: a sparse Sokoban
level of 4 GB of NUL bytes, a Labirint level of one 100 MB line and a word list of ten million
lines. Each game shows its level or round as with a normal file, having read no more than a few
MB of it (the process's own count of bytes read: the work, not the time, is bounded)."""

import os
import shutil
import sys
import tempfile

from drivers.rounds import quit_launcher
from drivers.tmux import Session, check

MENU = "Koju igru zelite?"
MOST_READ = 8 << 20  # the program's whole reading, its terminfo and every data file included


def bytes_read(pid):
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    raise AssertionError("no rchar for %d" % pid)


def main(lumano, data_dir):
    root = tempfile.mkdtemp(prefix="lumano-huge-")
    try:
        data = os.path.join(root, "data")
        shutil.copytree(data_dir, data)
        with open(os.path.join(data, "sokoban", "lvl1.txt"), "wb") as f:
            f.truncate(4 << 30)
        with open(os.path.join(data, "labirint", "lvl1.txt"), "wb") as f:
            block = b"#" * (1 << 20)
            for _ in range(100):
                f.write(block)
        with open(os.path.join(data, "vjesalo", "rijeci.txt"), "wb") as f:
            f.write(b"kuca\n" * 10_000_000)
        with Session(lumano, data) as s:
            s.wait_for(MENU)
            pid = s.pid()
            s.send_line("1")
            s.wait_for("S O K O B A N")
            s.send_keys("x")
            s.wait_for("Level: 1")
            s.send_keys("q")
            s.wait_for(MENU)
            s.send_line("4")
            s.wait_for("Press any key")
            s.send_keys("x")
            s.wait_for("Level: 1   Health: 100")
            s.send_keys("q")
            s.wait_for(MENU)
            s.send_line("3")
            s.send_line("2")
            s.wait_for("Rijec: * * * *")
            read = bytes_read(pid)
            check(read < MOST_READ, "%d bytes read for the three games" % read)
            s.send_keys("k", "u", "c", "a")
            s.wait_for("Tocna rijec je: kuca")
            s.send_keys("n")
            s.send_line("3")
            s.send_line("y")
            s.wait_for(MENU)
            check(quit_launcher(s) == 0, "the farewell's status is not 0")
        print("bytes read for the three games: %d" % read)
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Exception:
        import traceback
        traceback.print_exc()
        print("0 passed, 1 failed")
        sys.exit(1)
    print("1 passed, 0 failed")
