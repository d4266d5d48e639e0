"""lumano-check on the shipped data, on copies broken in every way it looks for, on bad command
lines and on files of random bytes."""

import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from drivers.menu import MENU

failures = []
# How many searches a proof runs side by side, each on a thread: the prover's own figure.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "games", "sokoban",
                       "lab", "shares.h")) as header:
    SEARCHES = int(re.search(r"kSearches = (\d+);", header.read()).group(1))
# The folders of the games but Sokoban, in the checker's order (the game list's; Sokoban's levels,
# which the solver proves, come last).
OTHER_FOLDERS = [folder for folder in MENU.folders() if folder != "sokoban"]


def expect(condition, what):
    if not condition:
        failures.append(what)


# Only a backstop: every run here ends by its own bounds long before.
def run(check, *args, timeout=1200):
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
    code, out, _ = run(check, "--no-solve", data)
    expect(code == 0, "shipped data: status %d" % code)
    expect_lines(out, [data + ": all well"], "shipped data")


def broken_files(check, data, tmp):
    """Every kind of broken file but the Sokoban levels, each with its exact line."""
    d = os.path.join(tmp, "files")
    shutil.copytree(data, d)
    lab = os.path.join(d, "labirint")
    shutil.rmtree(os.path.join(d, "sokoban"))  # 26 files, one line
    os.remove(os.path.join(d, "Krizickruzic", "pravila.txt"))
    os.mkfifo(os.path.join(d, "Krizickruzic", "pravila.txt"))  # the game refuses it unopened
    write(os.path.join(d, "vjesalo", "Pravila.txt"),
          "Pravila\n\n" + "r" * 300 + "\n" + "line\n" * 22)
    write(os.path.join(d, "vjesalo", "rijeci.txt"), "kuca\n" + "a" * 25 + "\nzv*ijezda\n" + "rijec\n" * 98)
    write(os.path.join(lab, "help.txt"), "Help\n" + "h" * 300 + "\n")
    # Each maze below a blank first row, as the status line needs.
    write(os.path.join(lab, "lvl2.txt"), "     \n#####\n#o.+#\n###\n")
    write(os.path.join(lab, "lvl3.txt"), "       \n#######\n#o.#.+#\n#######\n")
    write(os.path.join(lab, "lvl4.txt"), "     \n#####\n#o.o#\n#+..#\n#o###\n#####\n")
    write(os.path.join(lab, "lvl5.txt"), ("".join(chr(c) for c in range(128, 168)) + "\n") * 3)
    write(os.path.join(lab, "lvl6.txt"), "   \n#o+\n###\n")
    write(os.path.join(lab, "lvl7.txt"), "    \n####\n#o+#\n" + "#..#\n" * 20 + "####\n")
    write(os.path.join(lab, "lvl8.txt"), " " * 85 + "\n" + "#" * 85 + "\n#o+" + "." * 81 + "#\n" + "#" * 85)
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
        "Krizickruzic/pravila.txt: it is not a plain file (a pipe, a device or a link to one); "
        "the game would stop with runtime error 5",
        "vjesalo/Pravila.txt:3: line of 300 characters wraps; at most 79, and only the first 255 "
        "show",
        "vjesalo/Pravila.txt:25: 25 lines; the screen shows 24 before it scrolls",
        "vjesalo/rijeci.txt:2: word of 25 characters; at most 20",
        "vjesalo/rijeci.txt:3: a \"*\" stays hidden for ever: the word cannot be guessed",
        "vjesalo/rijeci.txt:101: 101 lines; only the first 100 are words",
        # Labirint writes a help line whole: no cut to warn of.
        "labirint/help.txt:2: line of 300 characters wraps; at most 79",
        # Only the last row is short: one line for it, not one for every other row.
        "labirint/lvl2.txt:4: the last row has 3 characters, the others 5: the game takes the "
        "map's width from the last row; make it as long",
        "labirint/lvl3.txt:3: diamond at row 3 column 6 cannot be reached",
        "labirint/lvl4.txt:3: 3 starts \"o\", not 1: row 3 column 2, row 3 column 4, "
        "row 5 column 2",
        *unknown,
        # 120 unknown characters, no start, no diamond and the first row not blank: 123, of
        # which 20 are shown.
        "labirint/lvl5.txt: ... and 103 more",
        "labirint/lvl6.txt:2: the player can reach the edge at row 2 column 3",
        "labirint/lvl7.txt:24: 24 rows, not 1 to 23",
        "labirint/lvl8.txt:4: width 85, not 1 to 79",
        "labirint/lvl9.txt: larger than 64 KiB: not checked",
        "labirint/lvl10.txt: its path cannot be followed (the game would stop with runtime "
        "error 3)",
        "labirint/1attack.txt: the file is missing (the game would stop with runtime error 2)",
        "labirint/4attack.txt: it is a folder, not a file (the game would stop with runtime error "
        "5)",
        "labirint/5.txt:11: 12 lines; a picture must end above row 11, where the battle writes",
        "labirint/6.txt:1: line of 80 characters wraps; at most 79",
        "labirint/7attack.txt: no attack names",
        "labirint/8attack.txt:2: line of 256 characters; only the first 255 show",
        "labirint/8attack.txt:51: 51 lines; only the first 50 are used",
        "sokoban: the folder is missing (the game would stop with runtime error 3)",
        "146 problems",
    ]
    code, out, _ = run(check, "--no-solve", d)
    expect(code == 1, "broken files: status %d, not 1" % code)
    expect_lines(out, want, "broken files")


