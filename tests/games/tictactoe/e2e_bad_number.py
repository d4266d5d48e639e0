"""Krizic kruzic in tmux: a cell typed with one sign counts, one typed with two signs ("+-5") ends
the program with the runtime error report and status 106."""

import re

import game_rounds
import lumano_tmux
from lumano_tmux import check


def location(name):
    """The report's value for a routine: FNV-1a of its name."""
    value = 2166136261
    for byte in name.encode():
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return "$%08X" % value


def test(lumano, data_dir):
    with lumano_tmux.Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        game_rounds.start_match(s)
        s.send_line("+5")
        s.wait_for("Drugi igrac:")
        check("Prvi igrac: +5" in s.text(), "player 1's cell: %r" % s.text())
        s.send_line("+-5")
        check(s.wait_exit() == 106, "two signs are runtime error 106")
        text = s.text() + "\n"
        report = re.search(r"^Runtime error 106 at \$[0-9A-F]{8}\n((?:  \$[0-9A-F]{8}\n)*)\n", text,
                           re.M)
        check(report, "the runtime error report:\n" + text)
        routines = report.group(1).split()
        check(routines == [location("POZICIJA_ZNAKA_U_POLJU"), location("LUMANO")],
              "the match, then the launcher: %r" % routines)


if __name__ == "__main__":
    lumano_tmux.main(test)
