"""Whole game passes in a tmux session: a Krizic kruzic match, a Vjesalo round, and Labirint turns
with the battles that may follow any of them."""

import re
import time

from drivers import xdesktop

from drivers.menu import LIST, MENU
from drivers.tmux import Failure, check, cpu_seconds, wakeups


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


def play_match(s):
    """From the launcher, a tic-tac-toe match that the first player wins on the top row, to its
    verdict."""
    start_match(s)
    p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
    for y, (player, cell) in zip(range(4, 14, 2), [(p1, "1"), (p2, "4"), (p1, "2"),
                                                   (p2, "5"), (p1, "3")]):
        wait_row(s, y, player)
        s.send_line(cell)
    wait_row(s, 16, field(" Igrac 2 je luzerrrrr!!!", 49))


def match_and_round(s, count):
    """A tic-tac-toe match to its verdict, counted; a Vjesalo round to its fifth miss, counted;
    then back to the launcher. count(what) is called after each picture."""
    play_match(s)
    count("the match")
    s.send_keys("Enter")
    s.wait_for("Koju igru zelite?")
    start_round(s)
    for n, key in enumerate("01234", 1):
        guess(s, key, n)
    count("the round")
    guess(s, "5", 6)
    leave_hangman(s)


def choose_exit(s):
    """The launcher's exit choice, the number after the last game: the farewell is on the
    screen."""
    s.send_line(MENU.exit)
    s.wait_until(lambda: "Dovidjenja" in s.text(),
                 what="the farewell after the exit choice %s (the number after the last game "
                 "of %s)" % (MENU.exit, LIST))


def quit_launcher(s, timeout=0):
    """The farewell and the program's end; returns its exit status."""
    choose_exit(s)
    return s.wait_exit(timeout)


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


def wait_window(display, present=True, timeout=0):
    deadline = xdesktop.until(timeout)
    while (display.window_geometry() is not None) != present:
        check(time.monotonic() < deadline, "the LuMaNo window did not %s" % (
            "open" if present else "go"))
        time.sleep(0.1)


def wait_shown(display, timeout=0):
    """The X id of the LuMaNo window once it is shown (mapped), not only created."""
    deadline = xdesktop.until(timeout)
    while True:
        window = display.window_id()
        if window is not None:
            return window
        check(time.monotonic() < deadline, "the LuMaNo window was not shown")
        time.sleep(0.1)


# -- Labirint ------------------------------------------------------------------------------------
# A monster may turn up at the end of any turn (about one in ninety), and its battle takes every
# key but 1 to 4 without a word. The program shows its screen only when it waits for a key, so a
# map that shows a turn's effect is a map waiting for the next key: no battle is still to come.

MAP_STATUS = re.compile(r"^ Level: \d+   Health: -?\d+")
# How long one battle takes with its pauses (7 s) and a loaded machine's share on top.
BATTLE_PATIENCE = 30


def in_battle(s):
    return "Keys: 1 tackle" in s.text()


def at_map(s):
    """The map waits for a key: the status line on row 1, the cursor at the start of the blank
    message line below the map, no battle."""
    if not MAP_STATUS.match(s.row(1)) or in_battle(s):
        return False
    x, y = s.cursor()
    return x == 1 and not s.row(y).strip()


def fight_battle(s):
    """Wins the battle on the screen: key 1 at each of its two prompts, then the map is back."""
    s.wait_until(lambda: s.cursor() == (2, 11), BATTLE_PATIENCE, "the battle's first prompt")
    s.type("1")
    s.wait_until(lambda: "Health: 10 " in s.row(3) and s.cursor() == (2, 11), BATTLE_PATIENCE,
                 "the battle's second prompt")
    s.type("1")
    s.wait_until(lambda: MAP_STATUS.match(s.row(1)) and not in_battle(s), BATTLE_PATIENCE,
                 "the map after the battle")


def labyrinth_wait(s, done, what, timeout=0):
    """Waits until done() holds, fighting every battle that comes first."""
    started, deadline = time.monotonic(), xdesktop.until(timeout)
    while not done():
        if in_battle(s):
            fight_battle(s)
            started, deadline = time.monotonic(), xdesktop.until(timeout)
            continue
        if time.monotonic() > deadline:
            raise Failure("%s did not show within %.0fs; the screen was:\n%s"
                          % (what, time.monotonic() - started, s.text()))
        time.sleep(0.05)


def labyrinth_keys(s, keys, done, what, timeout=0):
    """Types keys (tmux key names) in Labirint and waits until done() holds. A battle that comes
    instead is won; when done() does not hold on the map after it, the battle came from an
    earlier turn (one whose end shows nothing, as a step into a wall) and took the keys: they
    are typed again."""
    for _ in range(5):
        s.send_keys(*keys)
        s.wait_until(lambda: done() or in_battle(s), timeout, what)
        if not in_battle(s):
            return
        fight_battle(s)
        s.wait_until(lambda: at_map(s), timeout, "the map after the battle")
        if done():
            return
    raise Failure("%s: a battle came after each of five tries" % what)