def broken_sokoban(check, data, tmp):
    """Sokoban levels broken in form and in play, with the solver asked, one case a level; the
    other folders are gone (or a file), one line each."""
    d = os.path.join(tmp, "sokoban")
    os.makedirs(os.path.join(d, "sokoban"))

    def blank_first(*rows):  # a map under a blank first row, as the level line needs
        return " " * len(rows[-1]) + "\n" + "".join(r + "\n" for r in rows)

    one_push = PUSH
    room = wide_room(79, 18)
    cases = {  # level: (file text, its lines of the report)
        3: (None, ["the file is missing (the game would stop with runtime error 2)"]),
        4: (blank_first("#####", "#o*+#", "#.*.#", "#####"),
            ["2 boxes and 1 goal: boxes at row 3 column 3, row 4 column 3; goal at row 3 "
             "column 4"]),
        # Causes with a place are named.
        5: (padded("######", "#o..+#", "#*...#", "######"),
            ["cannot be solved: the box at row 4 column 2 can never reach a goal"]),
        6: (blank_first("#####", "#o*+#", "#####", "#o..#", "#####"),
            [(3, "2 players, not 1: row 3 column 2, row 5 column 2")]),
        7: (blank_first("######", "#o*++#", "######"),
            ["1 box and 2 goals: box at row 3 column 3; goals at row 3 column 4, row 3 column 5"]),
        8: (blank_first("#####", "#o*+#", "#?..", "#####"),
            [(4, "row 4 has 4 characters, the last row 5"),
             (4, "row 4 column 2: unknown character code 63")]),
        9: (blank_first("####", "#o+#", "####"),
            ["no box", "0 boxes and 1 goal: goal at row 3 column 3"]),
        10: (blank_first("#####", "#.*+#", "#####"), ["0 players, not 1"]),
        11: (blank_first("#####", "#ox.#", "#####"),
             ["every box stands on a goal already: the game counts the level solved at the "
              "first key"]),
        12: (blank_first("#####", "#o*+.", "#####"),
             [(3, "the player can reach the edge at row 3 column 5: the player, or a box pushed "
              "there, can leave the map")]),
        13: (padded("########", "#o#.*.+#", "########"),
             ["cannot be solved: the player at row 3 column 2 cannot reach any box"]),
        14: (padded("#######", "#..**.#", "#..**o#", "#.++++#", "#######"),
             ["cannot be solved: the boxes at row 3 column 4, row 3 column 5, row 4 column 4, "
              "row 4 column 5 can never reach a goal"]),
        # No cause with a place: the words alone.
        15: (padded("#######", "#.o...#", "#.*.*.#", "#.#+#.#", "##+####", "#######"),
             ["cannot be solved"]),
        16: ("  #####\n  #o*+#\n  #####\n", [(1, "row 1 column 3: \"#\" under the level line "
                                             "\"Level: 16\", which covers columns 1 to 9; keep "
                                             "them blank")]),
        17: (one_push + "\n", [(6, "the last line is empty: the game takes the map's width from "
                               "the last line, so it would show nothing; remove the line")]),
        18: ("     \n#####\n#o*+#\n###\n",
             [(4, "the last row has 3 characters, the others 5: the game takes the map's width "
              "from the last row; make it as long")]),
        19: ("\xef\xbb\xbf" + one_push,
             [(1, "the file starts with a UTF-8 byte order mark (bytes 239 187 191), which the "
              "game reads as three unknown characters in row 1; save it without one")]),
        25: (padded(*room),
             [re.compile(r"not proven solvable: the limit of 0.001 seconds was reached "
                         r"\(\d+ positions\)")]),
    }
    want = ["%s: %s (the game would stop with runtime error 3)"
            % (folder, "not a folder" if folder == "vjesalo" else "the folder is missing")
            for folder in OTHER_FOLDERS]
    # Sokoban too writes a help line whole.
    want.append("sokoban/help.txt:1: line of 300 characters wraps; at most 79")
    for n in range(1, 26):
        text, lines = cases.get(n, (one_push, []))
        name = "sokoban/lvl%d.txt" % n
        if text is not None:
            write(os.path.join(d, name), text)
        for line in lines:
            if isinstance(line, re.Pattern):
                want.append(re.compile(re.escape(name + ": ") + line.pattern))
            elif isinstance(line, tuple):
                want.append("%s:%d: %s" % (name, line[0], line[1]))
            else:
                want.append(name + ": " + line)
    write(os.path.join(d, "sokoban", "help.txt"), "s" * 300 + "\nHelp\n")
    write(os.path.join(d, "vjesalo"), "a file where the folder should be\n")
    want.append("%d problems" % len(want))
    code, out, _ = run(check, "--solve-seconds", "0.001", d)
    expect(code == 1, "broken Sokoban levels: status %d, not 1" % code)
    expect_lines(out, want, "broken Sokoban levels")

    # A large open room, 12 boxes on its left and their goals on its right, that heading for the
    # goals solves at once, though the fewest pushes would take long to prove: proven, all well.
    rng = random.Random(1)
    open_room = [["#" if r in (0, 11) or c in (0, 29) else "." for c in range(30)]
                 for r in range(12)]
    for r, c in rng.sample([(r, c) for r in range(2, 10) for c in range(3, 12)], 12):
        open_room[r][c] = "*"
    for r, c in rng.sample([(r, c) for r in range(2, 10) for c in range(18, 27)], 12):
        open_room[r][c] = "+"
    open_room[1][1] = "o"
    for n in range(1, 26):
        write(os.path.join(d, "sokoban", "lvl%d.txt" % n), one_push)
    write(os.path.join(d, "sokoban", "lvl25.txt"), padded(*("".join(r) for r in open_room)))
    write(os.path.join(d, "sokoban", "help.txt"), "Help\n")
    shutil.rmtree(os.path.join(d, "vjesalo"), ignore_errors=True)
    os.remove(os.path.join(d, "vjesalo"))
    for folder in OTHER_FOLDERS:
        shutil.copytree(os.path.join(data, folder), os.path.join(d, folder))
    code, out, _ = run(check, "--solve-seconds", "20", d)
    expect(code == 0, "a large open room: status %d, %r" % (code, out))


