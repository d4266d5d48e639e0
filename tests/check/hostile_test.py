"""lumano-check against careless and hostile input. The XSB tools (--to-xsb, --from-xsb) on what is
no XSB file (/dev/zero, a pipe, a folder, /proc/self/mem, a 50 MB file, a missing one) and on
folders that cannot take the levels (a link that leads elsewhere or nowhere, a file, more levels
than the game has, a full file system): one line on standard error naming the file, status 2,
nothing left on disk, memory and time bounded. And a word list with blank lines, each named.

usage: hostile_test.py LUMANO_CHECK DATA_DIR WRITE_FAILS_LIBRARY"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading

from drivers.xdesktop import PATIENCE

failures = []

# Far above what the tool needs (a few MB; more under AddressSanitizer), far below what reading
# /dev/zero or a 50 MB file whole takes.
MOST_MB = 256
# A hang guard only, as patient as every wait of the tests: each run ends in well under a second.
LIMIT_S = max(60, PATIENCE)


def expect(condition, what):
    if not condition:
        failures.append(what)


def sanitized(tool):
    with open(tool, "rb") as f:
        return b"__asan_init" in f.read()


# Whether the address space may be capped: not under AddressSanitizer (main decides).
ADDRESS_LIMIT = [True]


def run(args, env=None, address_limit=None):
    """Runs a tool: (status, stdout, stderr, peak resident MB). Outside AddressSanitizer, whose
    shadow memory needs the address space, the address space is capped at 1 GB too, so that a
    tool gone wrong cannot take the machine's memory."""
    if address_limit is None:
        address_limit = ADDRESS_LIMIT[0]

    def limit():
        if address_limit:
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(args, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                env=env, preexec_fn=limit)
        killed = []
        timer = threading.Timer(LIMIT_S, lambda: (killed.append(1), proc.kill()))
        timer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        timer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
        if killed:
            raise AssertionError("%s did not end within %d s" % (" ".join(args), LIMIT_S))
        out.seek(0)
        err.seek(0)
        return (proc.returncode, out.read().decode("latin-1"), err.read().decode("latin-1"),
                usage.ru_maxrss / 1024)


def listing(root):
    """Every name below `root` (hidden ones and links included, links not followed) with its
    size, so that a run's leftovers show."""
    names = []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            names.append((os.path.relpath(path, root), os.lstat(path).st_size
                          if not os.path.isdir(path) or os.path.islink(path) else 0))
    return sorted(names)


def write(path, text):
    with open(path, "w", newline="", encoding="latin-1") as f:
        f.write(text)


LEVEL = "#####\n#@$.#\n#####\n\n"
TWO = "; Two levels\n\n;  1\n#######\n#@ $ .#\n#######\n\n  #####\n###   #\n#.@$  #\n#######\nTitle: Second\n"


