"""The README's example of scripts/where is the program's: the hash it gives maps to the call it
names in the current sources (a failed open of a Labirint level).

usage: readme_where_test.py SOURCE_DIR"""

import os
import re
import subprocess
import sys


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    said = re.search(r"`scripts/where (\$[0-9A-F]{8})` prints `([^`]+)`", readme)
    if said is None:
        print("FAILED: the README has no example of scripts/where\n1 failed")
        sys.exit(1)
    out = subprocess.run([os.path.join(root, "scripts", "where"), said.group(1)],
                         stdout=subprocess.PIPE, text=True, timeout=60).stdout.strip()
    if out != "%s %s" % (said.group(1), said.group(2)):
        print("FAILED: the README says scripts/where %s prints %r; it prints %r (the sources moved:"
              " give the README the place of a current call)" % (said.group(1), said.group(2), out))
        print("1 failed")
        sys.exit(1)
    print("0 failed")


if __name__ == "__main__":
    main()
