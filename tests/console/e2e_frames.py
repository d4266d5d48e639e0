"""The writes and bytes of a frame, counted through the real program: the first frame and a
Sokoban step each go out in one write, within a margin of the least their change needs (the byte
model of bench/byte_model.py). The program is linked statically, so strace counts its writes."""

import os
import re
import shutil
import tempfile
import time

from drivers import byte_model
from drivers.tmux import Session, check, main

PLAYER = "\u263a"


def picture(s):
    screen, colours = s.screen(), s.colours()
    return [[(screen[y][x], colours[y][x] or 7) for x in range(80)] for y in range(25)]


def settled(s, log):
    last, quiet = None, 0
    while quiet < 5:
        time.sleep(0.05)
        now = (s.text(), s.cursor(), os.path.getsize(log) if os.path.exists(log) else 0)
        quiet = quiet + 1 if now == last else 0
        last = now


# strace's line for a write to standard output: the process, and what the write returned.
WRITE = re.compile(r"^(\d+)\s+write\(1, .*\)\s+=\s+(-?\d+)$")


def logged(log):
    with open(log) as f:
        return [(int(m.group(1)), int(m.group(2))) for m in map(WRITE.match, f) if m]


def writes(log, pid, seen):
    mine = [size for who, size in logged(log) if who == pid]
    return mine[seen:], len(mine)


def test(lumano, data_dir):
    check(shutil.which("strace"), "strace (package strace) is needed")
    log = os.path.join(tempfile.mkdtemp(prefix="lumano-e2e-"), "writes")
    env = {"TERM": "xterm-256color", "ASAN_OPTIONS": "detect_leaks=0"}
    command = ("env TERM=xterm-256color strace -f -qq -e trace=write -e signal=none -o %s %s; "
               "exec sleep 100000" % (log, lumano))
    with Session(lumano, data_dir, env=env, command=command) as s:
        s.wait_for("Koju igru zelite?")
        settled(s, log)
        pid = logged(log)[0][0]
        first, seen = writes(log, pid, 0)
        blank = [[(" ", 7)] * 80 for _ in range(25)]
        least, pen = byte_model.minimum(blank, picture(s), s.cursor(), (0, 0, None))
        least += byte_model.SETUP_XTERM + byte_model.MOUSE_ON + byte_model.BACKGROUND_QUERY
        check(len(first) == 1, "the first frame took %d writes: %r" % (len(first), first))
        check(first[0] <= 1.3 * least, "the first frame is %d bytes, the least %d" % (
            first[0], least))

        s.send_line("1")
        s.wait_for("Press any key to begin.")
        s.type("k")
        s.wait_for("Level: 1")
        settled(s, log)
        _, seen = writes(log, pid, seen)
        before = picture(s)
        row = next(y for y, line in enumerate(s.screen()) if PLAYER in line)
        x = s.screen()[row].index(PLAYER)
        s.type("a")  # level 1 has floor left of the player
        s.wait_until(lambda: s.screen()[row][x - 1] == PLAYER, what="the step")
        settled(s, log)
        step, seen = writes(log, pid, seen)
        # The pen before the step: the board's colour, the cursor on the message row.
        cursor = s.cursor()
        least, _ = byte_model.minimum(before, picture(s), cursor, (cursor[0], cursor[1], 15))
        check(len(step) == 1, "the step took %d writes: %r" % (len(step), step))
        check(step[0] <= 1.2 * least, "the step is %d bytes, the least %d" % (step[0], least))


if __name__ == "__main__":
    main(test)