def bad_input(check, tmp):
    """Files that are no XSB file, for both tools: the line, status 2, no output, nothing left."""
    d = os.path.join(tmp, "input")
    os.mkdir(d)
    os.mkfifo(os.path.join(d, "pipe.xsb"))
    os.mkdir(os.path.join(d, "folder.xsb"))
    os.symlink("/dev/zero", os.path.join(d, "zero.xsb"))
    with open(os.path.join(d, "huge.xsb"), "w") as f:
        f.write(LEVEL * (50_000_000 // len(LEVEL)))
    write(os.path.join(d, "words.xsb"), "no level\nat all\n")
    in_d = lambda name: os.path.join(d, name)  # noqa: E731
    cases = [  # the file, what the line says after its name, for --from-xsb only
        ("/dev/zero", "it is not a plain file (a pipe, a device or a link to one)", False),
        (in_d("zero.xsb"), "it is not a plain file (a pipe, a device or a link to one)", False),
        (in_d("pipe.xsb"), "it is not a plain file (a pipe, a device or a link to one)", False),
        (in_d("folder.xsb"), "it is a folder, not a file", False),
        ("/proc/self/mem", "it cannot be read (Input/output error)", False),
        (in_d("huge.xsb"), "larger than 64 KiB: not read", False),
        (in_d("missing.xsb"), "the file is missing", False),
        (in_d("nofolder/a.xsb"), "the folder is missing", False),
        (in_d("words.xsb"), "no level in the XSB format (rows of \"#\", \"$\", \".\", \"@\" ...)",
         True),
    ]
    for path, says, from_only in cases:
        runs = [["--from-xsb", path, os.path.join(d, "levels")]]
        if not from_only:
            runs.append(["--to-xsb", path])
        for args in runs:
            before = listing(tmp)
            code, out, err, mb = run([check] + args)
            what = " ".join(args[:2])
            expect(code == 2 and out == "" and err == "lumano-check: %s: %s\n" % (path, says),
                   "%s: status %d, %r, %r" % (what, code, out, err))
            expect(listing(tmp) == before, "%s: left %r" % (what, set(listing(tmp)) - set(before)))
            expect(mb < MOST_MB, "%s: %d MB resident" % (what, mb))
    # One bad file among good ones: the good ones are still written, and the status says 2.
    good = in_d("good.txt")
    write(good, "      \n #####\n #o*+#\n #####\n")
    code, out, err, _ = run([check, "--to-xsb", good, in_d("pipe.xsb"), good])
    expect(code == 2 and out == ("#####\n#@$.#\n#####\nTitle: %s\n\n" % good) * 2
           and err == "lumano-check: %s: it is not a plain file (a pipe, a device or a link to "
           "one)\n" % in_d("pipe.xsb"), "--to-xsb with a pipe among levels: %d %r %r"
           % (code, out, err))


def targets(check, tmp):
    """--from-xsb into folders of every kind: written whole, or refused with nothing written,
    never through a link."""
    d = os.path.join(tmp, "targets")
    os.mkdir(d)
    two = os.path.join(d, "two.sok")
    write(two, TWO)
    many = os.path.join(d, "many.xsb")
    write(many, LEVEL * 26)
    full = os.path.join(d, "full.xsb")
    write(full, LEVEL * 25)
    outside = os.path.join(d, "outside.txt")
    write(outside, "mine\n")
    written = ["%s/lvl1.txt: 1 (10 x 5)", "%s/lvl2.txt: Second (10 x 6)", "2 levels written in %s"]

    def new(name):
        return os.path.join(d, name)

    def with_help(name):
        os.mkdir(new(name))
        write(os.path.join(new(name), "help.txt"), "help\n")
        return new(name)

    def dangling(name):
        with_help(name)
        os.symlink(os.path.join(d, "nowhere.txt"), os.path.join(new(name), "lvl2.txt"))
        return new(name)

    def link_out(name):
        with_help(name)
        os.symlink(outside, os.path.join(new(name), "lvl1.txt"))
        return new(name)

    def a_file(name):
        write(new(name), "x\n")
        return new(name)

    def dangling_folder(name):
        os.symlink(os.path.join(d, "no-such-folder"), new(name))
        return new(name)

    def link_to_folder(name):
        os.symlink(with_help(name + "-real"), new(name))
        return new(name)

    cases = [  # name, how the folder is made, the file, status, stdout lines, stderr line
        ("new", new, two, 0, written, None),
        ("with help", with_help, two, 0, written, None),
        ("link to a folder", link_to_folder, two, 0, written, None),
        ("dangling link inside", dangling, two, 2, [], "%s/lvl2.txt: there already; nothing written"),
        ("link out inside", link_out, two, 2, [], "%s/lvl1.txt: there already; nothing written"),
        ("a file", a_file, two, 2, [], "%s: not a folder; nothing written"),
        ("a dangling link", dangling_folder, two, 2, [], "%s: a link that leads nowhere; nothing "
         "written"),
        ("26 levels", new, many, 2, [], "%s: 26 levels; the game has 25: nothing written" % many),
        ("25 levels", new, full, 0, None, None),
    ]
    for name, make, source, status, lines, line in cases:
        folder = make("case-" + name.replace(" ", "-"))
        before = listing(d)
        code, out, err, _ = run([check, "--from-xsb", source, folder])
        fill = (lambda text: text % folder if "%s" in text else text)
        if lines is None:
            lines = ["%s/lvl%d.txt: (8 x 5)" % (folder, n) for n in range(1, 26)] + [
                "25 levels written in %s" % folder]
        want_err = "" if line is None else "lumano-check: %s\n" % fill(line)
        expect(code == status and out.splitlines() == [fill(t) for t in lines] and err == want_err,
               "--from-xsb into %s: status %d, %r, %r" % (name, code, out, err))
        after = listing(d)
        added = sorted(set(after) - set(before))
        real = os.path.realpath(folder)
        rel = os.path.relpath(real, d)
        if status == 0:
            count = 2 if source == two else 25
            want = sorted(set((os.path.join(rel, "lvl%d.txt" % n)) for n in range(1, count + 1)) |
                          ({rel} if make is new else set()))
            expect(sorted(name for name, _ in added) == want,
                   "--from-xsb into %s: added %r, not %r" % (name, added, want))
        else:
            expect(after == before, "--from-xsb into %s: left %r" % (name, added))
    with open(outside) as f:
        expect(f.read() == "mine\n", "--from-xsb wrote through a link to a file outside")
    expect(not os.path.lexists(os.path.join(d, "nowhere.txt")),
           "--from-xsb wrote through a link that led nowhere")
    level2 = os.path.join(d, "case-new", "lvl2.txt")
    expect(os.path.exists(level2) and open(level2).read() ==
           "          \n    ##### \n  ###...# \n  #+o*..# \n  ####### \n          \n",
           "--from-xsb: level 2 as written")


def full_disk(check, tmp, write_fails):
    """25 levels onto a file system that fills after a few of them: the line names the file that
    failed, status 2, and nothing is left, neither the files written before nor the new folder.
    On a small file system of its own (a private mount) where the machine lets the test make
    one, and always with a write that fails by a preloaded library."""
    d = os.path.join(tmp, "full")
    os.mkdir(d)
    fat = os.path.join(d, "fat.xsb")
    level = "#" * 79 + "\n" + ("#@$." + " " * 74 + "#\n") * 20 + "#" * 79 + "\n\n"
    write(fat, level * 25)  # 25 levels of about 1.8 KB, 44 KB in all
    small = os.path.join(d, "small")
    os.mkdir(small)
    after = os.path.join(d, "after.txt")
    script = ('mount -t tmpfs -o size=16k tmpfs "$1" || exit 99; mkdir "$1/old"; '
              '"$2" --from-xsb "$3" "$1/levels"; a=$?; "$2" --from-xsb "$3" "$1/old"; b=$?; '
              'find "$1" > "$4"; exit $((a * 10 + b))')
    mounted = False
    for unshare in (["unshare", "-m"], ["unshare", "-rm"]):
        code, out, err, _ = run(unshare + ["sh", "-c", script, "sh", small, check, fat, after],
                                address_limit=False)
        if code == 99 or (code == 1 and not os.path.exists(after)):
            continue  # no mount here: the preloaded write below stands in
        mounted = True
        lines = err.splitlines()
        expect(code == 22 and out == "" and len(lines) == 2 and all(
            line.startswith("lumano-check: %s/" % small) and line.endswith(
                ": cannot be written (No space left on device); nothing written")
            for line in lines), "a full file system: status %d, %r, %r" % (code, out, err))
        with open(after) as f:
            left = sorted(f.read().split())
        expect(left == [small, small + "/old"], "a full file system: left %r" % left)
        break
    if not mounted:
        print("note: no file system can be mounted here; a preloaded write stands in for it")
    env = dict(os.environ, LD_PRELOAD=write_fails, LUMANO_FULL_AFTER="5000",
               ASAN_OPTIONS="verify_asan_link_order=0:" + os.environ.get("ASAN_OPTIONS", ""))
    os.mkdir(os.path.join(d, "old"))
    for target in ("levels", "old"):
        before = listing(d)
        code, out, err, _ = run([check, "--from-xsb", fat, os.path.join(d, target)], env=env)
        expect(code == 2 and out == "" and err.startswith("lumano-check: %s/%s/lvl3.txt: cannot "
               "be written (No space left on device); nothing written" % (d, target)),
               "a preloaded full disk into %s: status %d, %r, %r" % (target, code, out, err))
        expect(listing(d) == before, "a preloaded full disk into %s: left %r"
               % (target, set(listing(d)) - set(before)))


def blank_words(check, data, tmp):
    """Blank lines in the word list, which the game never picks, each named with its line; a
    list of nothing else has no words."""
    d = os.path.join(tmp, "words")
    shutil.copytree(data, d)
    words = os.path.join(d, "vjesalo", "rijeci.txt")
    cases = [  # the word list, the lines expected before the count
        ("kuca\n\n", ["vjesalo/rijeci.txt:2: an empty line is no word: the game never picks it"]),
        ("kuca\n   \npas\n", ["vjesalo/rijeci.txt:2: a line of blanks is no word: the game never "
                               "picks it"]),
        (" " * 20 + "kuca\npas\n", ["vjesalo/rijeci.txt:1: the first 20 characters, which the "
                                    "game keeps, are blanks: it never picks the word"]),
        ("\n \t\n", ["vjesalo/rijeci.txt:1: an empty line is no word: the game never picks it",
                     "vjesalo/rijeci.txt:2: a line of blanks is no word: the game never picks it",
                     "vjesalo/rijeci.txt: no words: there is nothing to guess"]),
    ]
    for text, lines in cases:
        write(words, text)
        code, out, err, _ = run([check, "--no-solve", d])
        want = lines + ["%d problem%s" % (len(lines), "" if len(lines) == 1 else "s")]
        expect(code == 1 and out.splitlines() == want,
               "word list %r: status %d, printed %r, not %r" % (text, code, out, want))


def main():
    check, data, write_fails = sys.argv[1:4]
    ADDRESS_LIMIT[0] = not sanitized(check)
    tmp = tempfile.mkdtemp(prefix="lumano-hostile-")
    try:
        bad_input(check, tmp)
        targets(check, tmp)
        full_disk(check, tmp, write_fails)
        blank_words(check, data, tmp)
    finally:
        shutil.rmtree(tmp)
    for failure in failures:
        print("FAILED:", failure)
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
