"""The terminal as players have it: stopped from outside and continued, 24 rows, keys that are no
game keys, a long typed line at the bottom of the board, and a terminal that is not UTF-8."""

import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from drivers.menu import MENU
from drivers.tmux import Session, check, main

WALL, PLAYER, DIAMOND = "\u2588", "\u263a", "\u2666"
# Every extended key but the arrows: tmux's names for them.
NO_GAME_KEYS = ["PageDown", "PageUp", "Insert", "Delete", "Home", "End", "BTab"] + [
    "F%d" % n for n in range(1, 13)]


def child_pid(parent):
    out = subprocess.run(["pgrep", "-P", str(parent)], stdout=subprocess.PIPE, text=True).stdout
    return int(out.split()[0]) if out.split() else None


def stopped_and_continued(lumano, data_dir):
    """kill -STOP, then fg in the shell: the game's modes and picture come back at once."""
    with Session(lumano, data_dir, command="bash --norc --noprofile -i") as s:
        s.wait_until(lambda: s.text().strip(), what="the shell's prompt")
        s.send_line(shlex.quote(lumano))
        s.wait_for("Koju igru zelite?")
        s.send_line("1")
        s.wait_for("Press any key to begin.")
        s.type("k")
        s.wait_for("Level: 1")
        board = s.screen()[:7]
        shell = int(s.tmux("display", "-p", "-t", "game", "#{pane_pid}").strip())
        os.kill(child_pid(shell), signal.SIGSTOP)
        s.wait_for("Stopped")
        s.send_line("fg")
        s.wait_until(lambda: s.screen()[:7] == board and "Stopped" not in s.text(),
                     what="the board painted again over the shell's lines")
        # One key, no Enter: it acts at once, and nothing is echoed.
        x = board[3].index(PLAYER)
        moved = board[:3] + [board[3][:x - 1] + PLAYER + " " + board[3][x + 1:]] + board[4:]
        s.type("a")
        s.wait_until(lambda: s.screen()[:7] == moved, what="the step after the continue")
        time.sleep(0.3)
        check(s.screen()[:7] == moved and "a" not in "".join(s.screen()[7:]),
              "the key was echoed:\n" + s.text())
        s.type("q")
        s.wait_for("Koju igru zelite?")
        s.send_line(MENU.exit)
        s.wait_for("Dovidjenja")


def rows_24(lumano, data_dir):
    """tmux at 80 x 24 (it cannot grow): Sokoban's whole help shows as on 25 rows, its first line
    too."""
    def help_screen(rows):
        s.wait_for("Koju igru zelite?")
        s.send_line("1")
        s.wait_for("Press any key to begin.")
        time.sleep(0.2)
        return s.screen()[:24]

    with Session(lumano, data_dir) as s:
        whole = help_screen(25)
    with Session(lumano, data_dir, rows=24) as s:
        shown = help_screen(24)
        check(shown[0].strip() == "S O K O B A N" and shown == whole,
              "the help on 24 rows:\n%s\non 25:\n%s" % ("\n".join(shown), "\n".join(whole)))
        s.type("k")
        s.wait_for("Level: 1")
        check(s.row(1) == "Level: 1", "the board starts on row 1: %r" % s.row(1))


def no_game_keys(lumano, data_dir):
    """Page Down, Insert, Delete, F1-F12 and the rest change nothing in Sokoban and Labirint; an
    arrow still moves."""
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        for choice, status in (("1", "Level: 1"), ("4", " Level: 1   Health: 100")):
            s.send_line(choice)
            s.wait_for("Press any key")
            s.type("k")
            s.wait_for(status)
            time.sleep(0.3)
            before, cursor = s.screen(), s.cursor()
            for key in NO_GAME_KEYS:
                s.send_keys(key)
            time.sleep(0.5)
            check(s.screen() == before and s.cursor() == cursor,
                  "an extended key acted:\n" + s.text())
            # The arrows keep their two codes: Down moves the player (both levels have floor
            # below the start), and a key that is no game key did not make it a turn either.
            row = next(y for y, line in enumerate(before) if PLAYER in line)
            s.send_keys("Down")
            s.wait_until(lambda: PLAYER in s.screen()[row + 1] or "A wild" in s.text(),
                         what="the player a row down")
            if "A wild" in s.text():
                return  # a battle after the arrow's turn: the keys were checked already
            s.type("q")
            s.wait_for("Koju igru zelite?")


