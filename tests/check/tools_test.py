"""The tools on input that is no level and on output that cannot be written: lumano-generate
--measure on a folder, a pipe, /dev/zero, a file that is no level, a missing file and a huge one
(one line and a status each, never a hang or an abort), its limits named as limits, and lumano,
lumano-check and lumano-generate writing to a full disk.

usage: tools_test.py LUMANO LUMANO_CHECK LUMANO_GENERATE DATA_DIR"""

import os
import shutil
import subprocess
import sys
import tempfile


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(*args, stdout=subprocess.PIPE):
    # Bounded: a tool that waits on a pipe or reads /dev/zero would never end.
    done = subprocess.run(list(args), stdout=stdout, stderr=subprocess.PIPE, text=True,
                          timeout=60)
    return done.returncode, (done.stdout or "") + done.stderr


def measures(generate, data, tmp):
    fifo = os.path.join(tmp, "pipe.txt")
    os.mkfifo(fifo)
    words = os.path.join(tmp, "words.txt")
    with open(words, "w") as f:
        f.write("not a level\nat all\n")
    solved = os.path.join(tmp, "solved.txt")
    with open(solved, "w") as f:
        f.write("      \n #####\n #oxx#\n #####\n")
    huge = os.path.join(tmp, "huge.txt")
    with open(huge, "w") as f:
        f.write(("#" * 70 + "\n") * 20000)
    cases = [  # the file, the status, what the one line says
        (tmp, 2, "is a folder, not a level file"),
        (fifo, 2, "is not a plain file"),
        ("/dev/zero", 2, "is not a plain file"),
        (os.path.join(tmp, "missing.txt"), 2, "cannot be read: No such file or directory"),
        (words, 1, "is no Sokoban level: line 1: row 1 has 11 characters, the last row 6"),
        (solved, 1, "is no Sokoban level: every box stands on a goal already"),
        (huge, 1, "is no Sokoban level: larger than 64 KiB"),
    ]
    for path, status, says in cases:
        code, out = run(generate, "--measure", path)
        check(code == status, "--measure %s: status %d, not %d: %s" % (path, code, status, out))
        lines = out.strip().splitlines()
        check(len(lines) == 1 and lines[0].startswith("lumano-generate: ") and says in lines[0],
              "--measure %s: %r" % (path, out))
    level = os.path.join(data, "sokoban", "lvl20.txt")
    code, out = run(generate, "--max-nodes", "5", "--measure", level)
    check(code == 1 and out.strip() == "%s: not proven: the limit of 5 positions was reached"
          % level, "a node limit: %d %r" % (code, out))
    code, out = run(generate, "--seconds", "1", "--max-nodes", "20000000", "--measure", level)
    check(code in (0, 1) and ("pushes" in out or "the limit of 1 seconds was reached" in out),
          "a time limit: %d %r" % (code, out))


def full_disk(lumano, check_tool, generate, data):
    with open("/dev/full", "w") as full:
        for args in ([lumano, "--help"], [lumano, "--version"], [check_tool, "--help"],
                     [check_tool, "--no-solve", data], [generate, "--help"],
                     [generate, "--measure", os.path.join(data, "sokoban", "lvl1.txt")]):
            code, out = run(*args, stdout=full)
            check(code == 1 and "cannot write to standard output" in out,
                  "%s > /dev/full: status %d, %r" % (" ".join(args), code, out))


def main():
    lumano, check_tool, generate, data = sys.argv[1:5]
    tmp = tempfile.mkdtemp(prefix="lumano-tools-")
    try:
        measures(generate, data, tmp)
        full_disk(lumano, check_tool, generate, data)
    finally:
        shutil.rmtree(tmp)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
