"""The window games without a loadable window module: the real program, copied to a folder of its
own beside no module, a file that is none, one cut short, or one whose SDL2 is not installed, plays a Krizic kruzic match
and a Vjesalo round on the console, with a display there to show a window on, and opens none."""

import os
import re
import shutil
import subprocess
import tempfile

import game_rounds as gr
import lumano_tmux as lt
from lumano_tmux import check

MODULE = "lumano-window.so"
SDL = b"libSDL2-2.0.so.0"


def check_links_no_window_libraries(lumano):
    """The program itself needs neither SDL2 nor Xlib: only its window module does."""
    libraries = subprocess.run(["ldd", lumano], stdout=subprocess.PIPE, text=True,
                               check=True).stdout
    for name in ("libSDL2", "libX11", "libxcb"):
        check(name not in libraries, "lumano is linked with %s:\n%s" % (name, libraries))


def loaded_size(module):
    """Where the module's last loaded segment ends in its file."""
    headers = subprocess.run(["readelf", "-lW", module], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    ends = [int(offset, 16) + int(size, 16) for offset, size in
            re.findall(r"^\s*LOAD\s+(0x[0-9a-f]+)\s+\S+\s+\S+\s+(0x[0-9a-f]+)", headers, re.M)]
    check(ends, "no loaded segment in %s:\n%s" % (module, headers))
    return max(ends)


def without_sdl(module_bytes):
    """The module as on a machine without SDL2: the library it needs has a name nobody has."""
    check(module_bytes.count(SDL) == 1, "the module does not name %s once" % SDL.decode())
    return module_bytes.replace(SDL, SDL[:-1] + b"9")


def plays_on_console(lumano, data_dir, display):
    with lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_match(s)
        gr.finish_match(s, after_first=lambda: check(display.window_geometry() is None,
                                                     "a window opened for the match"))
        gr.start_round(s)
        check(display.window_geometry() is None, "a window opened for the round")
        gr.lose_round(s)
        gr.leave_hangman(s)
        check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")


def test(lumano, data_dir):
    check_links_no_window_libraries(lumano)
    module = os.path.join(os.path.dirname(os.path.realpath(lumano)), MODULE)
    with open(module, "rb") as f:
        module_bytes = f.read()
    fixtures = [
        ("no module", None),
        ("a module that is no library", b"#!/bin/sh\n" * 100),
        # Cut within its loaded part: the loader would map pages past the end of the file.
        ("a module cut short", module_bytes[:loaded_size(module) // 2]),
        ("a module without SDL2", without_sdl(module_bytes)),
    ]
    folder = tempfile.mkdtemp(prefix="lumano-no-module-")
    try:
        program = os.path.join(folder, "lumano")
        shutil.copy2(lumano, program)
        with lt.Display() as display:
            for what, contents in fixtures:
                beside = os.path.join(folder, MODULE)
                if os.path.exists(beside):
                    os.unlink(beside)
                if contents is not None:
                    with open(beside, "wb") as f:
                        f.write(contents)
                try:
                    plays_on_console(program, data_dir, display)
                except lt.Failure as failure:
                    raise lt.Failure("with %s: %s" % (what, failure))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    lt.main(test)