def padded(*rows):
    """A level's text: the map under a blank first row, as the level line needs, and a blank
    column and row beyond its walls where a level's 79 x 23 leave room, so that every cell the
    game redraws around the player is the file's."""
    width = len(rows[-1]) + (len(rows[-1]) < 79)
    lines = [""] + list(rows) + ([""] if len(rows) + 1 < 23 else [])
    return "".join(line.ljust(width) + "\n" for line in lines)


# A level of one push.
PUSH = padded("#####", "#o*+#", "#####")


def wide_room(width, boxes):
    """The rows of a room `width` columns wide and 22 high, walls around: the boxes in columns 5, 9
    and 13 of every other row from row 4, their goals as far from the right wall, the player in
    the top-left corner. Far more pushes than a short bound of time lets a proof make."""
    room = [["#" if r in (0, 21) or c in (0, width - 1) else "." for c in range(width)]
            for r in range(22)]
    cells = [(r, c) for c in (4, 8, 12) for r in range(3, 20, 2)][:boxes]
    for r, c in cells:
        room[r][c], room[r][width - 1 - c] = "*", "+"
    room[1][1] = "o"
    return ["".join(row) for row in room]


def time_bounds(check, data, tmp):
    """--solve-seconds S bounds the proof of a level, its inner searches too: open rooms of 40, 60
    and 79 columns, each proof ending soon after S (or solved before). The bound is weighed in
    processor time, which a loaded machine does not stretch: the proof's searches, each
    busy until S and one position's work past it, and the start; the wall time only gets a
    margin that such a machine leaves."""
    sanitized = os.environ.get("LUMANO_SANITIZED") == "1"
    past = 1.0 if sanitized else 0.2  # a search's work past its bound, and the start
    searches = SEARCHES
    d = os.path.join(tmp, "bounds")
    for folder in OTHER_FOLDERS:
        shutil.copytree(os.path.join(data, folder), os.path.join(d, folder))
    os.makedirs(os.path.join(d, "sokoban"))
    write(os.path.join(d, "sokoban", "help.txt"), "Help\n")
    for n in range(1, 25):
        write(os.path.join(d, "sokoban", "lvl%d.txt" % n), PUSH)
    name = "sokoban/lvl25.txt"
    for width, boxes in ((40, 18), (60, 18), (79, 20)):
        room = wide_room(width, boxes)
        write(os.path.join(d, name), padded(*room))
        for bound in (0.001, 0.5, 2):
            what = "a %d-column room with %d boxes at --solve-seconds %g" % (width, boxes, bound)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            started = time.monotonic()
            code, out, _ = run(check, "--solve-seconds", str(bound), d)
            wall = time.monotonic() - started
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            proven = code == 0 and out == d + ": all well\n"
            stopped = code == 1 and re.fullmatch(
                re.escape("%s: not proven solvable: the limit of %g second%s was reached ("
                          % (name, bound, "" if bound == 1 else "s")) + r"\d+ positions\)\n"
                r"1 problem\n", out)
            expect(proven or stopped, "%s: status %d, %r" % (what, code, out))
            expect(cpu <= searches * (bound + past) + past,
                   "%s: %.2f s of processor time, more than %d searches of %g s" %
                   (what, cpu, searches, bound))
            expect(wall <= bound + (60 if sanitized else 20),
                   "%s: took %.1f s" % (what, wall))
    # Memory bounds a proof too: in the least that may be given, the widest room ends by the
    # positions its searches may keep, long before its bound of time.
    code, out, _ = run(check, "--memory", "16", "--solve-seconds", "600", d)
    expect(code == 1 and re.fullmatch(re.escape(name) + r": not proven solvable: the limit of "
                                      r"\d+ positions was reached\n1 problem\n", out),
           "the widest room in 16 MiB: status %d, %r" % (code, out))


