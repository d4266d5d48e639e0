"""Long play in a pseudo-terminal: menu passes, hangman cycles, random games; memory stays flat."""

import fcntl
import os
import random
import select
import struct
import sys
import termios
import time

import pyte

from drivers.menu import MENU
from drivers.tmux import Failure

COLS, ROWS = 80, 25
# Growth of the resident set allowed between the warm-up and the end of a phase. A leak of a few
# bytes per pass would pass it only for short runs: 10000 passes of 100 bytes already make 1 MB.
RSS_MARGIN_KB = 1024
SETTLE_S = 0.03
MARK = "\u00e9"  # é: code page 437 shows it, no data file holds it, so its echo marks our place


class _Stream(pyte.ByteStream):
    """pyte's parser with what ncurses sends an xterm and pyte does not know by name: the repeat
    of the last glyph (REP), scrolling by a count (SU, SD), and the keypad modes and window
    title reports, which change no cell."""

    csi = dict(pyte.ByteStream.csi, b="repeat_last", S="scroll_up", T="scroll_down",
               t="no_cells")
    escape = dict(pyte.ByteStream.escape, **{"=": "no_cells", ">": "no_cells"})


class _Screen(pyte.Screen):
    def __init__(self):
        super().__init__(COLS, ROWS)
        self.last = " "
        self.unknown = set()

    def draw(self, data):
        super().draw(data)
        if data:
            self.last = data[-1]

    def repeat_last(self, count=1, *_):
        self.draw(self.last * max(count, 1))

    def _scroll(self, count, up):
        top, bottom = self.margins or pyte.screens.Margins(0, ROWS - 1)
        saved = (self.cursor.x, self.cursor.y)
        self.cursor.y = bottom if up else top
        for _ in range(max(count, 1)):
            self.index() if up else self.reverse_index()
        self.cursor.x, self.cursor.y = saved

    def scroll_up(self, count=1, *_):
        self._scroll(count, True)

    def scroll_down(self, count=1, *_):
        self._scroll(count, False)

    def no_cells(self, *_, **__):
        pass

    def debug(self, *args, **kwargs):
        self.unknown.add(repr((args, kwargs)))


class Screen:
    """What an xterm shows after the bytes ncurses sent: glyphs and the cursor, no colours."""

    def __init__(self):
        self._screen = _Screen()
        self._stream = _Stream(self._screen)

    def feed(self, data):
        self._stream.feed(data)

    @property
    def unknown(self):
        return self._screen.unknown

    def rows(self):
        return list(self._screen.display)

    def text(self):
        return "\n".join(r.rstrip() for r in self.rows())

    def cursor(self):
        return self._screen.cursor.x + 1, self._screen.cursor.y + 1


class Lumano:
    """The real program in a pseudo-terminal, its output read whenever it comes."""

    def __init__(self, lumano, data_dir):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        # The resident set is the measure: the sanitizer's quarantine would hold every freed
        # block back from reuse and make the heap grow for as long as the program runs.
        env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=0")
        self.pid, self.fd = os.forkpty()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.chdir(data_dir)
                os.execve(lumano, [lumano], env)
            finally:
                os._exit(127)
        os.set_blocking(self.fd, False)
        self.screen = Screen()
        self.pending = b""
        self.last_output = self.last_input = time.monotonic()
        self.status = None

    def send(self, text):
        self.pending += text.encode()

    def pump(self, timeout):
        """Writes what is queued and reads what came, for at most `timeout` seconds."""
        if self.status is not None:
            return
        wanted = [self.fd] if self.pending else []
        readable, writable, _ = select.select([self.fd], wanted, [], timeout)
        if writable:
            try:
                self.pending = self.pending[os.write(self.fd, self.pending[:4096]):]
                self.last_input = time.monotonic()
            except BlockingIOError:
                pass
        if readable:
            try:
                data = os.read(self.fd, 65536)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                data = b""
            if data:
                self.screen.feed(data)
                self.last_output = time.monotonic()
            else:
                self.reap()

    def reap(self):
        _, status = os.waitpid(self.pid, 0)
        self.status = os.waitstatus_to_exitcode(status)

    def wait(self, condition, what, timeout=30.0):
        """Until the condition holds on a settled screen. ncurses breaks off an update when keys
        are waiting and one update can come in several reads, so a screen is only judged once
        the output has paused."""
        end = time.monotonic() + timeout
        while True:
            self.pump(0)
            settled = time.monotonic() - self.last_output >= SETTLE_S
            if settled and not self.pending and condition():
                return
            if self.status is not None:
                raise Failure("lumano ended with status %d while waiting for %s"
                              % (self.status, what))
            if time.monotonic() > end:
                raise Failure("no %s after %.0f s; the screen:\n%s"
                              % (what, timeout, self.screen.text()))
            self.pump(SETTLE_S if settled else 0.01)

    def quiet(self, seconds):
        """Waits until the queue is written and nothing has come for `seconds` since."""
        self.wait(lambda: time.monotonic() - max(self.last_output, self.last_input) >= seconds,
                  "a quiet terminal")

    def shows(self, text):
        return text in self.screen.text()

    def sample(self):
        fields = {}
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    fields[key] = int(value.split()[0])
        return fields["VmRSS"], fields["VmHWM"], len(os.listdir("/proc/%d/fd" % self.pid))

    def kill(self):
        if self.status is None:
            os.kill(self.pid, 9)
            self.reap()


