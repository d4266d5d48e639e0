"""Vjesalo end to end: the launcher, the hangman menu, rules, a whole round with its window, exit."""

import os
import shlex
import time

from drivers import tmux as lt
from drivers.colours import BLACK, WHITE
from drivers.rounds import choose_exit, guess
from drivers.tmux import check

GALLOWS = [(620, 400), (690, 400), (650, 250), (650, 110), (660, 125), (720, 100), (785, 120)]
FIGURE = [  # one point of each part, in the order the misses add them
    [(755, 165), (815, 165)],  # head
    [(785, 260)],  # body
    [(750, 375)],  # left leg
    [(825, 375)],  # right leg
    [(750, 260)],  # arm
]
NEVER = [(820, 260), (700, 300), (785, 90)]  # no second arm, nothing beside or above


def read_mask(s, length):
    row = s.screen()[2]
    start = len("    Rijec: ")
    return "".join(row[start + 2 * i] for i in range(length))


def check_pixels(display, origin, white, black, what):
    ox, oy = origin

    def matches():
        shot = display.screenshot()
        return (all(shot.pixel(ox + x, oy + y) == WHITE for x, y in white)
                and all(shot.pixel(ox + x, oy + y) == BLACK for x, y in black))

    deadline = time.time() + 10
    while not matches():
        check(time.time() < deadline, "the window does not show " + what)
        time.sleep(0.1)


def test(lumano, data_dir):
    with open(os.path.join(data_dir, "vjesalo", "rijeci.txt")) as f:
        words = set(line.rstrip("\r\n") for line in f)
    shots = os.environ.get("LUMANO_E2E_SHOTS")  # a folder to keep the screenshot in
    # The shell reports the exit status on the screen: tmux does not always keep it for the pane.
    command = "%s; echo lumano exit status $?" % shlex.quote(os.path.abspath(lumano))
    with lt.Display() as display, lt.Session(lumano, data_dir, display=display.name,
                                             command=command) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("3")
        s.wait_for("Sto zelite uciniti?")
        check(s.row(4) == " " * 22 + " Dobrodosli u igru Vjesalo", "menu title: %r" % s.row(4))
        check(s.colour(24, 4) == 14 and s.colour(30, 8) == 15, "menu colours")
        check(s.cursor() == (36, 14), "menu prompt cursor %r" % (s.cursor(),))

        # The rules, 'n' shows them again, 'y' goes back.
        s.send_line("1")
        s.wait_for("PRAVILA IGRE VJESALO")
        s.type("k")
        s.wait_for("Zelite li se vratiti na menu?")
        check(s.row(5) == " " * 36 + "Y/N", "rules dialog Y/N row: %r" % s.row(5))
        s.send_line("n")
        s.wait_for("OK.")
        s.wait_for("PRAVILA IGRE VJESALO")
        s.type(" ")
        s.wait_for("Zelite li se vratiti na menu?")
        s.send_line("y")
        s.wait_for("Sto zelite uciniti?")

        # A round: the window opens with the gallows.
        s.send_line("2")
        s.wait_for("Unesite slovo:")
        check(s.cursor() == (20, 7), "turn prompt cursor %r" % (s.cursor(),))
        length = len(s.row(3)[len("    Rijec: "):].replace(" ", ""))
        check(read_mask(s, length) == "*" * length, "hidden mask: %r" % s.row(3))
        geometry = None
        deadline = time.time() + 10
        while geometry is None:
            check(time.time() < deadline, "no LuMaNo window")
            geometry = lt.window_geometry(display.name)
            time.sleep(0.1)
        origin = geometry[:2]
        check(geometry[2] >= 826 and geometry[3] >= 401, "window too small: %r" % (geometry,))
        check_pixels(display, origin, GALLOWS, [p for part in FIGURE for p in part] + NEVER,
                     "the bare gallows")

        # Five misses: no word holds a digit.
        count = 0
        for key in "01234":
            count += 1
            guess(s, key, count)
        check(s.row(5) == "    Koristena slova su : 0 1 2 3 4", "used letters: %r" % s.row(5))
        check_pixels(display, origin, GALLOWS + [p for part in FIGURE for p in part], NEVER,
                     "the whole figure")
        if shots:
            display.screenshot(os.path.join(shots, "e2e_hangman_figure.png"))

        # Letters until the round ends; one more miss loses it.
        mask = read_mask(s, length)
        for key in "aeiokrnjstuvlmdpcgbzhfy":
            if "Zelite li odigrati" in s.text():
                break
            count += 1
            guess(s, key, count)
            if "Zelite li odigrati" not in s.text():
                mask = read_mask(s, length)
        screen = s.wait_for("Zelite li odigrati jos jednu partiju?")
        if " Pogodio/la si rijec!" in screen:
            word = s.row(4)[len(" Tocna rijec je: "):]
        else:
            check(s.row(2) == " " * 28 + " GAME OVER", "loss row: %r" % s.row(2))
            check(s.row(4).startswith(" " * 21 + " Trazena rijec je: "), "loss word row")
            word = s.row(4)[40:]
        check(word in words, "the secret word %r is not in the word file" % word)
        check(len(word) == length and all(m in ("*", c) for m, c in zip(mask, word)),
              "mask %r does not fit %r" % (mask, word))
        check(s.cursor() == (33, 10), "question cursor %r" % (s.cursor(),))
        deadline = time.time() + 10
        while lt.window_geometry(display.name) is not None:
            check(time.time() < deadline, "the window stays open after the round")
            time.sleep(0.1)

        # 'n' back to the hangman menu, then the exit dialog and the launcher.
        s.type("n")
        s.wait_for("Sto zelite uciniti?")
        s.send_line("3")
        s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
        s.send_line("y")
        s.wait_for("Dovidjenja.")
        s.wait_for("Koju igru zelite?", timeout=10)
        choose_exit(s)
        s.wait_for("lumano exit status 0", timeout=10)


if __name__ == "__main__":
    lt.main(test)
