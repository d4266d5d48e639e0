"""The real lumano in tmux at 80 x 25: the menu, a redraw, the farewell, a runtime error, Ctrl-C."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from drivers.menu import LIST, MENU, QUESTION, ROOT, Menu, read_games
from drivers.tmux import Session, check, main


def readme_menu():
    """The menu as the README shows it, from the title's row down to the prompt's (its cursor a
    "_"), with the lines' ends cut."""
    with open(os.path.join(ROOT, "README.md")) as f:
        readme = f.read()
    block = re.search(r"^## The menu\n\n```\n(.*?)```", readme, re.S | re.M).group(1)
    lines = [line.rstrip() for line in block.splitlines()]
    lines[-1] = lines[-1].rstrip("_").rstrip()
    return lines


def expect_menu(s):
    s.wait_for(QUESTION)
    s.wait_until(lambda: s.cursor() == MENU.prompt,
                 what="the cursor at column %d of row %d" % MENU.prompt)
    screen, colours = s.screen(), s.colours()
    for row, text, column, colour in MENU.spans():
        line = screen[row - 1]
        check(line[: column - 1].strip() == "", "row %d starts blank" % row)
        check(line[column - 1: column - 1 + len(text)] == text, "row %d is %r" % (row, line))
        for x in range(column, column + len(text)):
            if line[x - 1] != " ":
                check(colours[row - 1][x - 1] == colour,
                      "row %d column %d has colour %s" % (row, x, colours[row - 1][x - 1]))
    check(screen[5].rstrip() == " " * 49 + "\u263a", "the face alone in column 50: %r" % screen[5])
    check(colours[5][49] not in (None, 0), "the face has a colour 1-15: %r %r" % (colours[5][45:51], screen[5]))
    shown = [line.rstrip() for line in screen[4:MENU.prompt_row]]
    check(shown == readme_menu(), "the menu is not the picture under \"The menu\" in README.md, "
          "byte for byte; the real one:\n%s" % "\n".join(shown))


def added_game_follows():
    """A throw-away game added to a copy of the game list: the tests' menu, exit choice and
    prompt follow it, as the launcher does (launcher_test): its line takes the exit's row, the
    rest moves one row down."""
    root = tempfile.mkdtemp()
    shutil.copytree(os.path.join(ROOT, "games"), os.path.join(root, "games"))
    os.mkdir(os.path.join(root, "games", "throwaway"))
    with open(os.path.join(root, "games", "throwaway", "throwaway.h"), "w") as f:
        f.write('inline constexpr std::string_view kFolder = "throwaway";\n'
                'inline constexpr games::Manifest kManifest = {"Proba", kFolder, kFiles};\n')
    with open(os.path.join(ROOT, LIST)) as f:
        table = f.read()
    last = list(re.finditer(r"^lumano_game\(.*?\)\n", table, re.M | re.S))[-1]
    table = table[:last.end()] + "lumano_game(throwaway THROWAWAY throwaway.cpp)\n" + \
        table[last.end():]
    menu = Menu(read_games(table, root))
    shutil.rmtree(root)
    check([g.title for g in menu.games] == [g.title for g in MENU.games] + ["Proba"],
          "the games: %r" % menu.games)
    check(menu.exit == str(int(MENU.exit) + 1) and
          menu.prompt == (MENU.prompt[0], MENU.prompt[1] + 1),
          "exit %r, prompt %r" % (menu.exit, menu.prompt))
    spans = {row: text for row, text, _, _ in menu.spans()}
    check(spans[MENU.exit_row] == " %s. Proba" % MENU.exit
          and spans[MENU.exit_row + 1] == " %s. Izlaz" % menu.exit
          and spans[MENU.question_row + 1] == " " + QUESTION, "the menu's rows: %r" % spans)
    check(menu.folders()[-1] == "throwaway", "the folders: %r" % menu.folders())


