"""A slow link to an X display, as `ssh -X` over a poor network is: a relay from a TCP port to a
real display's socket that delays each direction by half the round trip and passes at most so many
bytes a second, and counts what the programs send to the display."""

import socket
import threading
import time
from collections import deque


class SlowLink:
    """Accepts on `server` (a listening socket) and passes each connection on to the display's
    socket `target` with `round_trip` seconds of delay and `rate` bytes a second each way."""

    def __init__(self, server, target, round_trip=0.2, rate=125000):
        self.server, self.target = server, target
        self.delay, self.rate = round_trip / 2, rate
        self.lock = threading.Lock()
        self.sent = 0  # bytes the clients sent towards the display
        self.sockets = []
        threading.Thread(target=self.accept, daemon=True).start()

    def to_display(self):
        with self.lock:
            return self.sent

    def accept(self):
        while True:
            try:
                near, _ = self.server.accept()
            except OSError:
                return
            far = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            far.connect(self.target)
            self.sockets += [near, far]
            for a, b, counted in ((near, far, True), (far, near, False)):
                chunks = deque()
                ready = threading.Condition()
                threading.Thread(target=self.read, args=(a, b, chunks, ready, counted),
                                 daemon=True).start()
                threading.Thread(target=self.write, args=(b, chunks, ready),
                                 daemon=True).start()

    def read(self, a, b, chunks, ready, counted):
        while True:
            try:
                data = a.recv(65536)
            except OSError:
                data = b""
            if counted:
                with self.lock:
                    self.sent += len(data)
            with ready:
                chunks.append((time.monotonic() + self.delay, data))
                ready.notify()
            if not data:
                return

    def write(self, b, chunks, ready):
        free_at = 0.0  # when the link has passed on what it was given before
        while True:
            with ready:
                while not chunks:
                    ready.wait()
                due, data = chunks.popleft()
            if not data:
                try:
                    b.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            for start in range(0, len(data), 4096):
                piece = data[start:start + 4096]
                at = max(due, free_at)
                wait = at - time.monotonic()
                if wait > 0:
                    time.sleep(wait)
                try:
                    b.sendall(piece)
                except OSError:
                    return
                free_at = at + len(piece) / self.rate

    def close(self):
        for sock in self.sockets:
            try:
                sock.close()
            except OSError:
                pass
