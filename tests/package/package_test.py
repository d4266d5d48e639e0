"""Builds the Debian package with scripts/package and checks it: layout, tools' verdicts, play on
the console and in the window, the same bytes from a second build."""

import datetime
import gzip
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import traceback

# The checkout, for drivers/: scripts/test runs this test by hand, not through ctest.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from drivers.rounds import (leave_hangman, lose_round, quit_launcher,  # noqa: E402
                            start_round, wait_window)
from drivers.tmux import Display, Session, check  # noqa: E402
import shipped  # noqa: E402
from shipped import APPSTREAM_ID  # noqa: E402

PRIVATE = "usr/lib/games/lumano"
DATA = "usr/share/games/lumano"


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


class Package:
    """A built .deb: its control fields and its files (path -> tar member, bytes)."""

    def __init__(self, path):
        self.path = path
        self.bytes = open(path, "rb").read()
        out = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], stdout=subprocess.PIPE,
                             check=True).stdout
        self.members = {}
        self.content = {}
        with tarfile.open(fileobj=io.BytesIO(out)) as tar:
            for m in tar.getmembers():
                name = m.name[2:] if m.name.startswith("./") else m.name
                self.members[name.rstrip("/")] = m
                if m.isfile():
                    self.content[name] = tar.extractfile(m).read()
        self.listing = run(["dpkg-deb", "-c", path]).stdout

    def field(self, name):
        return run(["dpkg-deb", "-f", self.path, name]).stdout.strip()

    def files(self):
        return {name for name, m in self.members.items() if not m.isdir()}


def start_build(root, out, cwd):
    return subprocess.Popen([os.path.join(root, "scripts", "package"), out], cwd=cwd,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)


def finish_build(build, out):
    output = build.communicate()[0]
    check(build.returncode == 0, "scripts/package failed:\n" + output[-4000:])
    path = output.strip().splitlines()[-1]
    check(os.path.dirname(path) == out, "the package is written to %s: %s" % (out, path))
    return Package(path)


class SecondBuild:
    """The same package built again while the other checks run: from another working folder, into
    an output folder holding an older package, with an untracked file in the data folder."""

    def __init__(self, root, first, scratch):
        self.out = os.path.join(scratch, "again")
        os.makedirs(self.out)
        with open(os.path.join(self.out, os.path.basename(first.path)), "w") as f:
            f.write("an old package\n")
        self.stray = os.path.join(root, "data", "sokoban", "lvl26-stray-package-test.txt")
        with open(self.stray, "w") as f:
            f.write("#\n")
        try:
            self.build = start_build(root, self.out, cwd=scratch)
        except BaseException:
            self.clean()
            raise

    def clean(self):
        if os.path.exists(self.stray):
            os.remove(self.stray)

    def finish(self):
        try:
            return finish_build(self.build, self.out)
        finally:
            self.clean()


def test_reproducible(first, second):
    check(second.finish().bytes == first.bytes, "a second build gives another package")


