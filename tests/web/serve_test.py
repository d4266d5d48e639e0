"""The server of scripts/web --serve (web/serve.py) on requests a browser never sends, by raw
sockets, one case a run: every malformed or refused request answered with its status and the
server still serving; the year-long cache only for a file of the site asked for by this build's
version; nothing outside the site through a link, no folder listed; silent connections closed,
and a fixed number of threads however many wait.

usage: serve_test.py SITE_DIR SOURCE_DIR CASE"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

IDLE_LIMIT_S = 60  # a generous bound on the server's closing of a silent connection


def check(condition, message):
    if not condition:
        raise AssertionError(message)


class Serve:
    """web/serve.py on a copy of the site (with `extra(folder)` done to it), on a free port."""

    def __init__(self, site, source, extra=None):
        self.folder = tempfile.mkdtemp(prefix="lumano-serve-")
        self.site = os.path.join(self.folder, "site")
        shutil.copytree(site, self.site)
        if extra:
            extra(self.folder, self.site)
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(source, "web", "serve.py"), self.site, "0"],
            stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline().rsplit(":", 1)[1].strip("/\n"))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)

    def connect(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=30)

    def ask(self, request):
        """Sends `request` as it is and reads the answer to its end: (status, headers, body)."""
        with self.connect() as s:
            s.sendall(request)
            answer = b""
            while True:
                got = s.recv(65536)
                if not got:
                    break
                answer += got
        head, _, body = answer.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        check(re.match(r"HTTP/1\.[01] \d{3} ", lines[0]),
              f"no status line for {request[:40]!r}: {answer[:200]!r}")
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        return int(lines[0].split()[1]), headers, body

    def get(self, path, *headers):
        extra = "".join(f"{h}\r\n" for h in headers)
        return self.ask(f"GET {path} HTTP/1.1\r\nHost: localhost\r\n{extra}"
                        "Connection: close\r\n\r\n".encode())

    def threads(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            return int(re.search(r"^Threads:\s+(\d+)", f.read(), re.M).group(1))


def served(server):
    status, headers, body = server.get("/")
    check(status == 200 and b"<!doctype html>" in body[:100], f"GET / then: {status}")
    check(headers.get("x-content-type-options") == "nosniff", f"GET / without nosniff: {headers}")


def case_answers(site, source):
    """Each request a browser would not send gets its answer, a status line and nosniff; the
    server then serves the page as before."""
    long_url = "/" + "a" * 70000
    cases = [
        (b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello", 405),
        (b"PUT /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi", 405),
        (b"OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", 405),
        (b"DELETE /index.html HTTP/1.1\r\nHost: x\r\n\r\n", 405),
        (b"BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n", 501),
        (f"GET {long_url} HTTP/1.1\r\nHost: x\r\n\r\n".encode(), 414),
        (b"\x16\x03\x01garbage\r\n\r\n", 400),
        (b"GET / HTTP/9.9\r\n\r\n", 505),
        (b"GET\r\n\r\n", 400),
        (b"GET / HTTP/1.1\r\nX-Big: " + b"b" * 70000 + b"\r\n\r\n", 431),
        (b"GET / HTTP/1.1\r\n" + b"".join(b"X-%d: 1\r\n" % i for i in range(200)) + b"\r\n", 431),
        (b"GET /nothing-here.js HTTP/1.1\r\nHost: x\r\n\r\n", 404),
        (b"GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404),
    ]
    with Serve(site, source) as server:
        for request, want in cases:
            status, headers, _ = server.ask(request)
            check(status == want, f"{request[:40]!r}: {status}, not {want}")
            check(headers.get("x-content-type-options") == "nosniff",
                  f"{request[:40]!r}: no nosniff in {headers}")
            if status == 405:
                check(headers.get("allow") == "GET, HEAD", f"405 without Allow: {headers}")
            served(server)
        status, headers, body = server.ask(b"HEAD /index.html HTTP/1.1\r\nHost: x\r\n\r\n")
        check(status == 200 and not body and int(headers["content-length"]) > 0,
              f"HEAD: {status} {headers} {body[:40]!r}")
        check(server.process.poll() is None, "the server ended")


def case_caching(site, source):
    """A year's lifetime only for a file of the site asked for by this build's version and no
    other query; every other answer asked again (no-cache) or never kept (an error)."""
    with open(os.path.join(site, "index.html")) as f:
        version = re.search(r'src="page\.js\?v=([0-9a-f]+)"', f.read()).group(1)
    year = "public, max-age=31536000, immutable"
    cases = [
        (f"/lumano.wasm?v={version}", 200, year),
        (f"/xterm.mjs?v={version}", 200, year),
        ("/lumano.wasm?v=0123456789ab", 200, "no-cache"),  # another build's
        (f"/lumano.wasm?v={version}&x=1", 200, "no-cache"),
        (f"/lumano.wasm?v={version}&v={version}", 200, "no-cache"),
        ("/?nav=home", 200, "no-cache"),
        ("/?dev=1", 200, "no-cache"),
        (f"/?v={version}", 200, year),
        ("/index.html", 200, "no-cache"),
        ("/sw.js", 200, "no-cache"),
        (f"/missing.js?v={version}", 404, "no-store"),
    ]
    with Serve(site, source) as server:
        for path, want_status, want_cache in cases:
            status, headers, _ = server.get(path, "Accept-Encoding: br")
            check(status == want_status, f"{path}: {status}, not {want_status}")
            check(headers.get("cache-control") == want_cache,
                  f"{path}: Cache-Control {headers.get('cache-control')!r}, not {want_cache!r}")


def case_confined(site, source):
    """A link in the site that leads out of it is not followed, nor a folder's link; a folder
    without a page is not listed; a link inside the site is served."""
    def extra(folder, site_copy):
        secret = os.path.join(folder, "secret.txt")
        with open(secret, "w") as f:
            f.write("not for the web\n")
        os.symlink(secret, os.path.join(site_copy, "leak.txt"))
        os.symlink(folder, os.path.join(site_copy, "up"))
        os.symlink("index.html", os.path.join(site_copy, "start.html"))
        os.mkdir(os.path.join(site_copy, "pictures"))
        with open(os.path.join(site_copy, "pictures", "a.png"), "wb") as f:
            f.write(b"\x89PNG")

    with Serve(site, source, extra) as server:
        for path in ("/leak.txt", "/up/secret.txt", "/up/", "/pictures/", "/leak.txt.br"):
            status, _, body = server.get(path, "Accept-Encoding: gzip, br")
            check(status == 404, f"{path}: {status}, not 404")
            check(b"not for the web" not in body and b"a.png" not in body,
                  f"{path}: the answer shows what it must not: {body[:200]!r}")
        status, headers, _ = server.get("/pictures")
        check(status == 301 and headers.get("location") == "/pictures/",
              f"/pictures: {status} {headers}")
        status, _, body = server.get("/start.html")
        check(status == 200 and b"<!doctype html>" in body[:100], f"/start.html: {status}")
        check(server.get("/pictures/a.png")[0] == 200, "a file in a folder is not served")


def case_idle(site, source):
    """Many connections that say nothing hold no thread each: the threads stay few, a request
    is still answered at once, and the server closes the silent ones in time."""
    count = 300
    with Serve(site, source) as server:
        served(server)
        before = server.threads()
        idle = [server.connect() for _ in range(count)]
        try:
            time.sleep(0.5)
            during = server.threads()
            check(during <= before, f"{during} threads with {count} silent connections, "
                  f"{before} before")
            served(server)
            # Half a request, then silence: it is closed too.
            idle[-1].sendall(b"GET / HTTP/1.1\r\n")
            deadline = time.monotonic() + IDLE_LIMIT_S
            for s in idle:
                s.settimeout(max(0.1, deadline - time.monotonic()))
                try:
                    got = s.recv(65536)
                except socket.timeout:
                    raise AssertionError(f"a silent connection still open after "
                                         f"{IDLE_LIMIT_S} s") from None
                except ConnectionResetError:
                    got = b""
                if s is idle[-1]:
                    check(got.startswith(b"HTTP/1.0 408 "), f"half a request got {got[:80]!r}")
                else:
                    check(not got, f"a silent connection got {got[:80]!r}")
            served(server)
            check(server.threads() <= before, "the threads grew")
        finally:
            for s in idle:
                s.close()


def main():
    site, source, case = sys.argv[1:4]
    check(os.path.isfile(os.path.join(site, "sw.js")), f"no web edition in {site}")
    globals()["case_" + case](site, source)
    print(f"web serve {case}: ok")


if __name__ == "__main__":
    main()
