"""lumano-check and the game say the same of the same broken data file: a pipe, a folder, a link
to /dev/zero, a missing file, a link that leads nowhere. The real lumano runs in tmux until the
file stops it; its line before the runtime error report names the fault, and the checker's line
for that file (on the same folder) holds those words and the same runtime error.

usage: agree_test.py LUMANO LUMANO_CHECK DATA_DIR"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from drivers.tmux import Session, check

# The file, the keys from the menu that make the game open it (None: any key, past a help screen).
FILES = {
    "Krizickruzic/pravila.txt": ["2"],
    "labirint/help.txt": ["4"],
    "sokoban/lvl1.txt": ["1", None],
    "vjesalo/rijeci.txt": ["3", "2"],
}

CASES = [  # how the file is broken, the file
    ("a pipe", "Krizickruzic/pravila.txt"),
    ("a folder", "sokoban/lvl1.txt"),
    ("/dev/zero", "labirint/help.txt"),
    ("missing", "vjesalo/rijeci.txt"),
    ("a link that leads nowhere", "sokoban/lvl1.txt"),
]


def broken_copy(data_dir, how, name):
    root = tempfile.mkdtemp(prefix="lumano-agree-")
    data = os.path.join(root, "data")
    shutil.copytree(data_dir, data)
    path = os.path.join(data, name)
    os.remove(path)
    if how == "a pipe":
        os.mkfifo(path)
    elif how == "a folder":
        os.mkdir(path)
    elif how == "/dev/zero":
        os.symlink("/dev/zero", path)
    elif how == "a link that leads nowhere":
        os.symlink(os.path.join(root, "nowhere.txt"), path)
    return root, data


def game_says(lumano, data, name, what):
    """The fault as the game words it ("is a folder, not a file") and its exit status."""
    with Session(lumano, data) as s:
        s.wait_for("Koju igru zelite?")
        # Typed ahead: each line waits in the terminal until the game reads it.
        for key in FILES[name][:-1]:
            s.send_line(key)
        last = FILES[name][-1]
        if last is None:
            s.wait_for("Press any key to begin.")
            s.type("x")
        else:
            s.send_line(last)
        status = s.wait_exit()
        lines = s.text().splitlines()
        at = next((i for i, line in enumerate(lines) if line.startswith("Runtime error")), None)
        check(at is not None, "%s: no report:\n%s" % (what, s.text()))
        first = max((i for i in range(at) if lines[i].startswith("lumano: ")), default=at)
        note = re.sub(" +", " ", "".join(line.ljust(80) for line in lines[first:at]).rstrip())
        found = re.match(r"lumano: the data file %s (.*?); run lumano-check" % re.escape(name), note)
        check(found is not None, "%s: the game's line: %r" % (what, note))
        return found.group(1), status


def checker_says(check_tool, data, name):
    out = subprocess.run([check_tool, "--no-solve", data], stdout=subprocess.PIPE, text=True,
                         timeout=120).stdout
    return [line for line in out.splitlines() if line.startswith(name + ": ")]


def test(lumano, check_tool, data_dir):
    for how, name in CASES:
        what = "%s as %s" % (how, name)
        root, data = broken_copy(data_dir, how, name)
        try:
            fault, status = game_says(lumano, data, name, what)
            lines = checker_says(check_tool, data, name)
            check(len(lines) == 1, "%s: the checker's lines: %r" % (what, lines))
            check(fault in lines[0], "%s: the game says %r, the checker %r" % (what, fault, lines[0]))
            check(lines[0].endswith("the game would stop with runtime error %d)" % status) or
                  lines[0].endswith("the game would stop with runtime error %d" % status),
                  "%s: the game stopped with %d, the checker says %r" % (what, status, lines[0]))
        finally:
            shutil.rmtree(root)


def main():
    lumano, check_tool, data_dir = (os.path.abspath(arg) for arg in sys.argv[1:4])
    try:
        test(lumano, check_tool, data_dir)
    except Exception:
        import traceback
        traceback.print_exc()
        print("0 passed, 1 failed")
        sys.exit(1)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
