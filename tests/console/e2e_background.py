"""The terminal's background: a terminal that says it is light, or says nothing, gets every cell on
black; one that says it is dark (asked by the background query or told by COLORFGBG) its own
background; its answer is never keys, also mid-typing or cut short;
a terminal that would print the query (TERM=linux, vt100) is never asked, and the farewell shows
once."""

import os
import shlex
import tempfile
import time

from drivers.rounds import choose_exit, quit_launcher
from drivers.tmux import Session, check, main

QUERY = b"\x1b]11;?"
WHITE = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"
BLACK = "\x1b]11;rgb:0000/0000/0000\x07"


def send_bytes(s, text):
    """Bytes that reach the program as if the terminal had sent them."""
    s.tmux("send-keys", "-t", "game", "-H", *("%02x" % b for b in text.encode()))


def menu_on_black(s):
    grid = s.backgrounds()
    return all(cell == 0 for y in (5, 9, 13, 17) for cell in grid[y - 1])


def menu_on_default(s):
    grid = s.backgrounds()
    return all(cell is None for y in (5, 9, 13, 17) for cell in grid[y - 1])


def farewell_on_black(s):
    """The farewell left on the terminal, every row down to its first line, is on black."""
    rows = [y for y, row in enumerate(s.screen(), 1) if "Dovidjenja" in row]
    grid = s.backgrounds()
    return rows and all(cell == 0 for y in range(rows[0]) for cell in grid[y])


class Piped:
    """lumano started in tmux only once everything it writes is copied into a file."""

    def __init__(self, lumano, data_dir, env="", history=0):
        self.tmp = tempfile.mkdtemp(prefix="lumano-bg-")
        self.go = os.path.join(self.tmp, "go")
        self.out = os.path.join(self.tmp, "out")
        self.lumano, self.data_dir, self.env, self.history = lumano, data_dir, env, history

    def __enter__(self):
        # The shell keeps the exit status, which tmux does not always report.
        self.status = os.path.join(self.tmp, "status")
        command = "sh -c %s" % shlex.quote(
            "while [ ! -e %s ]; do sleep 0.02; done; env %s %s; echo $? > %s; exec sleep 100000" % (
                self.go, self.env, shlex.quote(self.lumano), self.status))
        self.s = Session(self.lumano, self.data_dir, command="sleep 100000").__enter__()
        if self.history:
            # The window gets a scrollback: only a new one takes the new limit.
            self.s.tmux("set-option", "-g", "history-limit", str(self.history))
        self.s.tmux("new-window", "-k", "-t", "game:0", "-c", self.data_dir, command)
        self.s.tmux("pipe-pane", "-t", "game", "-o", "cat >> %s" % shlex.quote(self.out))
        time.sleep(0.2)
        open(self.go, "w").close()
        return self.s

    def __exit__(self, *exc):
        self.s.close()
        return False

    def wait_exit(self):
        self.s.wait_until(lambda: os.path.exists(self.status) and os.path.getsize(self.status) > 0,
                          what="the program's end")
        with open(self.status) as f:
            return int(f.read())

    def sent(self):
        with open(self.out, "rb") as f:
            return f.read()


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)

    # The query goes out after the first frame; a light answer between two typed keys repaints on
    # black and both keys count.
    p = Piped(lumano, data_dir)
    with p as s:
        s.wait_for("Koju igru zelite?")
        s.wait_until(lambda: QUERY in p.sent(), what="the background query")
        sent = p.sent()
        check(sent.count(QUERY) == 1 and sent.index(b"Koju igru") < sent.index(QUERY),
              "the query is sent once, after the menu")
        # A background not known may be light (a multiplexer in a light terminal never answers):
        # until an answer every cell is on black, which reads on any.
        check(menu_on_black(s), "until an answer every cell is on black")
        s.type("a")
        send_bytes(s, WHITE)
        s.type("b")
        s.wait_for("> ab")
        s.wait_until(lambda: menu_on_black(s), what="the menu on black after a light answer")
        check(s.colour(30, 5) == 10 and s.colour(33, 10) == 15, "the menu keeps its colours")
        s.send_keys("BSpace", "BSpace")
        choose_exit(s)
        check(p.wait_exit() == 0, "the farewell ends with status 0")
        check(farewell_on_black(s), "the farewell stays on the terminal on black:\n" + s.text())

    # A dark answer changes nothing; answers cut short or malformed eat no key typed after the
    # escape delay.
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        send_bytes(s, BLACK)
        for cut in ("\x1b]11;rgb:ffff/ff", "\x1b]11;rgb:ffff\r", "\x1b]11;rgb:" + "f" * 40):
            send_bytes(s, cut)
            time.sleep(0.3)
            s.send_keys("BSpace")
        s.type("x")
        s.wait_for("> x")
        check(menu_on_default(s), "a dark answer gives the terminal's own background")
        s.send_keys("BSpace")
        check(quit_launcher(s) == 0, "the farewell ends with status 0")

    # An answer during a wait acts at once: it comes while the farewell waits, and the farewell
    # left on the terminal is on black.
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        choose_exit(s)
        send_bytes(s, WHITE)
        check(s.wait_exit() == 0, "the farewell ends with status 0")
        check(farewell_on_black(s), "the farewell stays on black:\n" + s.text())

    # COLORFGBG saying light puts the first frame on black already.
    with Session(lumano, data_dir, env={"COLORFGBG": "0;15"}) as s:
        s.wait_for("Koju igru zelite?")
        check(menu_on_black(s), "COLORFGBG 0;15: the first frame is on black")

    # COLORFGBG saying dark: the terminal's own background from the first frame. TERM=linux in a
    # multiplexer is never asked: on black, whatever is around it.
    with Session(lumano, data_dir, env={"COLORFGBG": "15;0"}) as s:
        s.wait_for("Koju igru zelite?")
        check(menu_on_default(s), "COLORFGBG 15;0: the first frame is on the terminal's own")
    with Session(lumano, data_dir, env={"TERM": "linux"}) as s:
        s.wait_for("Koju igru zelite?")
        check(menu_on_black(s), "TERM=linux: the menu is not on black")

    # No alternate screen and no query: the farewell is on the terminal once.
    for term in ("linux", "vt100"):
        p = Piped(lumano, data_dir, env="TERM=" + term, history=1000)
        with p as s:
            s.wait_for("Koju igru zelite?")
            choose_exit(s)
            status = p.wait_exit()
            check(status == 0, "TERM=%s: the farewell ends with status %s" % (term, status))
            whole = s.tmux("capture-pane", "-p", "-S", "-", "-E", "-", "-t", "game")
            check(whole.count("Dovidjenja") == 1 and whole.count("by: Lucija") == 1,
                  "TERM=%s: the farewell shows once:\n%s" % (term, whole))
            check(b"\x1b]" not in p.sent(), "no operating-system command is sent to " + term)


if __name__ == "__main__":
    main(test)
