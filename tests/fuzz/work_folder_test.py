"""The fuzz targets clean up and take relative paths: each runs a few hundred inputs from a corpus
named by a relative path (which it must read), with a temporary folder of its own that holds
nothing once the target has ended, by itself or killed in the middle of its run.

usage: work_folder_test.py CORPUS_DIR TARGET..."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from drivers.xdesktop import PATIENCE

failures = []
RUNS = 300  # inputs per target: the work is bounded by these, not by a time


def expect(condition, what):
    if not condition:
        failures.append(what)


def wait_until(predicate, what):
    """Waits for `predicate` with the tests' patience; False, with a failure naming `what`."""
    limit = max(60, PATIENCE)
    deadline = time.time() + limit
    while not predicate():
        if time.time() > deadline:
            failures.append("%s did not happen within %d s" % (what, limit))
            return False
        time.sleep(0.05)
    return True


def left(tmp):
    return os.listdir(tmp)


def one_target(target, corpus_dir, work):
    name = os.path.basename(target)
    here = os.path.join(work, name)
    tmp = os.path.join(here, "tmp")
    os.makedirs(tmp)
    shutil.copytree(os.path.join(corpus_dir, name), os.path.join(here, "corpus"))
    seeds = len(os.listdir(os.path.join(here, "corpus")))
    env = dict(os.environ, TMPDIR=tmp)
    done = subprocess.run([target, "-runs=%d" % RUNS, "corpus"], cwd=here, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace", timeout=600)
    found = re.search(r"(\d+) files found in corpus", done.stdout)
    expect(done.returncode == 0, "%s: status %d\n%s" % (name, done.returncode, done.stdout[-3000:]))
    expect(found is not None and int(found.group(1)) == seeds,
           "%s: the relative corpus path was not read (%d seeds):\n%s"
           % (name, seeds, done.stdout[-2000:]))
    wait_until(lambda: not left(tmp), "%s: its temporary folder emptied (%r)" % (name, left(tmp)))

    # Killed while it fuzzes: the copy goes all the same.
    log = open(os.path.join(here, "log"), "w+")
    proc = subprocess.Popen([target, "-max_total_time=600", "corpus"], cwd=here, env=env,
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        def started():
            log.seek(0)
            return "INITED" in log.read() or proc.poll() is not None
        if wait_until(started, "%s: its start" % name):
            proc.send_signal(signal.SIGKILL)
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        log.close()
    wait_until(lambda: not left(tmp), "%s killed: its temporary folder emptied (%r)"
               % (name, left(tmp)))


def main():
    corpus_dir, targets = sys.argv[1], sys.argv[2:]
    work = tempfile.mkdtemp(prefix="lumano-fuzz-folders-")
    try:
        for target in targets:
            one_target(target, corpus_dir, work)
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAILED:", failure)
    print("%d failed" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