# -- places the program can be in ----------------------------------------------------------------

def at_launcher(game):
    return game.shows("Koju igru zelite?") and game.screen.cursor() == MENU.prompt


def sync_line(game, prompt):
    """At a line prompt: types the mark and waits for its echo, so that all before it is done."""
    game.send(MARK)
    game.wait(lambda: game.shows(prompt) and game.shows("> " + MARK), "the echo at " + prompt)
    game.send("\r")  # not a choice: the menu is drawn again


def launcher_passes(game, rnd, count):
    # None of them a choice: the digits past the exit's are none.
    past_exit = [str(d) for d in range(int(MENU.exit) + 1, 10)]
    lines = ["", "x", "0", " 1", "abc", MARK, "7\x7f", "1\x7fx", "+", "-"] + past_exit
    for i in range(count):
        game.send((rnd.choice(lines) if i % 500 else "k" * 300) + "\r")
        if i % 250 == 249:
            sync_line(game, "Koju igru zelite?")
            game.wait(lambda: at_launcher(game), "the launcher menu")


HANGMAN = "Sto zelite uciniti?"


def used_letters(game):
    return game.screen.rows()[4].partition(" su : ")[2].split()


def hangman_round(game, rnd):
    """From the hangman menu: rounds until one is declined, back at the hangman menu."""
    game.send("2\r")
    while True:
        if rnd.random() < 0.3:
            # Letters one at a time until the round ends, won or lost.
            guessed = []
            game.wait(lambda: game.shows("Unesite slovo"), "a guess prompt")
            for letter in rnd.sample("abcdefghijklmnoprstuvz", 22):
                game.send(letter)
                guessed.append(letter)
                game.wait(lambda: game.shows("jednu partiju?") or used_letters(game) == guessed,
                          "the guess %r shown" % letter)
                if game.shows("jednu partiju?"):
                    break
        else:
            game.send("123456")  # no word holds a digit: six misses
        game.wait(lambda: game.shows("jednu partiju?"), "the question for another round")
        if rnd.random() < 0.8:
            game.send("n")
            return
        game.send("y")


def hangman_cycles(game, rnd, count):
    """Enters the hangman, cycles its menu and dialogs `count` times, leaves it."""
    game.send("3\r")
    game.wait(lambda: game.shows(HANGMAN), "the hangman menu")
    for i in range(count):
        pick = rnd.randrange(10)
        if pick < 3:
            game.send(rnd.choice(["x", "", "9", "0", "44", MARK]) + "\r")
        elif pick < 6:
            # The rules, answered with a non-answer first; now and then with 'n' (a 500 ms wait).
            game.send("1\r ")
            game.send(rnd.choice("nN" if rnd.random() < 0.1 else ["x", "", "0"]) + "\r ")
            game.send(rnd.choice("yY") + "\r")
        elif pick < 9:
            game.send("3\r" + rnd.choice(["n", "N", "x", ""]) + "\r")
        else:
            hangman_round(game, rnd)
        if i % 20 == 19:
            sync_line(game, HANGMAN)
    game.send("3\ry\r")
    game.wait(lambda: at_launcher(game), "the launcher after the hangman", timeout=10)


MOVES = list("wasdWASD") + ["\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"]


def random_keys(rnd, count, extra, cheats):
    """Random turns: mostly moves, then restarts, help and a key, other keys; a few cheat words."""
    units = []
    for _ in range(count):
        r = rnd.random()
        if r < 0.75:
            units.append(rnd.choice(MOVES))
        elif r < 0.78:
            units.append(rnd.choice("rR"))
        elif r < 0.80:
            units.append("h" + rnd.choice(MOVES + [" ", "x", "1"]))
        else:
            units.append(rnd.choice(extra))
    for word in cheats:
        units.insert(rnd.randrange(len(units)), "c" + word + "\r")
    return units


def sokoban(game, rnd, keys):
    game.send("1\r")
    game.wait(lambda: game.shows("S O K O B A N"), "the Sokoban help")
    game.send(" ")
    units = random_keys(rnd, keys, list("xe0123456789 \r") + [MARK], ["nope", "zup", "tesd"])
    for i, unit in enumerate(units):
        game.send(unit)
        if i % 400 == 399 or i == len(units) - 1:
            # Nothing in Sokoban is random: the help screen comes for sure, then the board.
            game.send("h")
            game.wait(lambda: game.shows("Press any key to begin."), "the Sokoban help")
            game.send(" ")
            game.wait(lambda: game.shows("Level:") and not game.shows("S O K O B A N"),
                      "the Sokoban board")
    game.send("q")
    game.wait(lambda: at_launcher(game), "the launcher after Sokoban")


