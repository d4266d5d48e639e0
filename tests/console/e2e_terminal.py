"""The terminal stays ours: escape bytes in data or typing show as glyphs, Ctrl-Z and a resize
repaint the window, and a standard input, standard output or terminal type we cannot use gets one
clear line."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

from drivers.rounds import choose_exit
from drivers.menu import MENU
from drivers.tmux import Session, check, main

ESC = "\x1b"


def test(lumano, data_dir):
    lumano = os.path.abspath(lumano)

    # A rules file full of escape sequences: each byte shows as its glyph, nothing is obeyed.
    data = os.path.join(tempfile.mkdtemp(), "data")
    shutil.copytree(data_dir, data)
    with open(os.path.join(data, "Krizickruzic", "pravila.txt"), "wb") as f:
        f.write(b"\x1b[2J\x1b[Hgotcha \x1b[31mred?\x1b[0m \x07\x08\x09!\r\nnext line\r\n")
    with Session(lumano, data) as s:
        s.wait_for("Koju igru zelite?")
        s.send_line("2")
        s.wait_for("next line")
        screen = s.screen()
        check(screen[0].rstrip() == "\u2190[2J\u2190[Hgotcha \u2190[31mred?\u2190[0m \u2022\u25d8\u25cb!",
              "row 1 shows the bytes as glyphs: %r" % screen[0])
        check(screen[1].rstrip() == "next line", "row 2 is the next line: %r" % screen[1])
        check(s.colour(25, 1) == 15, "the text after ESC [31m is still white")

    # A typed Esc and then "[2J" is a line holding an escape sequence: it is echoed as glyphs.
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        s.send_keys("Escape")
        time.sleep(0.2)
        s.type("[2J")
        s.wait_for("> \u2190[2J")
        check("Dobrodosli u LuMaNo" in s.text(), "the screen was not cleared")

    # Typed glyphs of control bytes do nothing: the note is not Enter, the inverse bullet is not
    # Backspace, the arrow is not Esc.
    with Session(lumano, data_dir) as s:
        s.wait_for("Koju igru zelite?")
        s.type("a\u266a\u25d8\u2190b")
        s.wait_for("> ab")
        time.sleep(0.3)
        check(s.text().count("Koju igru zelite?") == 1 and "> ab" in s.text(),
              "the line is still being typed:\n" + s.text())

    # Ctrl-Z suspends, fg resumes with the whole window painted again; a resize repaints too.
    shell = "bash --norc --noprofile -i"
    with Session(lumano, data_dir, command=shell) as s:
        s.wait_until(lambda: s.text().strip(), what="the shell's prompt")
        s.type("%s" % shlex.quote(lumano))
        s.send_keys("Enter")
        s.wait_for("Koju igru zelite?")
        s.type("ab")
        s.wait_for("> ab")
        s.send_keys("C-z")
        s.wait_for("Stopped")
        check("Koju igru zelite?" not in s.text(), "suspended, the shell has the terminal")
        s.send_line("clear; fg")
        s.wait_for("Koju igru zelite?")
        s.wait_for("> ab")
        check(s.row(5).strip() == "Dobrodosli u LuMaNo", "the window is painted again")
        s.tmux("resize-window", "-t", "game", "-x", "100", "-y", "30")
        time.sleep(0.5)
        s.tmux("resize-window", "-t", "game", "-x", "80", "-y", "25")
        time.sleep(0.5)
        s.wait_for("Koju igru zelite?")
        check(s.row(MENU.exit_row).strip() == "%s. Izlaz" % MENU.exit,
              "the menu is painted again after a resize")
        s.send_keys("BSpace", "BSpace")
        choose_exit(s)

    # What cannot be used gets one line on standard error and status 1, at once.
    out = subprocess.run([lumano], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=10, cwd=data_dir)
    check(out.returncode == 1 and
          out.stderr.strip() == "lumano: standard input is not a terminal",
          "standard input from /dev/null gives %d %r" % (out.returncode, out.stderr))
    out_file = os.path.join(tempfile.mkdtemp(), "screen.txt")
    for setting, message in (("TERM=no-such-terminal", "unknown terminal type 'no-such-terminal'"),
                             ("TERM=dumb", "terminal type 'dumb' cannot place the cursor"),
                             ("> %s" % shlex.quote(out_file), "standard output is not a terminal")):
        status = os.path.join(tempfile.mkdtemp(), "status")
        env, redirect = (setting, "") if setting.startswith("TERM=") else ("", setting)
        command = "sh -c %s" % shlex.quote(
            "%s %s %s 2> %s.err; echo $? > %s; exec sleep 600" % (
                env, shlex.quote(lumano), redirect, status, status))
        with Session(lumano, data_dir, command=command) as s:
            deadline = time.time() + 10
            while not (os.path.exists(status) and os.path.getsize(status) > 0):
                check(time.time() < deadline, "%s did not end within 10 s; the screen was:\n%s"
                      % (setting, s.text()))
                time.sleep(0.05)
            code = int(open(status).read())
            err = open(status + ".err").read().strip()
            check(code == 1 and err == "lumano: " + message, "%s: %d %r" % (setting, code, err))
    check(os.path.getsize(out_file) == 0, "nothing is written into the file")

if __name__ == "__main__":
    main(test)
