"""A virtual X desktop for end-to-end tests: Xvfb of a given size and dots per inch, with the
openbox window manager on it or none; the display numbers a test claims for itself; and the
failure every end-to-end test raises, which the desktop raises too."""

import fcntl
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

# How long a wait for something to happen may last before the test gives up (Xvfb and openbox
# coming up, a text on the screen, a window shown). Generous, since a loaded machine or the
# sanitizer build may be many times slower than a quiet one; a wait ends as soon as what it waits
# for is there, so it costs a passing test nothing, and nothing is timed against it.
PATIENCE = float(os.environ.get("LUMANO_TEST_PATIENCE", "120"))


def until(timeout=0):
    """The monotonic deadline of a wait that starts now: never sooner than PATIENCE."""
    return time.monotonic() + max(timeout, PATIENCE)

# Display numbers for desktops whose X server a test kills or starts again. Between the two, a
# number that Xvfb's -displayfd may hand out would go to a test running beside it, whose desktop
# the program (or the restarted server) would then meet. -displayfd hands out the lowest free
# numbers, so these lie far above them, and each is claimed by a lock held for the desktop's life
# (by its X server too, so a server left behind keeps its number). The lock files are in /tmp,
# beside X's own, so that every build's tests on the machine see the same claims. A test that
# needs a display number or a port 6000 + N of its own for anything else claims it here too (a
# display that accepts and never answers, say). The graphics tests' display that nothing serves
# lies at 4000 and above, clear of these.
OWN_NUMBERS = range(1000, 2000)
LOCK_PATTERN = "/tmp/lumano-x-display-%d.lock"


def claim_number(usable):
    """The first number of OWN_NUMBERS that nobody has claimed and that usable(number, lock)
    accepts (something nobody claimed, an X server started by hand, may sit on one), with the
    open lock file that holds the claim until it is closed; None when there is none."""
    for number in OWN_NUMBERS:
        try:
            # Read-only, so that a lock file another user made serves as well.
            claim = os.fdopen(os.open(LOCK_PATTERN % number, os.O_RDONLY | os.O_CREAT, 0o666))
        except OSError:
            continue
        try:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            claim.close()
            continue
        if usable(number, claim):
            return number, claim
        claim.close()
    return None


class Failure(AssertionError):
    """What an end-to-end test saw is not what it expects."""


def check(condition, message):
    if not condition:
        raise Failure(message)