def labirint(game, rnd, keys):
    game.send("4\r")
    game.wait(lambda: game.shows("L A B I R I N T"), "the Labirint help")
    game.send(" ")
    # Battles come at random and wait for 1 to 4; other keys go by unnoticed there.
    for unit in random_keys(rnd, keys, list("1234") * 3 + list("xe0 \r"), ["nope"]):
        game.send(unit)
        game.pump(0)
    leave_labirint(game)


def maze_state(game):
    """What the Labirint waits for, judged on a settled screen; None while it is busy."""
    rows, cursor = game.screen.rows(), game.screen.cursor()
    text = game.screen.text()
    if "Keys: 1 tackle" in text:
        return "battle" if cursor == (2, 11) else None
    if "L A B I R I N T" in text or "SI!" in text:  # help, IZGUBIO SI!!!, POBJEDIO SI!
        return "any key"
    if rows[0].startswith(" Level: ") and "heat" not in text:  # not while a cheat answers
        # The cursor waits at the start of the blank row below the map.
        message_row = next(y for y in range(1, ROWS) if not rows[y].strip()) + 1
        if cursor == (1, message_row):
            return "map"
    return None


def leave_labirint(game):
    """Back to the launcher from whatever the maze is doing: a battle, the map, the end line."""
    keys = {"battle": "1", "any key": " ", "map": "q"}
    end = time.monotonic() + 120
    while not at_launcher(game):
        if time.monotonic() > end:
            raise Failure("Labirint did not give the launcher back:\n" + game.screen.text())
        game.quiet(0.1)
        state = maze_state(game)
        if not state:
            game.pump(0.05)
        else:
            before = (game.screen.text(), game.screen.cursor())
            game.send(keys[state])
            game.wait(lambda: (game.screen.text(), game.screen.cursor()) != before,
                      "an answer to %r" % keys[state], timeout=10)


def main():
    lumano, data_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seed = int(os.environ.get("LONG_PLAY_SEED", time.time_ns() % 100000))
    rnd = random.Random(seed)
    print("seed %d (LONG_PLAY_SEED repeats it)" % seed)
    game = Lumano(lumano, data_dir)
    figures = []

    def measure(name):
        game.quiet(0.1)
        if game.screen.rows() != menu:
            raise Failure("after the %s the menu reads:\n%s" % (name, game.screen.text()))
        rss, hwm, fds = game.sample()
        figures.append((name, rss, hwm, fds))
        print("%-16s VmRSS %6d kB  VmHWM %6d kB  open files %d" % (name, rss, hwm, fds), flush=True)

    started = time.monotonic()
    try:
        game.wait(lambda: at_launcher(game), "the launcher menu")
        menu = game.screen.rows()
        with open("/proc/%d/maps" % game.pid) as f:
            sanitized = "libasan" in f.read()
        # The sanitizer's allocator keeps regions per size class and shadow pages, whose
        # residency moves by several hundred kB with the mix of sizes in use.
        margin = RSS_MARGIN_KB * (2 if sanitized else 1)
        # Warm-up: every path once, so caches, the allocator and the libraries are in place.
        launcher_passes(game, rnd, 250)
        hangman_cycles(game, rnd, 40)
        sokoban(game, rnd, 200)
        labirint(game, rnd, 30)
        measure("warm-up")
        phases = [
            ("launcher passes", lambda: launcher_passes(game, rnd, 10000)),
            ("hangman cycles", lambda: [hangman_cycles(game, rnd, 150) for _ in range(2)]),
            ("random games", lambda: [(sokoban(game, rnd, 1200), labirint(game, rnd, 100))
                                      for _ in range(2)]),
        ]
        for name, run in phases:
            t = time.monotonic()
            run()
            measure(name)
            print("  %.1f s" % (time.monotonic() - t))
        game.send(MENU.exit + "\r")
        end = time.monotonic() + 10
        while game.status is None and time.monotonic() < end:
            game.pump(0.1)
        if game.status != 0:
            raise Failure("exit status %s after the farewell" % game.status)
        if game.screen.unknown:
            raise Failure("sequences the screen model does not know: %s"
                          % sorted(game.screen.unknown))
        _, base_rss, _, base_fds = figures[0]
        for name, rss, _, fds in figures[1:]:
            if rss - base_rss > margin:
                raise Failure("%s: VmRSS grew by %d kB (at most %d)"
                              % (name, rss - base_rss, margin))
            if fds != base_fds:
                raise Failure("%s: %d open files, %d after the warm-up" % (name, fds, base_fds))
    except Failure as failure:
        game.kill()
        print("FAIL (seed %d): %s" % (seed, failure))
        print("0 passed, 1 failed")
        return 1
    print("%.1f s in all" % (time.monotonic() - started))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
