"""The quick run (`ctest -L fast`) holds every unit test: each GoogleTest executable's tests are
added through lumano_unit_tests, which labels them, and never by gtest_discover_tests itself.

usage: quick_run_test.py SOURCE_DIR"""

import os
import re
import sys


def main():
    root = sys.argv[1]
    tests = os.path.join(root, "tests")
    own = os.path.join(tests, "CMakeLists.txt")  # where lumano_unit_tests calls it
    unlabelled = []
    for base, _, files in os.walk(tests):
        for name in files:
            path = os.path.join(base, name)
            if name != "CMakeLists.txt" or path == own:
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if re.match(r"\s*gtest_discover_tests\s*\(", line):
                        unlabelled.append("%s:%d" % (os.path.relpath(path, root), number))
    if unlabelled:
        print("FAILED: unit tests outside the quick run (use lumano_unit_tests): "
              + ", ".join(unlabelled))
        print("1 failed")
        sys.exit(1)
    print("0 failed")


if __name__ == "__main__":
    main()