def broken_text(check, data, tmp):
    """Byte order marks and letters nobody can type as a guess, each named with its reason."""
    d = os.path.join(tmp, "text")
    shutil.copytree(data, d)
    bom = "\xef\xbb\xbf"
    with open(os.path.join(data, "Krizickruzic", "pravila.txt"), encoding="latin-1") as f:
        write(os.path.join(d, "Krizickruzic", "pravila.txt"), bom + f.read())
    # UTF-8 letters as a Croatian author types them, a control code, and a code page 437 letter,
    # which a key does give.
    write(os.path.join(d, "vjesalo", "rijeci.txt"),
          bom + "kuca\nku\xc4\x87a\n\xc5\xbeaba\nta\x01b\nk\x84se\n")
    write(os.path.join(d, "labirint", "3attack.txt"), bom + "Bite\n")
    shown = "shows as \"\u2229\u2557\u2510\" at the start of the first line"
    want = [
        "Krizickruzic/pravila.txt:1: the file starts with a UTF-8 byte order mark (bytes 239 187 "
        "191), which %s; save it without one" % shown,
        "vjesalo/rijeci.txt:1: the file starts with a UTF-8 byte order mark (bytes 239 187 191), "
        "which puts three letters into the first word that nobody can type; save it without one",
        "vjesalo/rijeci.txt:2: \"\u0107\" is written in UTF-8 (bytes 196 135), which no key types "
        "as a guess: the word cannot be guessed",
        "vjesalo/rijeci.txt:3: \"\u017e\" is written in UTF-8 (bytes 197 190), which no key types "
        "as a guess: the word cannot be guessed",
        "vjesalo/rijeci.txt:4: character code 1 cannot be typed as a guess: the word cannot be "
        "guessed",
        "labirint/3attack.txt:1: the file starts with a UTF-8 byte order mark (bytes 239 187 "
        "191), which %s; save it without one" % shown,
        "6 problems",
    ]
    code, out, _ = run(check, "--no-solve", d)
    expect(code == 1, "broken text: status %d, not 1" % code)
    expect_lines(out, want, "broken text")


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
        (["--no-solve", "--solve-seconds", "5", data],
         "--no-solve and --solve-seconds: the one asks no solver, the other times it"),
        (["--solve-seconds", "5", "--no-solve"], None),
        (["--frobnicate", data], "unknown option \"--frobnicate\""),
        (["--memory"], "--memory needs a number of MiB"),
        (["--memory", "15", data], "--memory takes a whole number of MiB from 16 to 1048576, "
         "not \"15\""),
        (["--memory", "1048577", data], None),
        (["--memory", "-100", data], None),
        (["--memory", "64k", data], None),
        (["--memory", "", data], None),
        (["--no-solve", "--memory", "64", data],
         "--no-solve and --memory: the one asks no solver, the other gives it memory"),
    ]
    for args, reason in cases:
        code, out, err = run(check, *args)
        lines = err.splitlines()
        expect(code == 2 and out == "" and len(lines) == 2 and lines[0].startswith("lumano-check: ")
               and lines[1] == "usage: lumano-check [--solve-seconds N | --no-solve] [--memory MIB] [DIR]",
               "%s: status %d, printed %r and %r" % (args, code, out, err))
        if reason is not None:
            expect(lines[:1] == ["lumano-check: " + reason], "%s: %r" % (args, err))

    code, out, _ = run(check, "--solve-seconds", "2.5", data)
    expect(code == 0, "a fractional number of seconds is taken: status %d" % code)
    # The least memory still proves the shipped levels.
    code, out, _ = run(check, "--memory", "16", data)
    expect(code == 0, "the shipped data in 16 MiB: status %d, %r" % (code, out))
    code, out, _ = run(check, "/nonexistent/folder")
    expect(code == 1 and out == "/nonexistent/folder: not a folder that can be opened\n",
           "a folder that is not there: status %d, %r" % (code, out))


