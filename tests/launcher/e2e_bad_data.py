"""The real lumano in tmux with a broken data file: missing, its folder missing, a folder in its
place, unreadable for the player (an unprivileged user), a pipe, a link to /dev/zero, and started
from a folder with no data at all. Each ends at once (never waiting on the file) with a line that
names the file and what to do, then the runtime error report, its status, and the terminal as it
was."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

from drivers.tmux import Session, check, main

# The file, the keys from the menu that make the game open it.
FILES = {
    "Krizickruzic/pravila.txt": ["2"],
    "labirint/help.txt": ["4"],
    "sokoban/lvl1.txt": ["1", None],  # None: a key that closes the help screen
    "vjesalo/rijeci.txt": ["3", "2"],
}

# How the file is broken, the file, the exit status, what the line says.
CASES = [
    ("missing", "labirint/help.txt", 2, "the data file labirint/help.txt is missing"),
    ("no folder", "vjesalo/rijeci.txt", 3, "the data folder vjesalo is missing"),
    ("a folder", "sokoban/lvl1.txt", 5, "the data file sokoban/lvl1.txt is a folder"),
    ("unreadable", "Krizickruzic/pravila.txt", 5,
     "the data file Krizickruzic/pravila.txt may not be read"),
    ("a pipe", "vjesalo/rijeci.txt", 5, "the data file vjesalo/rijeci.txt is not a plain file"),
    ("/dev/zero", "sokoban/lvl1.txt", 5, "the data file sokoban/lvl1.txt is not a plain file"),
    ("/dev/zero", "labirint/help.txt", 5, "the data file labirint/help.txt is not a plain file"),
    ("no data", "labirint/help.txt", 3, "is not LuMaNo's data folder"),
]

NOBODY = 65534


def broken_copy(data_dir, how, name):
    """A copy of the data folder that the unprivileged player can read, with `name` broken."""
    root = tempfile.mkdtemp(prefix="lumano-bad-data-")
    os.chmod(root, 0o755)
    data = os.path.join(root, "data")
    if how == "no data":
        os.mkdir(data)
    else:
        shutil.copytree(data_dir, data)
    path = os.path.join(data, name)
    if how in ("missing", "a folder", "a pipe", "/dev/zero"):
        os.remove(path)
    if how == "no folder":
        shutil.rmtree(os.path.dirname(path))
    if how == "a folder":
        os.mkdir(path)
    if how == "a pipe":
        os.mkfifo(path)
    if how == "/dev/zero":
        os.symlink("/dev/zero", path)
    if how == "unreadable":
        os.chmod(path, 0)
    for folder, dirs, files in os.walk(root):
        os.chown(folder, NOBODY, NOBODY)
        for f in files:
            if not os.path.islink(os.path.join(folder, f)):
                os.chown(os.path.join(folder, f), NOBODY, NOBODY)
    return root, data


def play(lumano, data_dir, how, name, status, says):
    root, data = broken_copy(data_dir, how, name)
    before, after, code = (os.path.join(root, n) for n in ("before", "after", "status"))
    # The player is an unprivileged user, for whom a file without read permission is unreadable
    # (root reads any file).
    player = "setpriv --reuid=%d --regid=%d --clear-groups %s" % (NOBODY, NOBODY,
                                                                  shlex.quote(lumano))
    script = "trap : INT; stty -a > %s; %s; echo $? > %s; stty -a > %s; sleep 60" % (
        before, player, code, after)
    what = "%s %s" % (name, how)
    try:
        with Session(lumano, data, command="sh -c %s" % shlex.quote(script)) as s:
            s.wait_for("Koju igru zelite?")
            for key in FILES[name][:-1]:
                s.send_line(key)
                time.sleep(0.3)
            last = FILES[name][-1]
            if last is None:
                s.wait_for("Press any key to begin.")
                s.type("x")
            else:
                s.send_line(last)
            started = time.time()
            # Bounded on the generous side for a loaded machine: a game that waits on the file
            # would wait for ever.
            deadline = started + 5
            while not os.path.exists(after) or os.path.getsize(after) == 0:
                check(time.time() < deadline, "%s: the program did not end:\n%s" % (what, s.text()))
                time.sleep(0.02)
            ended = time.time() - started
            time.sleep(0.1)
            got = int(open(code).read())
            check(got == status, "%s: exit status %d, not %d" % (what, got, status))
            check(open(before).read() == open(after).read(),
                  "%s: stty -a differs after the program" % what)
            lines = s.text().splitlines()
            at = next((i for i, line in enumerate(lines) if line.startswith("Runtime error")), None)
            check(at is not None and at > 0, "%s: no report:\n%s" % (what, s.text()))
            check(re.fullmatch(r"Runtime error %d at \$[0-9A-F]{8}" % status, lines[at]),
                  "%s: the report: %r" % (what, lines[at]))
            # The line before the report, wrapped at 80 columns on the terminal: joined again.
            first = max((i for i in range(at) if lines[i].startswith("lumano: ")), default=at)
            note = "".join(line.ljust(80) for line in lines[first:at]).rstrip()
            note = re.sub(" +", " ", note)
            check(note.startswith("lumano: ") and says in note,
                  "%s: the line before the report: %r" % (what, note))
            check("lumano-check" in note or "data folder" in note,
                  "%s: the line says what to do: %r" % (what, note))
            return ended
    finally:
        subprocess.run(["rm", "-rf", root])


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    data_dir = os.path.abspath(data_dir)
    times = [play(lumano, data_dir, *case) for case in CASES]
    print("from the key to the end: most %.2f s" % max(times))


if __name__ == "__main__":
    main(test)
