"""Checks of what an installed tree gives a player, shared by the install test and the package
test: the starter's --version and --help, the menu entry's program, the player's page with its
pictures, and the AppStream screenshots."""

import os
import re
import struct
import subprocess
import tempfile
import traceback
import xml.etree.ElementTree as ElementTree

from drivers.tmux import check

APPSTREAM_ID = "example.lumano.lumano"


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def check_options(starter, version):
    # Answered without a terminal: standard input is no terminal here, and any other argument
    # still starts the game, which then refuses to run.
    for args, expected in ((["--version"], "lumano %s\n" % version),
                           (["--ignored", "--help"], None), (["--version", "--help"], None)):
        result = run([starter] + args, stdin=subprocess.DEVNULL)
        check(result.returncode == 0, "lumano %s: status %d, %r"
              % (" ".join(args), result.returncode, result.stdout))
        if expected:
            check(result.stdout == expected, "lumano %s: %r" % (" ".join(args), result.stdout))
    check(run([starter, "--version", "--help"]).stdout == "lumano %s\n" % version,
          "the first of --version and --help decides")
    help_text = run([starter, "--help"]).stdout
    check(help_text.startswith("Usage: lumano [--help | --version]\n")
          and "--version" in help_text and len(help_text.splitlines()) > 3,
          "lumano --help: %r" % help_text)
    other = run([starter, "--verbose", "x"], stdin=subprocess.DEVNULL)
    check(other.returncode == 1 and "not a terminal" in other.stdout,
          "other arguments are ignored, the game starts: %d %r"
          % (other.returncode, other.stdout))


def check_menu_entry(desktop_file, starter_path):
    entry = open(desktop_file, encoding="utf-8").read().splitlines()
    execs = [line[len("Exec="):] for line in entry if line.startswith("Exec=")]
    check(execs == [starter_path], "the menu entry runs %s, not the installed %s"
          % (execs, starter_path))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is no PNG" % path)
    return struct.unpack(">II", head[16:24])


def check_picture(path, source):
    """A shipped PNG: whole (ImageMagick decodes it) and the picture of its source, pixel by
    pixel (another librsvg or zlib may encode the same picture differently)."""
    width, height = png_size(path)
    decoded = run(["identify", "-format", "%m %w %h", path])
    check(decoded.returncode == 0 and decoded.stdout == "PNG %d %d" % (width, height),
          "%s does not decode: %s" % (path, decoded.stdout))
    with tempfile.TemporaryDirectory() as scratch:
        if source.endswith(".svg"):
            rendered = os.path.join(scratch, "rendered.png")
            with open(rendered, "wb") as f:
                subprocess.run(["rsvg-convert", source], stdout=f, check=True)
        else:
            rendered = source
        diff = run(["compare", "-metric", "AE", "-fuzz", "2%", rendered, path, "null:"])
        check(diff.returncode == 0 and diff.stdout.strip() == "0",
              "%s is not %s: %s" % (path, source, diff.stdout))
    return width, height


def pictures_source(root, name):
    for ext in (".svg", ".png"):
        path = os.path.join(root, "docs", "pictures", name[:-len(".png")] + ext)
        if os.path.exists(path):
            return path
    check(False, "no picture in docs/pictures for %s" % name)


def check_player_page(root, doc_dir, page, metainfo, pictures_url):
    """The installed README is the player's page, every picture it shows is shipped beside it,
    and the metadata's screenshots are those pictures, at the pictures' address."""
    check(page == open(os.path.join(root, "packaging", "PLAYING.md"), encoding="utf-8").read(),
          "the installed README is not the player's page")
    for word in ("lumano", "Sokoban", "Labirint", "Krizic kruzic", "Vjesalo", "lvl1.txt"):
        check(word in page, "the player's page does not name %s" % word)
    check("docs/" not in page and "scripts/" not in page and "cmake" not in page,
          "the player's page speaks of the sources")
    shown = set(re.findall(r"!\[[^\]]*\]\(([^)]+)\)", page))
    check(shown and all(p.startswith("pictures/") for p in shown),
          "the player's page shows %s" % sorted(shown))
    pictures = os.path.join(doc_dir, "pictures")
    shipped = set(os.listdir(pictures))
    sizes = {name: check_picture(os.path.join(pictures, name), pictures_source(root, name))
             for name in sorted(shipped)}

    component = ElementTree.fromstring(metainfo)
    screenshots = component.findall("screenshots/screenshot/image")
    check(len(screenshots) >= 4, "the metadata has %d screenshots" % len(screenshots))
    names = set()
    for image in screenshots:
        url = image.text.strip()
        check(url.startswith(pictures_url.rstrip("/") + "/") and url.endswith(".png"),
              "screenshot %s is no PNG at %s" % (url, pictures_url))
        name = url.rsplit("/", 1)[1]
        names.add(name)
        check(name in shipped, "screenshot %s is not among the shipped pictures" % name)
        check((int(image.get("width")), int(image.get("height"))) == sizes[name],
              "screenshot %s is %sx%s in the metadata, %dx%d in fact"
              % ((name, image.get("width"), image.get("height")) + sizes[name]))
    check({"pictures/" + n for n in shipped} == shown | {"pictures/" + n for n in names},
          "shipped pictures %s, shown %s, screenshots %s" % (sorted(shipped), sorted(shown),
                                                              sorted(names)))


def run_rounds(rounds, prefix=""):
    """Runs each (name, test) in turn, each to its end whatever the others did, and says of each
    whether it held. Gives (passed, failed)."""
    passed = failed = 0
    for name, test in rounds:
        try:
            test()
            print("%s%s: ok" % (prefix, name))
            passed += 1
        except Exception:
            print("%s%s: FAILED" % (prefix, name))
            traceback.print_exc()
            failed += 1
    return passed, failed
