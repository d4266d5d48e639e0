"""lumano-check on the shipped data (all well) and on a copy broken in every way it looks for."""

import os
import shutil
import subprocess
import sys
import tempfile


def run(check, folder):
    out = subprocess.run([check, "--solve-seconds", "60", folder], stdout=subprocess.PIPE,
                         text=True, timeout=900)
    return out.returncode, out.stdout


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)


def main():
    check, data = sys.argv[1], sys.argv[2]
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    code, out = run(check, data)
    expect(code == 0 and out.strip().endswith("all well"), "the shipped data is all well:\n" + out)

    broken = os.path.join(tempfile.mkdtemp(), "data")
    shutil.copytree(data, broken)
    os.remove(os.path.join(broken, "labirint", "help.txt"))
    os.remove(os.path.join(broken, "labirint", "4attack.txt"))
    os.mkdir(os.path.join(broken, "labirint", "4attack.txt"))  # a folder where a file should be
    shutil.rmtree(os.path.join(broken, "Krizickruzic"))
    write(os.path.join(broken, "labirint", "lvl2.txt"), "#####\n#o.+#\n###\n")
    write(os.path.join(broken, "labirint", "lvl3.txt"), "#######\n#o.#.+#\n#######\n")
    write(os.path.join(broken, "labirint", "5.txt"), "x\n" * 12)
    write(os.path.join(broken, "vjesalo", "rijeci.txt"), "kuca\n" + "a" * 25 + "\nzv*ijezda\n")
    write(os.path.join(broken, "sokoban", "lvl4.txt"), "#####\n#o*+#\n#.*.#\n#####\n")
    # A box in a corner can never move again.
    write(os.path.join(broken, "sokoban", "lvl5.txt"), "######\n#o..+#\n#*...#\n######\n")
    write(os.path.join(broken, "sokoban", "lvl6.txt"), "#####\n#o*+#\n#####\n#o..#\n#####\n")
    code, out = run(check, broken)
    expected = [
        "labirint/help.txt: the file is missing",
        "labirint/4attack.txt: it may not be read",
        "Krizickruzic/pravila.txt: its folder is missing",
        "labirint/lvl2.txt:1: row 1 has 5 characters, the last row 3",
        "labirint/lvl3.txt: diamond at row 2 column 6 cannot be reached",
        "labirint/5.txt:11: 12 lines; a picture must end above row 11",
        "vjesalo/rijeci.txt:2: word of 25 characters; at most 20",
        "vjesalo/rijeci.txt:3: a \"*\" stays hidden for ever",
        "sokoban/lvl4.txt: 2 boxes and 1 goals",
        "sokoban/lvl5.txt: cannot be solved",
        "sokoban/lvl6.txt: 2 players, not 1",
    ]
    expect(code == 1, "exit status 1 with problems, not %d" % code)
    for line in expected:
        expect(line in out, "reported: %s\nin:\n%s" % (line, out))
    shutil.rmtree(os.path.dirname(broken))

    for failure in failures:
        print("FAILED:", failure)
    print("%d passed, %d failed" % (1 if not failures else 0, 1 if failures else 0))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
