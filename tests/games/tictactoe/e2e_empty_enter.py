"""Krizic kruzic in tmux at 80 x 25: thirty empty lines at a cell prompt (Enter alone, and blanks
and Enter) ask the same player again where the prompt was; nothing scrolls or blanks, the heading
and the prompt stay, and the match goes on to its verdict."""

from drivers import rounds
from drivers import tmux
from drivers.tmux import check

field = rounds.field


def test(lumano, data_dir):
    with tmux.Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        rounds.start_match(s)
        heading = ["", field(" Unosite pozicije od 1 do 9", 49), ""]
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        for empty in ("", "   "):
            for _ in range(30):
                s.send_line(empty)
            # A key after them: the line it starts shows where the prompt asks again.
            s.type("x")
            rounds.wait_row(s, 4, p1 + "x")
            s.send_keys("BSpace")
            rounds.wait_row(s, 4, p1.rstrip())
            screen = [row.rstrip() for row in s.screen()]
            check(screen == heading + [p1.rstrip()] + [""] * 21,
                  "after thirty lines of %r:\n%s" % (empty, s.text()))
            check(s.cursor() == (43, 4), "the cursor is at %r, not after the prompt" % (s.cursor(),))
        s.send_line("5")
        rounds.wait_row(s, 4, p1 + "5")
        rounds.wait_row(s, 6, p2)  # the next player, two rows lower as after any move
        for _ in range(30):
            s.send_line("")
        s.send_line("1")
        rounds.wait_row(s, 6, p2 + "1")
        check(s.row(7) == "" and s.row(8) == p1.rstrip(), "player 1 next:\n" + s.text())
        for y, (prompt, cell) in [(8, (p1, "2")), (10, (p2, "4")), (12, (p1, "8"))]:
            rounds.wait_row(s, y, prompt)
            s.send_line(cell)
            rounds.wait_row(s, y, prompt + cell)
        rounds.wait_row(s, 14, field(" Igrac 1 je pobjedio", 45))
        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")
        check(rounds.quit_launcher(s) == 0, "the farewell's status is not 0")


if __name__ == "__main__":
    tmux.main(test)
