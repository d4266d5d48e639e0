"""lumano-check on the shipped data, on copies broken in every way it looks for, on bad command
lines and on files of random bytes."""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def run(check, *args, timeout=120):
    out = subprocess.run([check, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, errors="replace", timeout=timeout)
    return out.returncode, out.stdout, out.stderr


def write(path, text):
    with open(path, "w", newline="", encoding="latin-1") as f:
        f.write(text)


def expect_lines(out, want, what):
    """The output must be exactly `want`; a line given as a compiled pattern must match whole."""
    got = out.splitlines()
    same = len(got) == len(want) and all(
        w.fullmatch(g) if isinstance(w, re.Pattern) else w == g for g, w in zip(got, want))
    if not same:
        shown = [w.pattern if isinstance(w, re.Pattern) else w for w in want]
        failures.append("%s: printed\n  %s\nnot\n  %s" % (what, "\n  ".join(got),
                                                          "\n  ".join(shown)))


def shipped(check, data):
    """The shipped data is all well; without solving it is checked at once."""
    code, out, _ = run(check, "--no-solve", data, timeout=60)
    expect(code == 0, "shipped data: status %d" % code)
    expect_lines(out, [data + ": all well"], "shipped data")


def broken_files(check, data, tmp):
    """Every kind of broken file but the Sokoban levels, each with its exact line."""
    d = os.path.join(tmp, "files")
    shutil.copytree(data, d)
    lab = os.path.join(d, "labirint")
    shutil.rmtree(os.path.join(d, "sokoban"))  # 26 files, one line
    os.remove(os.path.join(d, "Krizickruzic", "pravila.txt"))
    os.mkfifo(os.path.join(d, "Krizickruzic", "pravila.txt"))  # opening it would wait for ever
    write(os.path.join(d, "vjesalo", "Pravila.txt"),
          "Pravila\n\n" + "r" * 300 + "\n" + "line\n" * 22)
    write(os.path.join(d, "vjesalo", "rijeci.txt"), "kuca\n" + "a" * 25 + "\nzv*ijezda\n" + "rijec\n" * 98)
    write(os.path.join(lab, "help.txt"), "Help\n" + "h" * 300 + "\n")
    write(os.path.join(lab, "lvl2.txt"), "#####\n#o.+#\n###\n")
    write(os.path.join(lab, "lvl3.txt"), "#######\n#o.#.+#\n#######\n")
    write(os.path.join(lab, "lvl4.txt"), "#####\n#o.o#\n#+..#\n#o###\n#####\n")
    write(os.path.join(lab, "lvl5.txt"), ("".join(chr(c) for c in range(128, 168)) + "\n") * 3)
    write(os.path.join(lab, "lvl6.txt"), "#o+\n###\n")
    write(os.path.join(lab, "lvl7.txt"), "####\n#o+#\n" + "#..#\n" * 21 + "####\n")
    write(os.path.join(lab, "lvl8.txt"), "#" * 85 + "\n#o+" + "." * 81 + "#\n" + "#" * 85)
    write(os.path.join(lab, "lvl9.txt"), ("#" * 79 + "\r\n") * 900)
    os.remove(os.path.join(lab, "lvl10.txt"))
    os.symlink("lvl10.txt", os.path.join(lab, "lvl10.txt"))  # a link to itself
    write(os.path.join(lab, "5.txt"), "x\n" * 12)
    write(os.path.join(lab, "6.txt"), "y" * 80 + "\n")
    os.remove(os.path.join(lab, "1attack.txt"))
    os.remove(os.path.join(lab, "4attack.txt"))
    os.mkdir(os.path.join(lab, "4attack.txt"))  # a folder where a file should be
    write(os.path.join(lab, "7attack.txt"), "")
    write(os.path.join(lab, "8attack.txt"), "Bite\n" + "x" * 256 + "\n" + "Claw\n" * 49)

    unknown = ["labirint/lvl5.txt:1: row 1 column %d: unknown character code %d" % (c, 127 + c)
               for c in range(1, 21)]
    want = [
        "Krizickruzic/pravila.txt: not a plain file: the game could wait on it for ever",
        "vjesalo/Pravila.txt:3: line of 300 characters wraps; at most 79, and only the first 255 "
        "show",
        "vjesalo/Pravila.txt:25: 25 lines; the screen shows 24 before it scrolls",
        "vjesalo/rijeci.txt:2: word of 25 characters; at most 20",
        "vjesalo/rijeci.txt:3: a \"*\" stays hidden for ever: the word cannot be guessed",
        "vjesalo/rijeci.txt:101: 101 lines; only the first 100 are words",
        # Labirint writes a help line whole: no cut to warn of.
        "labirint/help.txt:2: line of 300 characters wraps; at most 79",
        "labirint/lvl2.txt:1: row 1 has 5 characters, the last row 3",
        "labirint/lvl2.txt:2: row 2 has 5 characters, the last row 3",
        "labirint/lvl3.txt:2: diamond at row 2 column 6 cannot be reached",
        "labirint/lvl4.txt:2: 3 starts \"o\", not 1: row 2 column 2, row 2 column 4, "
        "row 4 column 2",
        *unknown,
        # 120 unknown characters, no start and no diamond: 122, of which 20 are shown.
        "labirint/lvl5.txt: ... and 102 more",
        "labirint/lvl6.txt:1: the player can reach the edge at row 1 column 2",
        "labirint/lvl7.txt:24: 24 rows, not 1 to 23",
        "labirint/lvl8.txt:3: width 85, not 1 to 79",
        "labirint/lvl9.txt: larger than 64 KiB: not checked",
        "labirint/lvl10.txt: its path cannot be followed (the game would stop with runtime "
        "error 3)",
        "labirint/1attack.txt: the file is missing (the game would stop with runtime error 2)",
        "labirint/4attack.txt: it may not be read (the game would stop with runtime error 5)",
        "labirint/5.txt:11: 12 lines; a picture must end above row 11, where the battle writes",
        "labirint/6.txt:1: line of 80 characters wraps; at most 79",
        "labirint/7attack.txt: no attack names",
        "labirint/8attack.txt:2: line of 256 characters; only the first 255 show",
        "labirint/8attack.txt:51: 51 lines; only the first 50 are used",
        "sokoban: the folder is missing (the game would stop with runtime error 3)",
        "146 problems",
    ]
    code, out, _ = run(check, "--no-solve", d, timeout=60)
    expect(code == 1, "broken files: status %d, not 1" % code)
    expect_lines(out, want, "broken files")


def broken_sokoban(check, data, tmp):
    """Sokoban levels broken in form and in play, with the solver asked; the other folders are
    gone (or a file), one line each."""
    d = os.path.join(tmp, "sokoban")
    os.makedirs(os.path.join(d, "sokoban"))
    one_push = "#####\n#o*+#\n#####\n"
    for n in range(1, 26):
        write(os.path.join(d, "sokoban", "lvl%d.txt" % n), one_push)
    os.remove(os.path.join(d, "sokoban", "lvl3.txt"))

    def level(n, text):
        write(os.path.join(d, "sokoban", "lvl%d.txt" % n), text)

    write(os.path.join(d, "sokoban", "help.txt"), "s" * 300 + "\nHelp\n")
    write(os.path.join(d, "vjesalo"), "a file where the folder should be\n")
    level(4, "#####\n#o*+#\n#.*.#\n#####\n")
    level(5, "######\n#o..+#\n#*...#\n######\n")  # a box in a corner never moves again
    level(6, "#####\n#o*+#\n#####\n#o..#\n#####\n")
    level(7, "######\n#o*++#\n######\n")
    level(8, "#####\n#o*+#\n#?..\n#####\n")
    level(9, "####\n#o+#\n####\n")
    level(10, "#####\n#.*+#\n#####\n")
    # 18 boxes across a 79 x 23 room: more than 1024 pushes, so more than the 1024 positions the
    # solver expands before it first looks at the clock, which takes far beyond 1 ms here.
    room = [["#" if r in (0, 22) or c in (0, 78) else "." for c in range(79)] for r in range(23)]
    for r in range(3, 20, 2):
        for c in (4, 8):
            room[r][c], room[r][78 - c] = "*", "+"
    room[1][1] = "o"
    level(25, "".join("".join(row) + "\n" for row in room))
    want = [
        "Krizickruzic: the folder is missing (the game would stop with runtime error 3)",
        "vjesalo: not a folder (the game would stop with runtime error 3)",
        "labirint: the folder is missing (the game would stop with runtime error 3)",
        # Sokoban too writes a help line whole.
        "sokoban/help.txt:1: line of 300 characters wraps; at most 79",
        "sokoban/lvl3.txt: the file is missing (the game would stop with runtime error 2)",
        "sokoban/lvl4.txt: 2 boxes and 1 goal",
        "sokoban/lvl5.txt: cannot be solved",
        "sokoban/lvl6.txt:2: 2 players, not 1: row 2 column 2, row 4 column 2",
        "sokoban/lvl7.txt: 1 box and 2 goals",
        "sokoban/lvl8.txt:3: row 3 has 4 characters, the last row 5",
        "sokoban/lvl8.txt:3: row 3 column 2: unknown character code 63",
        "sokoban/lvl9.txt: no box",
        "sokoban/lvl9.txt: 0 boxes and 1 goal",
        "sokoban/lvl10.txt: 0 players, not 1",
        re.compile(r"sokoban/lvl25\.txt: not proven solvable: the solver stopped after "
                   r"\d+ positions"),
        "15 problems",
    ]
    code, out, _ = run(check, "--solve-seconds", "0.001", d, timeout=120)
    expect(code == 1, "broken Sokoban levels: status %d, not 1" % code)
    expect_lines(out, want, "broken Sokoban levels")


def command_lines(check, data):
    """A wrong command line is status 2 with a reason and the usage on standard error, and
    nothing checked."""
    cases = [
        (["--solve-seconds"], "--solve-seconds needs a number of seconds"),
        (["--solve-seconds", "0", data], "--solve-seconds takes a positive number of seconds, "
         "not \"0\""),
        (["--solve-seconds", "-3", data], None),
        (["--solve-seconds", "abc", data], None),
        (["--solve-seconds", "5s", data], None),
        (["--solve-seconds", "", data], None),
        (["--solve-seconds", "nan", data], None),
        (["--solve-seconds", "inf", data], None),
        (["--solve-seconds", "1e999", data], None),
        ([data, "other"], "one folder only, not \"%s\" and \"other\"" % data),
        (["--no-solve", data, data], None),
        (["--frobnicate", data], "unknown option \"--frobnicate\""),
    ]
    for args, reason in cases:
        code, out, err = run(check, *args, timeout=30)
        lines = err.splitlines()
        expect(code == 2 and out == "" and len(lines) == 2 and lines[0].startswith("lumano-check: ")
               and lines[1] == "usage: lumano-check [--solve-seconds N | --no-solve] [DIR]",
               "%s: status %d, printed %r and %r" % (args, code, out, err))
        if reason is not None:
            expect(lines[:1] == ["lumano-check: " + reason], "%s: %r" % (args, err))

    code, out, _ = run(check, "--solve-seconds", "2.5", "--no-solve", data, timeout=60)
    expect(code == 0, "a fractional number of seconds is taken: status %d" % code)
    code, out, _ = run(check, "/nonexistent/folder", timeout=30)
    expect(code == 1 and out == "/nonexistent/folder: not a folder that can be opened\n",
           "a folder that is not there: status %d, %r" % (code, out))


def random_files(check, data, tmp):
    """Files of any bytes: every one is checked, at most 21 lines each, and the check ends."""
    rng = random.Random(13)
    d = os.path.join(tmp, "random")
    shutil.copytree(data, d)
    for root, _, files in os.walk(d):
        for name in files:
            size = rng.choice([0, 1, 100, 3000, 70000])
            body = bytes(rng.randrange(256) for _ in range(size))
            if rng.random() < 0.5:
                body = body.replace(b"\x1a", b"")  # no early end of file
            with open(os.path.join(root, name), "wb") as f:
                f.write(body)
    code, out, _ = run(check, "--solve-seconds", "1", d, timeout=300)
    expect(code == 1, "random files: status %d, not 1" % code)
    per_file = {}
    for line in out.splitlines()[:-1]:
        name = line.split(":", 1)[0]
        per_file[name] = per_file.get(name, 0) + 1
    expect(per_file and max(per_file.values()) <= 21, "random files: %r" % per_file)


def main():
    check, data = sys.argv[1], sys.argv[2]
    tmp = tempfile.mkdtemp()
    try:
        for test in (lambda: shipped(check, data), lambda: broken_files(check, data, tmp),
                     lambda: broken_sokoban(check, data, tmp), lambda: command_lines(check, data),
                     lambda: random_files(check, data, tmp)):
            test()
    finally:
        shutil.rmtree(tmp)
    for failure in failures:
        print("FAILED:", failure)
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