def long_cheat_word(lumano, data_dir):
    """200 characters at the cheat prompt under level 10's board leave the board in place."""
    data = os.path.join(tempfile.mkdtemp(prefix="lumano-e2e-"), "data")
    shutil.copytree(data_dir, data)
    # Level 10's board on the first level, so that no cheat is needed to get there.
    shutil.copy(os.path.join(data, "labirint", "lvl10.txt"),
                os.path.join(data, "labirint", "lvl1.txt"))
    with open(os.path.join(data, "labirint", "lvl1.txt")) as f:
        level = f.read().splitlines()
    prompt = len(level) + 1
    with Session(lumano, data) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("4")
        s.wait_for("Press any key")
        s.type("k")
        s.wait_for(" Level: 1   Health: 100")
        board = s.screen()[:len(level)]
        s.type("c")
        s.type("x" * 200)
        s.wait_until(lambda: "x" in s.row(prompt + 1), what="the word on its second row")
        time.sleep(0.3)
        check(s.screen()[:len(level)] == board, "typing moved the board:\n" + s.text())
        check(s.row(25) == "", "the word went below its rows: %r" % s.row(25))
        s.send_keys("Enter")
        s.wait_for("Wrong cheat!")
        check(s.screen()[:len(level)] == board, "the answer moved the board:\n" + s.text())
        shutil.rmtree(os.path.dirname(data), ignore_errors=True)


def latin2(lumano, data_dir):
    """A Latin-2 terminal (luit between tmux and the game): a Labirint level drawn in what it can
    show, no byte it would take as a control, and the farewell's credits whole."""
    if not shutil.which("localedef") or not os.path.isdir("/usr/share/i18n/locales"):
        check(False, "localedef and the locale sources (package locales) are needed")
    tmp = tempfile.mkdtemp(prefix="lumano-e2e-")
    subprocess.run(["localedef", "-i", "hr_HR", "-f", "ISO-8859-2",
                    os.path.join(tmp, "hr_HR.ISO-8859-2")], check=True)
    raw = os.path.join(tmp, "raw")
    # An xterm's entry: luit knows the VT100 line-drawing set, not the blocks of other entries.
    command = "env TERM=xterm-256color luit -encoding ISO-8859-2 -olog %s -- %s; exec sleep 1000" % (
        shlex.quote(raw), shlex.quote(lumano))
    env = {"LOCPATH": tmp, "LANG": "hr_HR.ISO-8859-2", "LC_ALL": "hr_HR.ISO-8859-2"}
    with open(os.path.join(data_dir, "labirint", "lvl1.txt")) as f:
        level = f.read().splitlines()
    with Session(lumano, data_dir, env=env, command=command) as s:
        s.wait_for("Koju igru zelite?")
        check(PLAYER not in s.text() and "o" in s.row(6), "the menu's face: %r" % s.row(6))
        s.send_line("4")
        s.wait_for("Press any key")
        s.type("k")
        s.wait_for(" Level: 1   Health: 100")
        # Walls are blanks in reverse video, the player and the diamonds the level file's letters.
        for y, line in enumerate(level[1:], 2):
            plain = line.replace("#", " ").replace(".", " ")
            check(s.row(y) == plain.rstrip(), "map row %d: %r" % (y, s.row(y)))
        s.type("q")
        s.wait_for("Koju igru zelite?")
        s.send_line(MENU.exit)
        s.wait_for("by: Lucija, Marko i Nikola")
    with open(raw, "rb") as f:
        sent = f.read()
    controls = sorted({b for b in sent if 0x80 <= b <= 0x9F})
    check(not controls, "bytes a Latin-2 terminal takes as controls: %r" % controls)
    check(b"\x1b[7m" in sent, "the walls are not in reverse video")
    shutil.rmtree(tmp, ignore_errors=True)


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    stopped_and_continued(lumano, data_dir)
    rows_24(lumano, data_dir)
    no_game_keys(lumano, data_dir)
    long_cheat_word(lumano, data_dir)
    latin2(lumano, data_dir)


if __name__ == "__main__":
    main(test)
