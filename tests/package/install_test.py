"""Installs the build into a scratch root and checks what it gives a player: the options, the menu
entry's program, the player's page, its pictures and the screenshots; and that the README lists
the packages that scripts/deps.sh installs."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

import shipped
from drivers.tmux import check


def cached(build_dir):
    text = open(os.path.join(build_dir, "CMakeCache.txt")).read()
    return dict(re.findall(r"^([A-Za-z_0-9]+):[A-Z]+=(.*)$", text, re.M))


def test_installed(root, build_dir, cmake):
    cache = cached(build_dir)
    scratch = tempfile.mkdtemp(prefix="lumano-install-test-")
    try:
        # DESTDIR keeps the configured prefix, so the installed paths are the ones the files name.
        result = subprocess.run([cmake, "--install", build_dir],
                                env=dict(os.environ, DESTDIR=scratch), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "cmake --install:\n" + result.stdout[-3000:])
        prefix = cache["CMAKE_INSTALL_PREFIX"]
        installed = lambda *parts: os.path.join(scratch + prefix, *parts)  # noqa: E731
        share = cache["CMAKE_INSTALL_DATAROOTDIR"]
        starter = os.path.join(prefix, cache["CMAKE_INSTALL_BINDIR"], "lumano")
        shipped.check_options(scratch + starter, cache["CMAKE_PROJECT_VERSION"])
        shipped.check_menu_entry(installed(share, "applications", "lumano.desktop"), starter)
        # GNUInstallDirs leaves the documents' folder empty in the cache when it is the default.
        doc = installed(cache["CMAKE_INSTALL_DOCDIR"] or os.path.join(share, "doc", "lumano"))
        page = open(os.path.join(doc, "README.md"), encoding="utf-8").read()
        license_text = open(os.path.join(root, "LICENSE")).read()
        check(open(os.path.join(doc, "LICENSE")).read() == license_text,
              "the license is not installed beside the player's page")
        metainfo = open(installed(share, "metainfo", shipped.APPSTREAM_ID + ".metainfo.xml"),
                        encoding="utf-8").read()
        shipped.check_player_page(root, doc, page, metainfo, cache["LUMANO_PICTURES_URL"])
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def test_readme_packages(root):
    # The README's two apt-get lines: what scripts/play needs, then what scripts/test (the web
    # edition's tests among them) and scripts/package need besides.
    lists = subprocess.run(
        ["bash", "-c", '. scripts/deps.sh; echo $BUILD_PACKAGES $PLAY_PACKAGES; '
         'echo $TEST_PACKAGES $PACKAGE_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES'],
        cwd=root, stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()
    play, rest = set(lists[0].split()), set(lists[1].split())
    readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    block = re.search(r"<!-- packages:[^>]*-->\n```sh\n(.*?)```", readme, re.S)
    check(block, "the README has no package list")
    commands = re.findall(r"apt-get install ((?:[^\n]*\\\n)*[^\n]*)", block.group(1))
    check(len(commands) == 2, "the README's package list: %r" % block.group(1))
    first, second = (set(c.replace("\\\n", " ").split()) for c in commands)
    check(first == play, "the README's packages to build and play: missing %s, not needed %s"
          % (sorted(play - first), sorted(first - play)))
    check(second == rest - play, "the README's packages to test: missing %s, not needed %s"
          % (sorted(rest - play - second), sorted(second - (rest - play))))


def main():
    root, build_dir, cmake = sys.argv[1:4]
    passed, failed = shipped.run_rounds(
        (("installed", lambda: test_installed(root, build_dir, cmake)),
         ("readme packages", lambda: test_readme_packages(root))))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