def test_layout(root, pkg, version, epoch):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    check(os.path.basename(pkg.path) == "lumano_%s_%s.deb" % (version, arch),
          "package file name: %s" % pkg.path)
    for name, value in (("Package", "lumano"), ("Version", version), ("Architecture", arch),
                        ("Section", "games")):
        check(pkg.field(name) == value, "%s: %r" % (name, pkg.field(name)))

    data = run(["git", "-C", root, "ls-files", "data"]).stdout.split()
    expected = {DATA + "/" + path[len("data/"):] for path in data}
    expected |= {
        "usr/games/lumano", "usr/games/lumano-check", PRIVATE + "/lumano",
        "usr/share/man/man6/lumano.6.gz", "usr/share/man/man6/lumano-check.6.gz",
        "usr/share/doc/lumano/copyright", "usr/share/doc/lumano/changelog.gz",
        "usr/share/doc/lumano/README.md.gz", "usr/share/applications/lumano.desktop",
        "usr/share/icons/hicolor/scalable/apps/lumano.svg",
        "usr/share/icons/hicolor/64x64/apps/lumano.png",
        "usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID,
        "usr/share/lintian/overrides/lumano", PRIVATE + "/lumano-window",
    }
    expected |= {"usr/share/doc/lumano/pictures/" + name for name in (
        "launcher-menu.png", "sokoban-level20.png", "labirint-level1.png", "labirint-battle.png",
        "krizic-kruzic-window.png", "vjesalo-window.png")}
    files = pkg.files()
    check(files == expected, "package files: missing %s, not expected %s"
          % (sorted(expected - files), sorted(files - expected)))
    check(all(line.split()[1] == "root/root" for line in pkg.listing.splitlines()),
          "every file belongs to root:\n" + pkg.listing)

    # The programs, the window process among them, are executable; nothing else is.
    executables = {"usr/games/lumano", "usr/games/lumano-check", PRIVATE + "/lumano",
                   PRIVATE + "/lumano-window"}
    for name, m in pkg.members.items():
        mode = 0o755 if m.isdir() or name in executables else 0o644
        check(m.mode == mode, "%s has mode %o" % (name, m.mode))
        check(m.mtime == epoch, "%s has time %d, the last commit %d" % (name, m.mtime, epoch))
        check(m.uid == 0 and m.gid == 0, "%s is owned by %d:%d" % (name, m.uid, m.gid))
    for name, blob in pkg.content.items():
        check(b"lumano-package-" not in blob, "%s holds the build folder's path" % name)
        if name.endswith(".gz"):
            # gzip -9n: no file name, no time stamp, best compression.
            check(blob[3] & 0x08 == 0 and blob[4:8] == b"\0\0\0\0" and blob[8] == 2,
                  "%s is not compressed with gzip -9n" % name)

    # The program is linked statically; lumano-check needs the C library, found by the tools; the
    # window's libraries are only recommended, since the console games run without them.
    depends, recommends = pkg.field("Depends"), pkg.field("Recommends")
    check(re.search(r"\blibc6\b", depends), "Depends: %s" % depends)
    check(re.search(r"\blibsdl2-", recommends) and re.search(r"\blibx11-", recommends)
          and "libsdl2" not in depends and "libx11" not in depends,
          "the window's libraries: Depends %r, Recommends %r" % (depends, recommends))

    # One version everywhere, and the release date is the last commit's.
    date = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%d")
    changelog = gzip.decompress(pkg.content["usr/share/doc/lumano/changelog.gz"]).decode()
    check(changelog.startswith("lumano (%s) " % version), "changelog: " + changelog[:60])
    for page, title in (("lumano.6.gz", "LUMANO"), ("lumano-check.6.gz", "LUMANO-CHECK")):
        text = gzip.decompress(pkg.content["usr/share/man/man6/" + page]).decode()
        header = '.TH %s 6 %s "LuMaNo %s" "Games"' % (title, date, version)
        check(header in text.splitlines(), "%s header: %s" % (page, text.splitlines()[:2]))
    metainfo = pkg.content["usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID].decode()
    check('<release version="%s" date="%s"/>' % (version, date) in metainfo,
          "the metadata's release is %s of %s" % (version, date))
    check("@" not in metainfo, "the metadata still holds a placeholder")


def deb822(text):
    """The paragraphs of a Debian control-style file: lists of (field, value), continuation
    lines joined with newlines and a lone "." as an empty line."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields = []
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                more = line.strip()
                fields[-1] = (fields[-1][0], fields[-1][1] + "\n" + ("" if more == "." else more))
            else:
                name, _, value = line.partition(":")
                fields.append((name, value.strip()))
        paragraphs.append(dict(fields))
    return paragraphs


def words(text):
    return " ".join(text.split())


def test_license(root, pkg):
    # The machine-readable copyright file: ours under MIT, the compiled-in SDL2_gfx font table
    # under zlib with its author, and each license's full text; LICENSE says the same as MIT's.
    text = pkg.content["usr/share/doc/lumano/copyright"].decode()
    paragraphs = deb822(text)
    check(paragraphs[0].get("Format") ==
          "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
          "copyright: not the machine-readable format: %r" % paragraphs[0])
    files = {p["Files"]: p for p in paragraphs if "Files" in p}
    check("*" in files and files["*"]["License"] == "MIT"
          and "The LuMaNo developers" in files["*"]["Copyright"],
          "copyright: the sources are not ours under MIT: %r" % files.get("*"))
    font = [p for p in files.values() if "Zlib" in p["License"].split()]
    check(len(font) == 1 and "Andreas Schiffler" in font[0]["Copyright"]
          and "2012-2014" in font[0]["Copyright"] and "SDL2_gfx" in font[0].get("Comment", ""),
          "copyright: SDL2_gfx's font table is not credited: %r" % font)
    # The font's paragraph names exactly the packaged sources that compile the table in (the
    # tests and benchmarks are not built into the package).
    sources = [path for path in run(["git", "-C", root, "ls-files", "*.cpp", "*.h"]).stdout.split()
               if not path.startswith(("tests/", "bench/"))]
    holders = {path for path in sources if "SDL2_gfxPrimitives_font.h" in
               open(os.path.join(root, path), encoding="utf-8", errors="replace").read()}
    check(holders and set(font[0]["Files"].split()) == holders,
          "copyright: the font table is in %s, the copyright file names %s"
          % (sorted(holders), font[0]["Files"]))
    licenses = {p["License"].split("\n")[0]: p["License"] for p in paragraphs
                if "License" in p and "Files" not in p}
    check(set(licenses) == {"MIT", "Zlib"}, "copyright: license texts for %s" % sorted(licenses))
    ours = open(os.path.join(root, "LICENSE"), encoding="utf-8").read()
    check("Copyright (c) 2026 The LuMaNo developers" in ours, "LICENSE: " + ours[:80])
    check(words(licenses["MIT"].split("\n", 1)[1]) in words(ours),
          "copyright: the MIT text differs from LICENSE")
    check("not be misrepresented" in licenses["Zlib"], "copyright: the zlib text")
    metainfo = pkg.content["usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID].decode()
    for tag in ("project_license", "metadata_license"):
        check("<%s>MIT</%s>" % (tag, tag) in metainfo, "the metadata's %s is not MIT" % tag)


def test_tools(root, pkg, unpacked):
    lintian = run(["lintian", "--fail-on", "error,warning", pkg.path])
    check(lintian.returncode == 0, "lintian:\n" + lintian.stdout)
    desktop = os.path.join(unpacked, "usr/share/applications/lumano.desktop")
    result = run(["desktop-file-validate", desktop])
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate:\n" + result.stdout)
    shipped.check_menu_entry(desktop, "/usr/games/lumano")
    entry = open(desktop, encoding="utf-8").read().splitlines()
    for line in ("Terminal=true", "Icon=lumano"):
        check(line in entry, "the desktop entry lacks %s" % line)
    check(any(l.startswith("Categories=") and "Game" in l.split("=")[1].split(";")
              for l in entry), "the desktop entry is not in the Game category")
    for key in ("Comment=", "Comment[hr]="):
        check(any(l.startswith(key) and len(l) > len(key) for l in entry),
              "the desktop entry has no %s" % key)
    metainfo = os.path.join(unpacked, "usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID)
    result = run(["appstreamcli", "validate", "--no-net", metainfo])
    check(result.returncode == 0, "appstreamcli validate:\n" + result.stdout)

    # The 64 x 64 icon is the scalable one rendered.
    png = pkg.content["usr/share/icons/hicolor/64x64/apps/lumano.png"]
    check(png[:8] == b"\x89PNG\r\n\x1a\n" and png[16:24] == b"\0\0\0\x40\0\0\0\x40",
          "the PNG icon is not 64 x 64")
    # Compared pixel by pixel, not byte by byte: another librsvg or zlib may encode the same
    # picture differently.
    rendered = os.path.join(unpacked, "rendered.png")
    with open(rendered, "wb") as f:
        subprocess.run(["rsvg-convert", "-w", "64", "-h", "64",
                        os.path.join(root, "packaging", "lumano.svg")], stdout=f, check=True)
    diff = run(["compare", "-metric", "AE", "-fuzz", "2%", rendered,
                os.path.join(unpacked, "usr/share/icons/hicolor/64x64/apps/lumano.png"), "null:"])
    check(diff.returncode == 0 and diff.stdout.strip() == "0",
          "packaging/lumano.png is not packaging/lumano.svg rendered at 64 x 64: %s" % diff.stdout)


def test_player(root, pkg, unpacked, version):
    # What the package gives a player beside the games: the options, the player's page (not the
    # developers' README) with its pictures, and the screenshots at the default address.
    shipped.check_options(os.path.join(unpacked, "usr/games/lumano"), version)
    page = gzip.decompress(pkg.content["usr/share/doc/lumano/README.md.gz"]).decode()
    metainfo = pkg.content["usr/share/metainfo/%s.metainfo.xml" % APPSTREAM_ID].decode()
    url = re.search(r"set\(LUMANO_PICTURES_URL (\S+)",
                    open(os.path.join(root, "packaging", "CMakeLists.txt")).read()).group(1)
    shipped.check_player_page(root, os.path.join(unpacked, "usr/share/doc/lumano"), page, metainfo,
                              url)


def test_play(unpacked, scratch):
    # A word that shows only when the help file is read from the unpacked tree: the first long
    # word of the help text, overwritten in place so that the screen's layout stays as it is.
    help_file = os.path.join(unpacked, DATA, "labirint", "help.txt")
    with open(help_file, "rb") as f:
        original = f.read()
    word = re.search(rb"\b[A-Za-z]{8,}\b", original)
    check(word is not None, "the help text has no word of eight letters")
    marker = "UNPACKED" + "Q" * (len(word.group()) - 8)
    with open(help_file, "wb") as f:
        f.write(original[:word.start()] + marker.encode() + original[word.end():])
    elsewhere = tempfile.mkdtemp(prefix="elsewhere-", dir=scratch)
    with Session(os.path.join(unpacked, "usr/games/lumano"), elsewhere) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("4")
        s.wait_for(marker)
        s.send_keys("x")
        s.wait_for("Level: 1")
        s.send_keys("q")
        s.wait_for("Koju igru zelite?")
        check(quit_launcher(s) == 0, "the unpacked program ends with status 0")
    with open(help_file, "wb") as f:
        f.write(original)
    result = run([os.path.join(unpacked, "usr/games/lumano-check"), os.path.join(unpacked, DATA)])
    check(result.returncode == 0 and result.stdout.strip().endswith("all well"),
          "lumano-check on the unpacked data:\n" + result.stdout)


def test_window(unpacked, scratch):
    # The window process is found beside the unpacked program and loads its libraries: a hangman
    # round opens the window on a virtual desktop, and six misses (no word holds a digit) end it.
    elsewhere = tempfile.mkdtemp(prefix="elsewhere-", dir=scratch)
    with Display() as display, Session(os.path.join(unpacked, "usr/games/lumano"), elsewhere,
                                       display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        start_round(s)
        wait_window(display)
        lose_round(s)
        leave_hangman(s)
        check(quit_launcher(s) == 0, "the unpacked program ends with status 0")


def main():
    root, build_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    cache = open(os.path.join(build_dir, "CMakeCache.txt")).read()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or
                run(["git", "-C", root, "log", "-1", "--format=%ct"]).stdout)
    scratch = tempfile.mkdtemp(prefix="lumano-package-test-")
    passed = failed = 0
    second = None
    # However the checks end (an interrupt too), the second build stops and its stray file goes.
    try:
        try:
            out = os.path.join(scratch, "first")
            pkg = finish_build(start_build(root, out, cwd=root), out)
            second = SecondBuild(root, pkg, scratch)
            unpacked = os.path.join(scratch, "root")
            subprocess.run(["dpkg", "-x", pkg.path, unpacked], check=True)
            tests = [("layout", lambda: test_layout(root, pkg, version, epoch)),
                     ("license", lambda: test_license(root, pkg)),
                     ("tools", lambda: test_tools(root, pkg, unpacked)),
                     ("player", lambda: test_player(root, pkg, unpacked, version)),
                     ("play", lambda: test_play(unpacked, scratch)),
                     ("window", lambda: test_window(unpacked, scratch)),
                     ("reproducible", lambda: test_reproducible(pkg, second))]
        except Exception:
            traceback.print_exc()
            tests = []
            failed += 1
        ran = shipped.run_rounds(tests, prefix="package ")
        passed, failed = passed + ran[0], failed + ran[1]
    finally:
        if second:
            if second.build.poll() is None:  # the checks stopped before they waited for it
                os.killpg(second.build.pid, signal.SIGTERM)
                second.build.wait()
            second.clean()
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
