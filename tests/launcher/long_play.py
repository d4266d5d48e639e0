"""Long play in a pseudo-terminal: menu passes, hangman cycles, random games; memory stays flat."""

import codecs
import fcntl
import os
import random
import select
import struct
import sys
import termios
import time

COLS, ROWS = 80, 25
# Growth of the resident set allowed between the warm-up and the end of a phase. A leak of a few
# bytes per pass would pass it only for short runs: 10000 passes of 100 bytes already make 1 MB.
RSS_MARGIN_KB = 1024
SETTLE_S = 0.03
MARK = "\u00e9"  # é: code page 437 shows it, no data file holds it, so its echo marks our place


class Failure(Exception):
    pass


class Screen:
    """What an xterm shows after the bytes ncurses sent: glyphs and the cursor, no colours."""

    def __init__(self):
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.cells = [[" "] * COLS for _ in range(ROWS)]
        self.x = self.y = 0
        self.wrap_next = False
        self.top, self.bottom = 0, ROWS - 1
        self.insert = False
        self.saved = (0, 0)
        self.last = " "
        self.seq = None  # the escape sequence being collected, None outside one
        self.unknown = set()

    def feed(self, data):
        for ch in self.decoder.decode(data):
            if self.seq is not None:
                self.seq += ch
                self.escape()
            elif ch == "\x1b":
                self.seq = ""
            elif ch == "\r":
                self.x, self.wrap_next = 0, False
            elif ch == "\n":
                self.index()
            elif ch == "\b":
                self.x, self.wrap_next = max(0, self.x - 1), False
            elif ch == "\t":
                self.x = min(COLS - 1, (self.x // 8 + 1) * 8)
            elif ch >= " ":
                self.put(ch)
            # BEL, SO, SI and the other controls change no cell

    def put(self, ch):
        if self.wrap_next:
            self.x, self.wrap_next = 0, False
            self.index()
        row = self.cells[self.y]
        if self.insert:
            row.insert(self.x, ch)
            row.pop()
        else:
            row[self.x] = ch
        self.last = ch
        if self.x == COLS - 1:
            self.wrap_next = True
        else:
            self.x += 1

    def index(self):
        if self.y == self.bottom:
            self.scroll(self.top, 1)
        elif self.y < ROWS - 1:
            self.y += 1

    def scroll(self, at, count):
        """Moves rows at..bottom up by count (down when negative), blanks coming in."""
        region = self.cells[at:self.bottom + 1]
        blank = [[" "] * COLS for _ in range(min(abs(count), len(region)))]
        region = region[count:] + blank if count > 0 else blank + region[:count]
        self.cells[at:self.bottom + 1] = region[:self.bottom + 1 - at]

    def escape(self):
        s = self.seq
        if s in ("(", ")"):
            return  # the charset letter follows
        if s[0] in "()":
            self.seq = None
        elif s == "[" or (s[0] == "[" and not ("@" <= s[-1] <= "~")):
            return  # parameters still coming
        elif s[0] == "[":
            self.seq = None
            self.csi(s[1:-1], s[-1])
        elif s[0] == "]":
            # An operating-system command (the background question) changes no cell.
            if s.endswith("\x07") or s.endswith("\x1b\\"):
                self.seq = None
        else:
            self.seq = None
            if s == "7":
                self.saved = (self.x, self.y)
            elif s == "8":
                self.x, self.y = self.saved
            elif s == "M":
                if self.y == self.top:
                    self.scroll(self.top, -1)
                elif self.y > 0:
                    self.y -= 1
            elif s == "D":
                self.index()
            elif s not in "=>":
                self.unknown.add("ESC " + s)

    def csi(self, params, final):
        private = params[:1] in ("?", ">")
        nums = [int(p) if p.isdigit() else 0 for p in params.lstrip("?>").split(";")]
        n = max(nums[0], 1)
        row = self.cells[self.y]
        self.wrap_next = False
        if private or final in "mtn":
            return  # modes, colours, window reports: nothing on the grid
        if final in "Hf":
            self.y = min(max(nums[0], 1), ROWS) - 1
            self.x = min(max(nums[1] if len(nums) > 1 else 1, 1), COLS) - 1
        elif final == "A":
            self.y = max(0, self.y - n)
        elif final == "B":
            self.y = min(ROWS - 1, self.y + n)
        elif final == "C":
            self.x = min(COLS - 1, self.x + n)
        elif final == "D":
            self.x = max(0, self.x - n)
        elif final == "G":
            self.x = min(n, COLS) - 1
        elif final == "d":
            self.y = min(n, ROWS) - 1
        elif final == "J":
            rows = {0: range(self.y + 1, ROWS), 1: range(0, self.y), 2: range(ROWS)}[nums[0]]
            for y in rows:
                self.cells[y] = [" "] * COLS
            if nums[0] == 0:
                row[self.x:] = [" "] * (COLS - self.x)
            elif nums[0] == 1:
                row[:self.x + 1] = [" "] * (self.x + 1)
        elif final == "K":
            lo, hi = {0: (self.x, COLS), 1: (0, self.x + 1), 2: (0, COLS)}[nums[0]]
            row[lo:hi] = [" "] * (hi - lo)
        elif final == "X":
            hi = min(COLS, self.x + n)
            row[self.x:hi] = [" "] * (hi - self.x)
        elif final == "P":
            del row[self.x:self.x + n]
            row.extend([" "] * (COLS - len(row)))
        elif final == "@":
            row[self.x:self.x] = [" "] * n
            del row[COLS:]
        elif final == "b":
            for _ in range(nums[0]):
                self.put(self.last)
        elif final in "LM" and self.top <= self.y <= self.bottom:
            saved_top, self.top = self.top, self.y
            self.scroll(self.y, n if final == "M" else -n)
            self.top = saved_top
        elif final in "ST":
            self.scroll(self.top, n if final == "S" else -n)
        elif final == "r":
            self.top = max(nums[0], 1) - 1
            self.bottom = min(nums[1] if len(nums) > 1 and nums[1] else ROWS, ROWS) - 1
            self.x = self.y = 0
        elif final in "hl" and params == "4":
            self.insert = final == "h"
        else:
            self.unknown.add("CSI " + params + final)

    def rows(self):
        return ["".join(r) for r in self.cells]

    def text(self):
        return "\n".join(r.rstrip() for r in self.rows())

    def cursor(self):
        return self.x + 1, self.y + 1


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
    return game.shows("Koju igru zelite?") and game.screen.cursor() == (46, 19)


def sync_line(game, prompt):
    """At a line prompt: types the mark and waits for its echo, so that all before it is done."""
    game.send(MARK)
    game.wait(lambda: game.shows(prompt) and game.shows("> " + MARK), "the echo at " + prompt)
    game.send("\r")  # not a choice: the menu is drawn again


def launcher_passes(game, rnd, count):
    lines = ["", "x", "9", "0", "6", "8", " 1", "abc", MARK, "7\x7f", "1\x7fx", "+", "-"]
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
        game.send("5\r")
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
