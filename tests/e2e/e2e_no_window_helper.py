"""The window games without a window process that works: the real program, copied to a folder of
its own beside no lumano-window, one that cannot be run, one of another version, one that
crashes, one that writes garbage on its socket (and on its standard output), and one that says
nothing, plays a Krizic kruzic match and a Vjesalo round on the console with a display there to
show a window on, opens none, leaves no process behind and puts nothing on the terminal."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from drivers import rounds as gr
from drivers import tmux as lt
from drivers.tmux import check

HELPER = "lumano-window"
MAGIC = 0x4C4D4E57


def script(body):
    return "#!%s\nimport os, struct, sys, time\n%s\n" % (sys.executable, body)


def hello(version):
    return "os.write(3, struct.pack('<Iiii', 1, %d, %d, 0))\n" % (MAGIC, version)


FIXTURES = [
    ("no window process", None, 0o755),
    ("a window process that cannot be run", None, 0o644),
    ("a window process of another version", script(hello(1) + "time.sleep(60)"), 0o755),
    ("a window process that crashes", script(hello(2) + "os.kill(os.getpid(), 11)"), 0o755),
    ("a window process that writes garbage",
     script("print('garbage on the terminal?', flush=True)\n"
            "sys.stderr.write('and more\\n'); sys.stderr.flush()\n"
            "os.write(3, b'garbage'); time.sleep(60)"), 0o755),
    ("a window process that says a wrong thing",
     script(hello(2) + "os.write(3, struct.pack('<Iiii', 99, 0, 0, 0)); time.sleep(60)"), 0o755),
    ("a window process that says nothing", script("time.sleep(60)"), 0o755),
]


def check_links_no_window_libraries(lumano):
    """The program itself needs neither SDL2 nor Xlib, nor a shared C++ runtime (but under the
    sanitizers, whose runtimes want the shared one)."""
    libraries = subprocess.run(["ldd", lumano], stdout=subprocess.PIPE, text=True,
                               check=True).stdout
    names = ["libSDL2", "libX11", "libxcb"]
    if "libasan" not in libraries:
        names += ["libstdc++", "libgcc_s"]
    for name in names:
        check(name not in libraries, "lumano is linked with %s:\n%s" % (name, libraries))


def children(pid):
    out = subprocess.run(["ps", "-o", "pid=,stat=,comm=", "--ppid", str(pid)],
                         stdout=subprocess.PIPE, text=True).stdout
    return [line.split() for line in out.splitlines() if line.strip()]


def check_no_trace(s, what):
    """No window process left running or unreaped once the window is given up."""
    pid = s.pid()
    deadline = time.time() + 5
    while children(pid) and time.time() < deadline:
        time.sleep(0.1)
    check(not children(pid), "%s: processes left beside the game: %s" % (what, children(pid)))


def plays_on_console(lumano, data_dir, display, what):
    with lt.Session(lumano, data_dir, display=display.name) as s:
        s.wait_for("Koju igru zelite?")
        gr.start_match(s)

        def during_match():
            check(display.window_geometry() is None, "a window opened for the match")
            time.sleep(2.5)  # past the time a window process has to say hello
            check_no_trace(s, what)

        gr.finish_match(s, after_first=during_match)
        gr.start_round(s)
        check(display.window_geometry() is None, "a window opened for the round")
        gr.lose_round(s)
        gr.leave_hangman(s)
        check_no_trace(s, what)
        for stray in ("garbage", "and more", "Segmentation", "rror"):
            check(stray not in s.text(), "%r reached the terminal:\n%s" % (stray, s.text()))
        check(gr.quit_launcher(s) == 0, "the farewell ends with status 0")


def test(lumano, data_dir):
    check_links_no_window_libraries(lumano)
    folder = tempfile.mkdtemp(prefix="lumano-no-helper-")
    try:
        program = os.path.join(folder, "lumano")
        shutil.copy2(lumano, program)
        beside = os.path.join(folder, HELPER)
        with lt.Display() as display:
            for what, contents, mode in FIXTURES:
                if os.path.exists(beside):
                    os.unlink(beside)
                if contents is not None or mode != 0o755:
                    with open(beside, "w") as f:
                        f.write(contents or script("time.sleep(60)"))
                    os.chmod(beside, mode)
                try:
                    plays_on_console(program, data_dir, display, what)
                except lt.Failure as failure:
                    raise lt.Failure("with %s: %s" % (what, failure))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    lt.main(test)