def sane_terminal_after(lumano, data_dir, action, expect_status):
    """Runs lumano between two `stty -a` in one shell; returns both and the status."""
    tmp = tempfile.mkdtemp()
    before, after, status = (os.path.join(tmp, n) for n in ("before", "after", "status"))
    script = "trap : INT; stty -a > %s; %s; echo $? > %s; stty -a > %s; sleep 60" % (
        before, shlex.quote(lumano), status, after)
    with Session(lumano, data_dir, command="sh -c %s" % shlex.quote(script)) as s:
        expect_menu(s)
        action(s)
        deadline = time.time() + 10
        while not os.path.exists(after) or os.path.getsize(after) == 0:
            check(time.time() < deadline, "the shell did not come back within 10 s; the screen "
                  "was:\n" + s.text())
            time.sleep(0.05)
        time.sleep(0.1)
        code = int(open(status).read())
        check(code == expect_status, "exit status %d, not %d" % (code, expect_status))
        check(open(before).read() == open(after).read(), "stty -a differs after the program")
        return s.text()


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)
    added_game_follows()
    with Session(lumano, data_dir) as s:
        expect_menu(s)
        s.type("abc")
        s.wait_for(" > abc")
        check(s.colour(*MENU.prompt) == 10, "the typed line is echoed in colour 10")
        s.send_keys("Enter")
        time.sleep(0.3)
        expect_menu(s)
        check("abc" not in s.text(), "the menu was drawn again")
        s.send_keys("Enter")  # Enter alone
        time.sleep(0.3)
        expect_menu(s)
        s.send_line(MENU.exit + "abc")
        s.wait_for("Dovidjenja")
        screen = s.screen()
        check(screen[8].rstrip() == " " * 31 + " Dovidjenja \u263a", "farewell row 9: %r" % screen[8])
        check(re.fullmatch(r" * by: \S.*", screen[10].rstrip()) and len(screen[10].rstrip()) == 68,
              "credit line ends in column 68: %r" % screen[10])
        started = time.time()
        check(s.wait_exit(timeout=10) == 0, "the farewell ends with status 0")
        check(time.time() - started > 1.5, "the farewell stays about 2500 ms")
        check("Dovidjenja" in s.text(), "the farewell stays on the terminal")

    # A game whose data folder is missing ends by the failure rule.
    empty = tempfile.mkdtemp()
    with Session(lumano, empty) as s:
        expect_menu(s)
        s.send_line(MENU.choice("Labirint"))
        check(s.wait_exit() == 3, "a missing data folder is runtime error 3")
        text = s.text()
        report = re.search(r"^Runtime error 3 at (\$[0-9A-F]{8})\n  (\$[0-9A-F]{8})\n  (\$[0-9A-F]{8})\n",
                           text + "\n", re.M)
        check(report, "the runtime error report:\n" + text)
        # scripts/where maps the places back: the help file's opening in Labirint, the routines.
        where = subprocess.run([os.path.join(ROOT, "scripts", "where"), *report.groups()],
                               stdout=subprocess.PIPE, text=True)
        places = [line.split(" ", 1)[1] for line in where.stdout.splitlines()]
        check(where.returncode == 0 and len(places) == 3
              and re.fullmatch(r"games/labyrinth/labyrinth\.cpp:\d+:\d+ Reset", places[0])
              and places[1].startswith("routine LABIRINT (games/labyrinth/labyrinth.cpp:")
              and places[2].startswith("routine LUMANO (launcher/launcher.cpp:"),
              "scripts/where %s:\n%s" % (" ".join(report.groups()), where.stdout))

    # Ctrl-C and SIGTERM leave the terminal as it was, with 128 + the signal's number.
    sane_terminal_after(lumano, data_dir, lambda s: s.send_keys("C-c"), 130)

    # Only this session's program: other tests may be running lumano at the same time.
    def term(s):
        pane = s.tmux("display", "-p", "-t", "game", "#{pane_pid}").strip()
        child = subprocess.run(["pgrep", "-P", pane], stdout=subprocess.PIPE, text=True).stdout
        os.kill(int(child.split()[0]), signal.SIGTERM)
    sane_terminal_after(lumano, data_dir, term, 143)


if __name__ == "__main__":
    main(test)
