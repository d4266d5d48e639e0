"""A terminal smaller than the games' 80 x 25, as kitty opens at 71 x 22: the real program in tmux
says how big the terminal is and how big it must be, in lines that fit it, and waits; resized to
80 x 25 it goes on with the same screen. Made too small mid-game, it waits again, the keys typed
meanwhile waiting too; and the farewell left on the shell never wraps, also on a terminal
narrowed after the start."""

from drivers.menu import MENU
from drivers.rounds import choose_exit
from drivers.tmux import Session, check, main


def resize(s, cols, rows):
    s.tmux("resize-window", "-t", "game", "-x", str(cols), "-y", str(rows))
    s.cols, s.rows = cols, rows


def notice(s, cols, rows):
    """The words on a terminal of cols x rows, read back as one text."""
    said = " ".join(row.strip() for row in s.screen() if row.strip())
    return ("Terminal je velik %d x %d, a igra treba 80 x 25." % (cols, rows) in said
            and "Povecajte ga" in said)


def test(lumano, data_dir):
    with Session(lumano, data_dir, cols=71, rows=22) as s:
        s.wait_until(lambda: notice(s, 71, 22), what="the notice at 71 x 22")
        check("Koju igru" not in s.text(), "the menu is drawn on a terminal too small for it")
        check(all(len(row.rstrip()) < 71 for row in s.screen()), "a line of the notice is cut")
        resize(s, 80, 25)
        s.wait_for("Koju igru zelite?")
        menu = s.text()
        check("Terminal je" not in menu, "the notice stays once the terminal fits:\n" + menu)

        # Too small mid-game: the notice again; a key typed meanwhile waits for the resize.
        resize(s, 60, 25)
        s.wait_until(lambda: notice(s, 60, 25), what="the notice at 60 x 25")
        s.send_line(MENU.exit)
        resize(s, 80, 25)
        s.wait_for("Dovidjenja")
        check(s.wait_exit() == 0, "the farewell ends with status 0")

    # Started on a wider terminal (the window takes its 90 columns) and narrowed to 80 before the
    # end: the farewell's rows, written on black as wide as the window, are cut to the terminal's
    # width, so each stays on its row.
    with Session(lumano, data_dir, cols=90, rows=25) as s:
        s.wait_for("Koju igru zelite?")
        resize(s, 80, 25)
        s.wait_for("Koju igru zelite?")
        choose_exit(s)
        row = next(i for i, text in enumerate(s.screen()) if "Dovidjenja" in text)
        check(s.wait_exit() == 0, "the farewell ends with status 0")
        after = [i for i, text in enumerate(s.screen()) if "Dovidjenja" in text]
        check(after == [row], "the farewell moved from row %d to %s on the shell:\n%s"
              % (row + 1, [i + 1 for i in after], s.text()))


if __name__ == "__main__":
    main(test)
