"""Whole window-game passes in a tmux session: a Krizic kruzic match and a Vjesalo round."""

import time

from lumano_tmux import check, cpu_seconds, wakeups


def field(text, width):
    return " " * (width - len(text)) + text


def wait_row(s, y, expected):
    s.wait_until(lambda: s.row(y) == expected.rstrip(), what="row %d == %r" % (y, expected))


def start_match(s):
    """From the launcher menu to player 1's first prompt."""
    s.send_line("2")
    s.wait_for("KRIZIC KRUZIC - PRAVILA IGRE")
    s.type("k")
    s.wait_for("Zelite li biti X ili O?")
    s.send_line("x")
    wait_row(s, 4, field(" Prvi igrac: ", 42))


def finish_match(s, after_first=None):
    """Player 1 takes the top row; after_first runs once the first move is made. Ends with the
    verdict on the screen and Enter back to the launcher menu."""
    p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
    for y, (player, cell) in zip(range(4, 14, 2), [(p1, "1"), (p2, "4"), (p1, "2"), (p2, "5"),
                                                   (p1, "3")]):
        wait_row(s, y, player)
        s.send_line(cell)
        wait_row(s, y, player + cell)
        if after_first and y == 4:
            after_first()
    wait_row(s, 14, field(" Igrac 1 je pobjedio", 45))
    wait_row(s, 16, field(" Igrac 2 je luzerrrrr!!!", 49))
    s.send_keys("Enter")
    s.wait_for("Koju igru zelite?")
    check("Igrac" not in s.text(), "the console was not cleared after the match")


def start_round(s):
    """From the launcher menu into a Vjesalo round."""
    s.send_line("3")
    s.wait_for("Sto zelite uciniti?")
    s.send_line("2")
    s.wait_for("Unesite slovo:")


def guess(s, key, count):
    """Presses the round's `count`-th key and waits until the turn screen lists it (or the round is
    over)."""
    s.type(key)

    def listed():
        if "Zelite li odigrati jos jednu partiju?" in s.text():
            return True
        used = s.screen()[4][len("    Koristena slova su : "):]
        return len(used.rstrip()) >= 2 * count - 1 and used[2 * (count - 1)] == key

    s.wait_until(listed, what="the key %r counted" % key)


def lose_round(s):
    """Six misses (no word holds a digit), each typed and seen in the used letters; then the
    question whether to play again is on the screen."""
    for count, key in enumerate("012345", 1):
        guess(s, key, count)
    s.wait_for("Zelite li odigrati jos jednu partiju?")
    check(s.row(2).strip() == "GAME OVER", "six misses did not lose the round: %r" % s.row(2))


def leave_hangman(s):
    """From the play-again question back to the launcher menu."""
    s.type("n")
    s.wait_for("Sto zelite uciniti?")
    s.send_line("3")
    s.wait_for("Jeste li sigurni da zelite izaci iz igre?")
    s.send_line("y")
    s.wait_for("Koju igru zelite?")


def quit_launcher(s):
    """The farewell and the program's end; returns its exit status."""
    s.send_line("5")
    s.wait_for("Dovidjenja")
    return s.wait_exit()


def check_idle(s, what, seconds=2.0, most_wakeups=10):
    """The program sleeps while it waits for a key: next to no processor time, and a count of
    wakeups (not a time, so a loaded machine does not change it)."""
    time.sleep(0.5)  # what the screen's last change sent is behind it
    pid = s.pid()
    cpu, woken = cpu_seconds(pid), wakeups(pid)
    time.sleep(seconds)
    used, woken = cpu_seconds(pid) - cpu, wakeups(pid) - woken
    check(used < 0.1 * seconds, "%s: %.2f s of processor time in %.0f s of waiting"
          % (what, used, seconds))
    check(woken <= most_wakeups, "%s: woke %d times in %.0f s of waiting" % (what, woken, seconds))


def wait_window(display, present=True, timeout=10):
    deadline = time.time() + timeout
    while (display.window_geometry() is not None) != present:
        check(time.time() < deadline, "the LuMaNo window did not %s" % (
            "open" if present else "go"))
        time.sleep(0.1)


def wait_shown(display, timeout=10):
    """The X id of the LuMaNo window once it is shown (mapped), not only created."""
    deadline = time.time() + timeout
    while True:
        window = display.window_id()
        if window is not None:
            return window
        check(time.time() < deadline, "the LuMaNo window was not shown")
        time.sleep(0.1)
