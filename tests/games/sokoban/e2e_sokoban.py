"""Sokoban end to end: the launcher's choice 1, the help, level 1 solved by keys with a push taken
back on the way, quit to the menu."""

import sys

from drivers.rounds import quit_launcher
from drivers.tmux import Session, check

MENU = "Koju igru zelite?"
# Level 1 solved: a step left and back, then two pushes right with the arrow key.
LEVEL_1 = ["a", "d", "Right", "Right"]


def main(lumano, data_dir):
    with Session(lumano, data_dir, cols=80, rows=25) as s:
        s.wait_for(MENU)
        s.send_line("1")
        s.wait_for("S O K O B A N")
        check("\u2591  a crate" in s.text(), "the help shows x as a crate:\n" + s.text())
        s.send_keys("x")
        s.wait_for("Level: 1")
        board = s.screen()
        check("\u263a\u2591 \u2666" in board[3], "level 1's row 4:\n" + s.text())
        check(s.colour(3, 2) == 15, "the board is white, not %r" % s.colour(3, 2))
        check(s.cursor() == (1, 8), "the cursor waits on the message line, not %r" % (s.cursor(),))
        # A push taken back, then a step: the crate and the player where they stood before.
        s.send_keys("d")
        s.wait_until(lambda: "\u263a\u2591\u2666" in s.screen()[3], what="the crate pushed")
        s.send_keys("u")
        s.wait_until(lambda: s.screen()[3] == board[3], what="the push taken back")
        s.send_keys("a")
        s.wait_until(lambda: "\u263a \u2591" in s.screen()[3], what="a step left")
        s.send_keys("u", "u")
        s.wait_until(lambda: s.screen()[3] == board[3], what="the step taken back")
        for key in LEVEL_1:
            s.send_keys(key)
        s.wait_for("Level: 2")
        s.send_keys("q")
        s.wait_for(MENU)
        check("Level" not in s.text(), "the game left its screen:\n" + s.text())
        status = quit_launcher(s)
        check(status == 0, "lumano ended with status %r" % status)
    print("e2e_sokoban: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
