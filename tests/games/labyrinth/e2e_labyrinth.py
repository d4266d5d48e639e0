"""Labirint end to end: the launcher, choice 4, the help screen, a few moves on level 1 by letters
and arrows, the status line whole under the cheat prompt, quit back to the menu, and the program's
end."""

import os
import re
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers.tmux import check

WALL, PLAYER, DIAMOND = "\u2588", "\u263a", "\u2666"
STATUS = re.compile(r"^ Level: 1   Health: (\d+)")


def shown(line):
    return line.replace("#", WALL).replace(".", " ").replace("o", PLAYER).replace("+", DIAMOND)


def player_at(s, x, y):
    """Whether the smiling face stands in column x, row y of the map waiting for a key."""
    return gr.at_map(s) and s.screen()[y - 1][x - 1] == PLAYER


def move(s, key, x, y):
    """One move by a key; it ends with the player in column x, row y."""
    gr.labyrinth_keys(s, [key], lambda: player_at(s, x, y),
                      "the player at column %d, row %d after %s" % (x, y, key))


def test(lumano, data_dir):
    with open(os.path.join(data_dir, "labirint", "help.txt")) as f:
        help_rows = f.read().splitlines()
    with open(os.path.join(data_dir, "labirint", "lvl1.txt")) as f:
        level = f.read().splitlines()

    with lt.Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("4")

        # The help screen, "#" drawn as full blocks, in white.
        s.wait_until(lambda: s.row(1) == help_rows[0].replace("#", WALL), 10, "the help screen")
        for y, line in enumerate(help_rows, 1):
            check(s.row(y) == line.replace("#", WALL).rstrip(), "help row %d: %r" % (y, s.row(y)))
        check(s.colour(1, 1) == 15, "the help screen is white")
        s.type("x")

        # Level 1 with the status line over its blank first row; the cursor on the message line.
        s.wait_until(lambda: gr.at_map(s), 10, "the status line")
        for y, line in enumerate(level[1:], 2):
            check(s.row(y) == shown(line).rstrip(), "map row %d: %r" % (y, s.row(y)))
        check(s.colour(1, 2) == 15, "the map is white")
        check(s.cursor() == (1, len(level) + 1), "cursor at %r" % (s.cursor(),))
        check(not level[0].strip(), "level 1 starts with a blank row")
        start = level[2].index("o") + 1

        # Letters move one cell, an arrow moves one cell (its two codes make two turns), a move
        # into a wall does nothing.
        move(s, "d", start + 1, 3)
        move(s, "Right", start + 2, 3)
        move(s, "D", start + 3, 3)
        move(s, "Left", start + 2, 3)
        s.send_keys("w")
        time.sleep(0.3)
        check(player_at(s, start + 2, 3) or gr.in_battle(s), "a move into the wall moved")
        gr.labyrinth_wait(s, lambda: player_at(s, start + 2, 3), "the player after the wall")
        check(s.screen()[2][start - 1] == " ", "the start cell is floor again")

        # The cheat prompt redraws no status line: the one on row 1 stays whole, letter for letter,
        # while the word is typed below the map. (The step into the wall showed no end: a battle
        # after it takes these keys, and they are typed again.)
        message = len(level) + 1
        gr.labyrinth_keys(s, list("cnope"), lambda: s.row(message) == "nope",
                          "the cheat word typed")
        check(STATUS.match(s.row(1)) is not None and s.row(1) == STATUS.match(s.row(1)).group(0),
              "status line under the cheat prompt: %r" % s.row(1))
        s.send_keys("Enter")
        s.wait_for("Wrong cheat!")
        gr.labyrinth_wait(s, lambda: gr.at_map(s) and "Wrong cheat!" not in s.text(),
                          "the answer wiped")

        gr.labyrinth_keys(s, ["q"], lambda: "Koju igru zelite?" in s.text(), "the launcher menu")
        check("Level:" not in s.text(), "the game left its screen behind")
        status = gr.quit_launcher(s)
        check(status == 0, "exit status %r" % status)


if __name__ == "__main__":
    lt.main(test)
