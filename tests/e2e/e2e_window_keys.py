"""Keys typed into the window count as typed in the terminal: with the window given the keyboard
focus (as some desktops do), the real program reads Vjesalo guesses, an arrow (its two codes, the
second the letter H, each a miss), and a Krizic kruzic move typed as a line with a Backspace and Enter, and the
terminal's own keys still count beside them."""

import subprocess

from drivers import rounds as gr
from drivers import tmux as lt
from drivers.tmux import check


def xdotool(display, *args):
    subprocess.run(["xdotool"] + list(args), env=display.env(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def used(s):
    return s.screen()[4][len("    Koristena slova su : "):].rstrip()


def test(lumano, data_dir):
    with lt.Display() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_round(s)
        window = gr.wait_shown(display)
        xdotool(display, "windowfocus", "--sync", str(window))
        check(display.focus() == window, "the window could not be given the focus")

        xdotool(display, "type", "0")
        s.wait_until(lambda: used(s).startswith("0"), what="the 0 typed into the window counted")
        gr.guess(s, "1", 2)  # in the terminal
        xdotool(display, "key", "Up")
        s.wait_until(lambda: "H" in used(s), what="the arrow typed into the window counted")
        xdotool(display, "type", "2")
        s.wait_until(lambda: "2" in used(s), what="the 2 typed into the window counted")
        s.type("5")  # the sixth miss (the arrow made two), in the terminal
        s.wait_for("Zelite li odigrati jos jednu partiju?")
        gr.leave_hangman(s)

        gr.start_match(s)
        window = gr.wait_shown(display)
        xdotool(display, "windowfocus", "--sync", str(window))
        xdotool(display, "type", "7")
        xdotool(display, "key", "BackSpace")
        xdotool(display, "type", "1")
        xdotool(display, "key", "Return")
        gr.wait_row(s, 4, gr.field(" Prvi igrac: ", 42) + "1")
        p2 = gr.field(" Drugi igrac: ", 43)
        gr.wait_row(s, 6, p2)
        s.send_line("4")
        gr.wait_row(s, 6, p2 + "4")
        for y, cell in ((8, "2"), (10, "5"), (12, "3")):
            xdotool(display, "type", cell)
            xdotool(display, "key", "Return")
            s.wait_until(lambda: s.row(y).endswith(cell), what="move %s typed into the window" % cell)
        gr.wait_row(s, 14, gr.field(" Igrac 1 je pobjedio", 45))
        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")
        check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")


if __name__ == "__main__":
    lt.main(test)
