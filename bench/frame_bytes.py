"""Writes and bytes the real lumano sends to its terminal for each action, against the byte model
of the least that action needs (bench/byte_model.py), side by side in one run. Run by hand:

    python3 bench/frame_bytes.py build/lumano data

lumano runs in tmux at 80 x 25 with TERM=xterm-256color under strace, which logs every write to
standard output; tmux's picture before and after each action gives the model its change."""

import os
import re
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))  # the checkout, for drivers/

from drivers import byte_model  # noqa: E402
from drivers import rounds  # noqa: E402
from drivers.tmux import Session  # noqa: E402

WRITE = re.compile(r"^\d+\s+write\(1, .*\)\s+=\s+(\d+)$")


class Traced:
    def __init__(self, session, log):
        self.s, self.log, self.seen = session, log, 0
        self.pen = (0, 0, None)
        self.last = [[(" ", 7)] * 80 for _ in range(25)]

    def writes(self):
        """The writes to standard output since the last call: their count and bytes."""
        if not os.path.exists(self.log):
            return 0, 0
        with open(self.log) as f:
            lines = f.read().splitlines()
        new, self.seen = lines[self.seen:], len(lines)
        sizes = [int(m.group(1)) for m in map(WRITE.match, new) if m]
        return len(sizes), sum(sizes)

    def picture(self):
        screen, colours = self.s.screen(), self.s.colours()
        return [[(screen[y][x], colours[y][x] or 7) for x in range(80)] for y in range(25)]

    def settle(self):
        """Waits until nothing changes for a while."""
        last, quiet = None, 0
        while quiet < 4:
            time.sleep(0.05)
            now = (self.s.text(), self.s.cursor(), os.path.getsize(self.log))
            quiet = quiet + 1 if now == last else 0
            last = now

    def step(self):
        """The model's bytes from the last picture to the one now shown; the pen follows."""
        self.settle()
        now = self.picture()
        cost, self.pen = byte_model.minimum(self.last, now, self.s.cursor(), self.pen)
        self.last = now
        return cost

    def action(self, keys, first=False):
        """Sends the keys one by one (each a frame), returns (writes, bytes, model)."""
        if first:
            model = byte_model.SETUP_XTERM + byte_model.MOUSE_ON + byte_model.BACKGROUND_QUERY
            model += self.step()
            writes, size = self.writes()
            return writes, size, model
        # What came before, with the pen it leaves.
        self.step()
        self.writes()
        model = 0
        for key in keys:
            self.s.send_keys(key)
            model += self.step()
        writes, size = self.writes()
        return writes, size, model


def player(t):
    for y, row in enumerate(t.s.screen(), start=1):
        x = row.find("\u263a")
        if x >= 0:
            return x + 1, y
    return None


def free_step(t, walls=("\u2588", "\u2591", "\u2593")):
    """A direction key whose cell next to the player is free, and one that pushes a box."""
    x, y = player(t)
    screen = t.s.screen()
    steps = {"d": (1, 0), "a": (-1, 0), "s": (0, 1), "w": (0, -1)}
    free = push = None
    for key, (dx, dy) in steps.items():
        cell = screen[y - 1 + dy][x - 1 + dx]
        beyond = screen[y - 1 + 2 * dy][x - 1 + 2 * dx] if 0 < y + 2 * dy <= 25 else "\u2588"
        if cell in (" ", "\u2666") and free is None:
            free = key
        if cell in ("\u2591", "\u2593") and beyond in (" ", "\u2666") and push is None:
            push = key
    return free, push


def enter_map(t, choice):
    """From the launcher menu into the game `choice`, past its title, to its map."""
    t.s.send_line(choice)
    t.s.wait_for("Press any key")
    t.s.type("k")
    t.s.wait_until(lambda: player(t) is not None)


def leave_map(t):
    t.s.type("q")
    t.s.wait_for("Koju igru zelite?")


def main():
    lumano, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    log = os.path.join(tempfile.mkdtemp(), "writes.log")
    command = "env TERM=xterm-256color strace -f -qq -e trace=write -e signal=none -xx -s 4096 -o %s %s" % (
        log, lumano)
    rows = []
    with Session(lumano, data, command=command) as s:
        t = Traced(s, log)
        s.wait_for("Koju igru zelite?")
        rows.append(("first frame (menu)",) + t.action([], first=True))
        # Sokoban: level 1, a step and a push.
        enter_map(t, "1")
        free, push = free_step(t)
        rows.append(("box push",) + t.action([push]))
        free, push = free_step(t)
        rows.append(("Sokoban step",) + t.action([free]))
        leave_map(t)
        # Labirint: a step.
        enter_map(t, "4")
        free, _ = free_step(t)
        rows.append(("Labirint step",) + t.action([free]))
        leave_map(t)
        # Vjesalo: a guess.
        s.send_line("3")
        s.wait_for("Sto zelite uciniti?")
        s.send_line("2")
        s.wait_for("Unesite slovo:")
        rows.append(("hangman guess",) + t.action(["e"]))
        # Krizic kruzic: a move, the digit and Enter.
        s.send_keys("C-c")
    with Session(lumano, data, command=command.replace(log, log + "2")) as s:
        t = Traced(s, log + "2")
        s.wait_for("Koju igru zelite?")
        rounds.start_match(s)
        rows.append(("tic-tac-toe move (digit, Enter)",) + t.action(["5", "Enter"]))
    print("| action | writes | bytes | model | ratio |")
    print("|---|---|---|---|---|")
    for name, writes, size, model in rows:
        print("| %s | %d | %d | %d | %.2fx |" % (name, writes, size, model, size / model))
    if os.environ.get("SHOW_LOG"):
        for name in (log, log + "2"):
            for line in open(name):
                m = re.search(r'write\(1, "(.*)", \d+\) = (\d+)', line)
                if m:
                    text = bytes.fromhex(m.group(1).replace("\\x", "")).decode("utf-8", "replace")
                    print(m.group(2), text.encode("unicode_escape").decode()[:400])


if __name__ == "__main__":
    main()
