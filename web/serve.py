"""Serves the web edition's folder on localhost, as scripts/web --serve does: Python's own file
server, with the brotli or gzip copy of a file to a browser that accepts it, the program's type
for .wasm, and long cache lifetimes for the files the page asks for by this build's version.
Every request gets an answer, malformed or not; nothing outside the folder is served, and no
folder is listed; a connection that stays silent is closed, and a fixed number of threads serve.

usage: serve.py SITE_DIR PORT"""

import functools
import http.server
import os
import queue
import re
import selectors
import socket
import sys
import threading
import time
import urllib.parse

# Seconds a connection may stay silent before it is closed, how many threads answer, and how
# many connections may wait for their first byte.
IDLE_S = 10
WORKERS = 8
MAX_WAITING = 256
# Seconds a request may pause between two of its bytes once it has begun.
READ_S = 5
# What is read of a refused request before its connection is closed: closing a socket with bytes
# still unread resets the connection, and the client may lose the answer.
DRAIN_BYTES = 1 << 20
DRAIN_S = 1.0
# Methods of HTTP that the folder does not take (405); any other is unknown (501).
OTHER_METHODS = ("POST", "PUT", "DELETE", "PATCH", "OPTIONS", "CONNECT", "TRACE")
VERSION = re.compile(rb'src="page\.js\?v=([0-9a-f]+)"')


def build_version(site):
    """The version the build stamped into the page's addresses (from its script's); None for a
    folder without one."""
    try:
        with open(os.path.join(site, "index.html"), "rb") as f:
            found = VERSION.search(f.read())
    except OSError:
        return None
    return found.group(1).decode() if found else None


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".mjs": "text/javascript",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream"}
    timeout = READ_S
    refused = False
    # A request line that is not HTTP/1.x is answered in HTTP/1.0 all the same, with a status line.
    default_request_version = "HTTP/1.0"

    def send_error(self, code, message=None, explain=None):
        self.refused = True
        self.cache = "no-store"
        super().send_error(code, message, explain)

    def end_headers(self):
        # Every answer, an error's too: no browser guesses a type the server did not name.
        self.send_header("X-Content-Type-Options", "nosniff")
        if getattr(self, "cache", None):
            self.send_header("Cache-Control", self.cache)
        super().end_headers()

    def inside(self, path):
        """The real file or folder `path` names, when it lies inside the site (a link may point
        anywhere); None otherwise."""
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        return real if real == root or real.startswith(root + os.sep) else None

    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        path = self.inside(self.translate_path(url.path))
        if path and os.path.isdir(path):
            if not url.path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", url._replace(path=url.path + "/").geturl())
                self.send_header("Content-Length", "0")
                self.cache = "no-cache"
                self.end_headers()
                return None
            path = self.inside(os.path.join(path, "index.html"))
        if not path or not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        # A versioned address never changes its content, so it may be kept for a year: but only
        # the address of a file with this build's version, and no other query.
        asked = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        version = build_version(self.directory)
        lasting = version is not None and asked == {"v": [version]}
        self.cache = "public, max-age=31536000, immutable" if lasting else "no-cache"
        kind = self.guess_type(path)
        accepted = self.headers.get("Accept-Encoding", "")
        body, coding = None, None
        for suffix, name in ((".br", "br"), (".gz", "gzip")):
            packed = self.inside(path + suffix)
            if name in accepted and packed and os.path.isfile(packed):
                with open(packed, "rb") as f:
                    body, coding = f.read(), name
                break
        if body is None:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if coding:
            self.send_header("Content-Encoding", coding)
        if os.path.isfile(path + ".br") or os.path.isfile(path + ".gz"):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return body

    def do_GET(self):
        body = self.send_head()
        if body:
            self.wfile.write(body)

    def do_HEAD(self):
        self.send_head()

    def refuse_method(self):
        self.send_error(405, "Only GET and HEAD")

    def send_response(self, code, message=None):
        super().send_response(code, message)
        if code == 405:
            self.send_header("Allow", "GET, HEAD")

    def finish(self):
        super().finish()
        if self.refused:
            # The rest of a refused request is read and dropped, so that the answer arrives.
            try:
                self.connection.shutdown(socket.SHUT_WR)
                self.connection.settimeout(DRAIN_S)
                left = DRAIN_BYTES
                while left > 0:
                    got = self.connection.recv(min(left, 65536))
                    if not got:
                        break
                    left -= len(got)
            except OSError:
                pass

    def log_error(self, format, *args):
        # The file server's way of telling that a request stopped coming midway (a connection is
        # handed over only once it has said something): it is answered, not dropped.
        if format.startswith("Request timed out"):
            try:
                self.send_error(408, "The request did not come whole")
            except OSError:
                pass

    def log_message(self, *args):
        pass


for _method in OTHER_METHODS:
    setattr(Handler, "do_" + _method, Handler.refuse_method)


class Server(http.server.HTTPServer):
    """Connections wait, holding no thread, until they have something to say or have been silent
    for `IDLE_S` (then they are closed); a fixed number of threads answer what was said. At most
    `MAX_WAITING` wait: past that the one waiting longest is closed."""

    # Connections the system keeps for the server to take (a burst of them is not refused).
    request_queue_size = 128

    def __init__(self, address, handler, workers=WORKERS):
        super().__init__(address, handler)
        self.ready = queue.Queue()
        self.lock = threading.Lock()
        self.waiting = {}  # socket: (client address, time it came)
        self.watch = selectors.DefaultSelector()
        self.wake_in, self.wake_out = socket.socketpair()
        self.watch.register(self.wake_in, selectors.EVENT_READ)
        threading.Thread(target=self.watcher, daemon=True).start()
        for _ in range(workers):
            threading.Thread(target=self.worker, daemon=True).start()

    def process_request(self, request, client_address):
        with self.lock:
            if len(self.waiting) >= MAX_WAITING:
                oldest = min(self.waiting, key=lambda s: self.waiting[s][1])
                self.forget(oldest)
                self.shutdown_request(oldest)
            self.waiting[request] = (client_address, time.monotonic())
            self.watch.register(request, selectors.EVENT_READ)
        self.wake_out.send(b"!")

    def forget(self, request):
        del self.waiting[request]
        self.watch.unregister(request)

    def watcher(self):
        while True:
            events = self.watch.select(timeout=0.5)
            now = time.monotonic()
            with self.lock:
                for key, _ in events:
                    if key.fileobj is self.wake_in:
                        self.wake_in.recv(4096)
                    elif key.fileobj in self.waiting:
                        address = self.waiting[key.fileobj][0]
                        self.forget(key.fileobj)
                        self.ready.put((key.fileobj, address))
                for request, (_, came) in list(self.waiting.items()):
                    if now - came > IDLE_S:
                        self.forget(request)
                        self.shutdown_request(request)

    def worker(self):
        while True:
            request, client_address = self.ready.get()
            try:
                self.finish_request(request, client_address)
            except Exception:
                self.handle_error(request, client_address)
            finally:
                self.shutdown_request(request)

    def handle_error(self, request, client_address):
        # A client that went away mid-answer is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    server = Server(("127.0.0.1", port), functools.partial(Handler, directory=site))
    print(f"serving {site} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