def xsb(check, data, tmp):
    """A level written in XSB is named as such; --from-xsb writes each level of an XSB file in
    the game's characters, which the game's folder then takes, and never over a file; --to-xsb
    gives the XSB back."""
    d = os.path.join(tmp, "xsb")
    shutil.copytree(data, d)
    sok = os.path.join(tmp, "set.sok")
    write(sok, "; Two levels\n\n;  1\n#######\n#@ $ .#\n#######\n\n"
               "  #####\n###   #\n#.@$  #\n#######\nTitle: Second\n")
    write(os.path.join(d, "sokoban", "lvl2.txt"), "#######\n#@ $ .#\n#######\n")
    code, out, _ = run(check, "--no-solve", d, timeout=60)
    expect(code == 1, "an XSB level: status %d" % code)
    expect_lines(out, ["sokoban/lvl2.txt: written in the XSB format (\"@\" the player, \"$\" a box, "
                       "\".\" a goal), not in the game's characters: convert it with lumano-check "
                       "--from-xsb", "1 problem"], "an XSB level")
    levels = os.path.join(tmp, "converted")
    code, out, _ = run(check, "--from-xsb", sok, levels, timeout=30)
    expect(code == 0, "--from-xsb: status %d, %r" % (code, out))
    expect_lines(out, [levels + "/lvl1.txt: 1 (10 x 5)", levels + "/lvl2.txt: Second (10 x 6)",
                       "2 levels written in " + levels], "--from-xsb")
    with open(os.path.join(levels, "lvl2.txt")) as f:
        expect(f.read() == "          \n    ##### \n  ###...# \n  #+o*..# \n  ####### \n"
               "          \n",
               "--from-xsb: level 2 as written")
    code, out, err = run(check, "--from-xsb", sok, levels, timeout=30)
    expect(code == 2 and out == "" and
           err == "lumano-check: " + levels + "/lvl1.txt: there already; nothing written\n",
           "--from-xsb over a level: status %d, %r, %r" % (code, out, err))
    for n in (1, 2):
        shutil.copy(os.path.join(levels, "lvl%d.txt" % n), os.path.join(d, "sokoban",
                                                                         "lvl%d.txt" % n))
    code, out, _ = run(check, "--solve-seconds", "20", d, timeout=120)
    expect(code == 0, "converted levels: status %d, %r" % (code, out))
    code, out, _ = run(check, "--to-xsb", os.path.join(levels, "lvl2.txt"), timeout=30)
    expect(code == 0 and out == "  #####\n###   #\n#.@$  #\n#######\nTitle: %s\n\n"
           % os.path.join(levels, "lvl2.txt"), "--to-xsb: status %d, %r" % (code, out))


