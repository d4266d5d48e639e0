"""The window on an X display with no window manager: the real program shows the Vjesalo window
and the keyboard focus stays where it was, so the player's typing still reaches the terminal."""

from drivers import rounds as gr
from drivers import tmux as lt
from drivers.tmux import check


def test(lumano, data_dir):
    with lt.Display() as display, lt.Session(lumano, data_dir, display=display.name) as s:
        display.stop_wm()
        s.wait_for("Koju igru zelite?")
        before = display.focus()
        gr.start_round(s)
        window = gr.wait_shown(display)
        gr.check_idle(s, "the round with its window open")
        check(display.focus() == before and display.focus() != window,
              "the window took the keyboard focus (%r, before %r)" % (display.focus(), before))
        gr.lose_round(s)
        gr.wait_window(display, present=False)
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")


if __name__ == "__main__":
    lt.main(test)
