"""The program's sources include one another in layers: no file's includes lead back to itself
(a header and its source count as one), and nothing the game is built from includes the Sokoban
lab, which only the tools, benches and tests link.

usage: layers_test.py SOURCE_DIR"""

import os
import re
import sys

# The folders the program and its tools are built from.
FOLDERS = ["launcher", "console", "graphics", "games", "check", "web"]
LAB = "games/sokoban/lab/"
# Of those, what may include the lab.
LAB_USERS = ("check/", LAB)
INCLUDE = re.compile(r'^#include "([^"]+)\.h"', re.M)


def includes(root):
    """Each unit (a path without its .h or .cpp) and the units it includes, with the file that
    does."""
    edges = {}
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                unit = os.path.splitext(path)[0]
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for included in INCLUDE.findall(source.read()):
                        if included != unit:
                            edges.setdefault(unit, {})[included] = path
    return edges


def cycle(edges):
    """Some chain of includes that leads back to where it started, or None."""
    state = {}  # 1: on the current chain, 2: done
    chain = []

    def visit(unit):
        state[unit] = 1
        chain.append(unit)
        for included in edges.get(unit, {}):
            if state.get(included) == 1:
                return chain[chain.index(included):] + [included]
            if included not in state:
                found = visit(included)
                if found:
                    return found
        chain.pop()
        state[unit] = 2
        return None

    for unit in sorted(edges):
        if unit not in state:
            found = visit(unit)
            if found:
                return found
    return None


def main():
    root = sys.argv[1]
    edges = includes(root)
    failures = []
    found = cycle(edges)
    if found:
        steps = [f"{edges[a][b]} includes {b}.h" for a, b in zip(found, found[1:])]
        failures.append("includes run back up: " + "; ".join(steps))
    for unit, targets in sorted(edges.items()):
        for included, path in sorted(targets.items()):
            if included.startswith(LAB) and not path.startswith(LAB_USERS):
                failures.append(f"{path} includes {included}.h: the game links no part of the lab")
    if not any(unit.startswith(LAB) for unit in edges):
        failures.append(f"no sources found in {LAB}: has the lab moved? Change LAB in {__file__}")
    for failure in failures:
        print(failure)
    print("include layers:", "ok" if not failures else f"{len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