def conventions(check, data, tmp):
    """--help and --version print and end with status 0 whatever follows; with no folder the
    check is of the checkout's data beside the build folder, from any working directory, and of
    the working directory for a copy of the program with no data beside it when no game is
    installed where the build says."""
    for args in (["--help"], ["-h"], ["--version"], ["--version", "--frobnicate"]):
        code, out, err = run(check, *args)
        expect(code == 0 and out and err == "", "%s: status %d, %r, %r" % (args, code, out, err))
    _, out, _ = run(check, "--version")
    expect(re.fullmatch(r"lumano-check \d+\.\d+\.\d+\n", out) is not None, "--version: %r" % out)
    _, out, _ = run(check, "--help")
    expect(out.startswith("usage: lumano-check [--solve-seconds N | --no-solve] [--memory MIB] [DIR]\n"),
           "--help: %r" % out)
    installed = re.search(r"installed game's, (\S+), when", out.replace("\n", " "))
    expect(installed is not None, "--help names the installed folder: %r" % out)
    here = os.path.join(tmp, "here")
    shutil.copytree(data, here)
    if os.path.samefile(os.path.join(os.path.dirname(os.path.abspath(check)), "..", "data"), data):
        out = subprocess.run([os.path.abspath(check), "--no-solve"], cwd=tmp, text=True,
                             stdout=subprocess.PIPE, timeout=1200).stdout
        expect(out == os.path.realpath(data) + ": all well\n", "no folder, in a build folder of "
               "the checkout: %r" % out)
    if installed and not os.path.isdir(installed.group(1)):
        alone = os.path.join(tmp, "alone", "bin")
        os.makedirs(alone)
        shutil.copy(check, alone)
        out = subprocess.run([os.path.join(alone, os.path.basename(check)), "--no-solve"],
                             cwd=here, text=True, stdout=subprocess.PIPE, timeout=1200).stdout
        expect(out == ".: all well\n", "no folder, none beside it, none installed: %r" % out)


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
    code, out, _ = run(check, "--solve-seconds", "1", d)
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
                     lambda: broken_sokoban(check, data, tmp), lambda: time_bounds(check, data, tmp),
                     lambda: broken_text(check, data, tmp),
                     lambda: command_lines(check, data), lambda: xsb(check, data, tmp),
                     lambda: conventions(check, data, tmp),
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
