"""Krizic kruzic in tmux: a cell typed with one sign counts; a typo at either player's prompt (a
letter, "5x", a number past 32 bits) is asked again, the match goes on to its verdict and the
program ends by the farewell with status 0."""

from drivers import rounds
from drivers import tmux
from drivers.tmux import check

field = rounds.field


def test(lumano, data_dir):
    with tmux.Session(lumano, data_dir, rows=40) as s:
        s.wait_for("Koju igru zelite?")
        rounds.start_match(s)
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        y = 4
        # Player 1 takes the top row with 1 (typed "+1"), 2 and 3; player 2 takes 4 and 5. Before
        # each of their first three moves the player types one typo, which is asked again.
        moves = [(p1, "+1"), (p2, "4"), (p1, "2"), (p2, "5"), (p1, "3")]
        typos = {0: "k", 1: "k", 2: "5x", 3: "5x", 4: "99999999999"}
        for turn, (prompt, cell) in enumerate(moves):
            if turn in typos:
                rounds.wait_row(s, y, prompt)
                s.send_line(typos[turn])
                rounds.wait_row(s, y, prompt + typos[turn])
                y += 2
            rounds.wait_row(s, y, prompt)
            s.send_line(cell)
            rounds.wait_row(s, y, prompt + cell)
            y += 2
        rounds.wait_row(s, y, field(" Igrac 1 je pobjedio", 45))
        rounds.wait_row(s, y + 2, field(" Igrac 2 je luzerrrrr!!!", 49))
        check("Runtime error" not in s.text(), "a typo ended the program:\n" + s.text())
        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")
        check(rounds.quit_launcher(s) == 0, "the farewell's status is not 0")


if __name__ == "__main__":
    tmux.main(test)