class XDesktop:
    """Xvfb of width x height at dpi dots per inch on a display number of its own choosing, then
    openbox (unless wm is False), ready once openbox has said so on the root window and has set
    the work area. Their output is kept in a file and given with every failure. A desktop whose
    server is to be killed or restarted is made with own_number: its number is one of
    OWN_NUMBERS, claimed for as long as the desktop lives."""

    def __init__(self, width=1280, height=1024, dpi=96, wm=True, backing_store=True,
                 patience=PATIENCE, own_number=False, server_args=()):
        self.width, self.height, self.dpi = width, height, dpi
        self.server_args = list(server_args)  # more of Xvfb's options
        self.with_wm = wm
        self.backing_store = backing_store
        self.patience = patience
        self.own_number = own_number
        self.claim = None  # the lock file holding the claimed number
        self.name = None
        self.xvfb = None
        self.wm = None
        self.log_path = None
        self._log = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def env(self, base=None):
        env = dict(os.environ if base is None else base, DISPLAY=self.name)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def output(self):
        """What Xvfb and openbox have written so far."""
        if not self.log_path:
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def fail(self, message):
        raise Failure("%s (display %s)\n--- Xvfb and openbox said:\n%s"
                      % (message, self.name, self.output().rstrip()))

    def start(self):
        for tool in ("Xvfb", "xprop") + (("openbox",) if self.with_wm else ()):
            if not shutil.which(tool):
                raise Failure("%s is not installed (packages xvfb openbox x11-utils)" % tool)
        handle, self.log_path = tempfile.mkstemp(prefix="lumano-xdesktop-", suffix=".log")
        self._log = os.fdopen(handle, "wb")
        deadline = time.monotonic() + self.patience
        if self.own_number:
            self._claim_number(deadline)
        elif not self._start_xvfb(deadline):
            self.fail("Xvfb ended (status %s) before giving a display number" % self.xvfb.poll())
        self._start_wm(deadline)

    def _claim_number(self, deadline):
        """A number of OWN_NUMBERS that Xvfb then takes."""
        def usable(number, claim):
            self.claim, self.name = claim, ":%d" % number
            if self._start_xvfb(deadline):
                return True
            self.xvfb.wait()
            self.claim, self.name = None, None
            return False
        if not claim_number(usable):
            self.fail("no display number of %d-%d could be claimed"
                      % (OWN_NUMBERS[0], OWN_NUMBERS[-1]))

    def _start_xvfb(self, deadline):
        """Xvfb on the desktop's number, or (with none yet) on a free one it picks itself and
        tells on a pipe, so tests running side by side never race for one. False when it ended
        without taking the number."""
        read_end, write_end = os.pipe()
        args = ["Xvfb"] + ([self.name] if self.name else []) + [
            "-displayfd", str(write_end), "-screen", "0",
            "%dx%dx24" % (self.width, self.height), "-dpi", str(self.dpi), "-nolisten", "tcp",
            # Without it the server starts over whenever its last client leaves, and a client
            # that connects meanwhile is turned away: openbox coming up while an xprop asks
            # whether it has, or the program opening its window after an xdotool has asked.
            "-noreset"]
        if not self.backing_store:
            args.append("-bs")  # uncovered windows must repaint themselves
        args += self.server_args
        kept = (write_end,) + ((self.claim.fileno(),) if self.claim else ())
        self.xvfb = subprocess.Popen(args, pass_fds=kept, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready = select.select([read_end], [], [], max(left, 0))[0]
                if not ready:
                    self.fail("Xvfb gave no display number within %ss" % self.patience)
                chunk = os.read(read_end, 16)
                if not chunk:
                    return False
                number += chunk
        finally:
            os.close(read_end)
        self.name = ":%d" % int(number)
        return True

    def _start_wm(self, deadline):
        if not self.with_wm:
            return
        self.wm = subprocess.Popen(["openbox"], env=self.env(), stdin=subprocess.DEVNULL,
                                   stdout=self._log, stderr=subprocess.STDOUT)
        self.wait_for_wm(deadline)

    def wm_name(self):
        """The name the running window manager gives itself on the root window, or None."""
        root = self.xprop("-root", "_NET_SUPPORTING_WM_CHECK")
        if "window id #" not in root:
            return None
        check_window = root.split("window id #", 1)[1].split()[0]
        named = self.xprop("-id", check_window, "_NET_WM_NAME")
        if "=" not in named:
            return None
        return named.split("=", 1)[1].strip().strip('"')

    def wait_for_wm(self, deadline):
        # Its supporting window is up before it manages windows; the work area comes after.
        while not self.wm_name() or "=" not in self.xprop("-root", "_NET_WORKAREA"):
            if self.wm.poll() is not None:
                self.fail("openbox ended with status %s" % self.wm.returncode)
            if self.xvfb.poll() is not None:
                self.fail("Xvfb ended with status %s" % self.xvfb.returncode)
            if time.monotonic() > deadline:
                self.fail("openbox did not manage the display within %ss" % self.patience)
            time.sleep(0.05)

    def xprop(self, *args):
        try:
            done = subprocess.run(["xprop", "-display", self.name] + list(args),
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=self.patience)
        except subprocess.TimeoutExpired:
            return ""
        return done.stdout if done.returncode == 0 else ""

    def kill_server(self):
        """The X server goes away at once, as when a desktop session ends. Only on a desktop
        with a number of its own: the program under test still names the display."""
        if not self.own_number:
            raise Failure("only a desktop made with own_number may lose its X server")
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.send_signal(signal.SIGKILL)
            self.xvfb.wait()

    def restart_server(self):
        """A new X server and window manager on the same display, as after a desktop restart."""
        self.kill_server()
        if self.wm and self.wm.poll() is None:
            self.wm.kill()
        if self.wm:
            self.wm.wait()
        deadline = time.monotonic() + self.patience
        if not self._start_xvfb(deadline):
            self.fail("Xvfb ended (status %s) when started again on %s"
                      % (self.xvfb.poll(), self.name))
        self._start_wm(deadline)

    def stop(self):
        for proc in (self.wm, self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                proc.send_signal(signal.SIGCONT)  # a stopped one ends only once continued
        for proc in (self.wm, self.xvfb):
            if not proc:
                continue
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self.claim:
            self.claim.close()
            self.claim = None
        if self._log:
            self._log.close()
            self._log = None
        if self.log_path:
            os.unlink(self.log_path)
            self.log_path = None
