"""The README's example of scripts/where is the program's: pasted into bash as it stands, the hash
it gives maps to the call it names in the current sources (a failed open of a Labirint level).

usage: readme_where_test.py SOURCE_DIR"""

import os
import re
import subprocess
import sys


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    said = re.search(r"`(scripts/where [^`]*?([0-9A-F]{8})[^`]*)` prints\s+`([^`]+)`", readme)
    if said is None:
        print("FAILED: the README has no example of scripts/where\n1 failed")
        sys.exit(1)
    command, digits, place = said.groups()
    run = subprocess.run(["bash", "-c", command], cwd=root, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=60)
    out = run.stdout.strip()
    if out != "$%s %s" % (digits, place):
        print("FAILED: the README says %s prints %r; pasted into bash it prints %r (the sources"
              " moved: give the README the place of a current call; or bash took part of it:"
              " quote it)" % (command, place, out))
        print("1 failed")
        sys.exit(1)
    print("0 failed")


if __name__ == "__main__":
    main()
