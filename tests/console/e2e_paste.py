"""The real lumano in tmux (which never answers the background question) with three 1 MiB pastes
into each game: what the program holds stays bounded (resident memory under 3 MB), it takes the
paste in and drops what is past its cap, and once the paste is in it answers the next key at once
instead of playing the paste for minutes."""

import os
import subprocess
import tempfile
import time

from drivers import rounds
from drivers.tmux import Session, check, main

MIB = 1 << 20
# Resident memory at the most after the pastes.
MOST_KB = 3 * 1024


def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def bytes_read(pid):
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return 0


def sanitized(lumano):
    libraries = subprocess.run(["ldd", lumano], stdout=subprocess.PIPE, text=True).stdout
    return "libasan" in libraries


def paste(s, pid, buffer_file, times=3):
    """Pastes the file `times` times, waits each time until the program has read every byte of it,
    and returns how long the program took after the last one to play what it kept."""
    s.tmux("load-buffer", buffer_file)
    for _ in range(times):
        before = bytes_read(pid)
        s.tmux("paste-buffer")
        deadline = time.time() + 60
        while bytes_read(pid) - before < MIB:
            check(time.time() < deadline, "the paste was not taken in: %d of %d bytes"
                  % (bytes_read(pid) - before, MIB))
            time.sleep(0.01)
    return settle(pid)


def settle(pid):
    """Waits until the program has played what it kept of the pastes (its processor time stands
    still) and returns how long that took."""
    started = time.time()
    last = None
    while True:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        if ticks == last:
            return time.time() - started
        check(time.time() - started < 30, "the program was still busy 30 s after the paste")
        last = ticks
        time.sleep(0.25)


def answered(s, keys, done, what):
    """Types `keys` once the paste is in and waits for `done`; returns how long it took."""
    started = time.time()
    s.send_keys(*keys)
    # Bounded on the generous side for a loaded machine; a paste played key by key takes minutes.
    s.wait_until(done, 10, what)
    return time.time() - started


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    tmp = tempfile.mkdtemp(prefix="lumano-paste-")
    buffers = {}
    for key in "x1":
        buffers[key] = os.path.join(tmp, key)
        with open(buffers[key], "w") as f:
            f.write(key * MIB)
    times, replays = [], []
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        pid = s.pid()

        def memory(game):
            # The sanitizers' runtime keeps freed memory aside (256 MB) and shadows all of it:
            # there the pastes check what is played and how, the plain build what is held.
            rss = status_kb(pid, "VmRSS")
            if not sanitized(lumano):
                check(rss < MOST_KB, "%s: %d kB resident after the pastes" % (game, rss))

        # Sokoban, level 1: x does nothing.
        s.send_line("1")
        s.wait_for("Press any key to begin.")
        s.type("x")
        s.wait_for("Level: 1")
        replays.append(paste(s, pid, buffers["x"]))
        memory("Sokoban")
        times.append(answered(s, ["q"], lambda: "Koju igru zelite?" in s.text(), "the menu"))

        # Krizic kruzic, player 1's prompt: the line takes what fits, Enter asks again.
        rounds.start_match(s)
        replays.append(paste(s, pid, buffers["x"]))
        memory("Krizic kruzic")
        times.append(answered(s, ["Enter"], lambda: s.text().count("Prvi igrac:") == 2,
                              "player 1 asked again"))
        for cell, prompt, count in [("1", "Drugi igrac:", 1), ("4", "Prvi igrac:", 3),
                                    ("2", "Drugi igrac:", 2), ("5", "Prvi igrac:", 4)]:
            s.send_line(cell)
            s.wait_until(lambda: s.text().count(prompt) == count, 10, "the next prompt")
        s.send_line("3")
        s.wait_for("Igrac 1 je pobjedio")
        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")

        # Vjesalo, a round: digits are misses, so rounds are lost and played again.
        rounds.start_round(s)
        replays.append(paste(s, pid, buffers["1"]))
        memory("Vjesalo")

        def at_question():
            return "Zelite li odigrati jos jednu partiju?" in s.text()
        started = time.time()
        # Digits until the round is lost, then the answer to the question.
        for _ in range(8):
            if at_question():
                break
            s.type("7")
            time.sleep(0.05)
        s.wait_until(at_question, 10, "the question for another round")
        s.type("n")
        s.wait_for("Sto zelite uciniti?")
        times.append(time.time() - started)
        s.send_line("3")
        s.wait_for("Jeste li sigurni")
        s.send_line("y")
        s.wait_for("Koju igru zelite?")

        # Labirint, level 1: x does nothing; a battle that comes up takes the rest of the paste.
        s.send_line("4")
        s.wait_for("Press any key to start.")
        s.type("x")
        rounds.labyrinth_wait(s, lambda: rounds.at_map(s), "the map")
        replays.append(paste(s, pid, buffers["x"]))
        memory("Labirint")
        started = time.time()
        rounds.labyrinth_keys(s, ["q"], lambda: "Koju igru zelite?" in s.text(), "the menu",
                              timeout=rounds.BATTLE_PATIENCE)
        times.append(time.time() - started)
        check(rounds.quit_launcher(s) == 0, "the farewell's status is not 0")
    if sanitized(lumano):
        print("under the sanitizers: resident memory not compared")
    print("played what was kept of the pastes in %s s; answered in %s s"
          % (", ".join("%.2f" % t for t in replays), ", ".join("%.2f" % t for t in times)))


if __name__ == "__main__":
    main(test)
