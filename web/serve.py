"""Serves the web edition's folder on localhost, as scripts/web --serve does: Python's own file
server, with the brotli or gzip copy of a file to a browser that accepts it, the program's type
for .wasm, and long cache lifetimes for the files the page asks for by version.

usage: serve.py SITE_DIR PORT"""

import functools
import http.server
import os
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".mjs": "text/javascript",
                      ".js": "text/javascript", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream"}

    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        path = self.translate_path(url.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = self.headers.get("Accept-Encoding", "")
        for suffix, coding in ((".br", "br"), (".gz", "gzip")):
            if coding in accepted and os.path.isfile(path + suffix):
                with open(path + suffix, "rb") as f:
                    body = f.read()
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", coding)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Vary", "Accept-Encoding")
                self.caching(url)
                self.end_headers()
                self.body = body
                return None
        return super().send_head()

    def end_headers(self):
        if not self.cached:
            self.caching(urllib.parse.urlsplit(self.path))
        super().end_headers()

    def caching(self, url):
        # A versioned address never changes its content; the rest is asked again every time.
        versioned = "v=" in url.query
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if versioned
                         else "no-cache")
        self.cached = True

    def do_GET(self):
        self.cached, self.body = False, None
        f = self.send_head()
        if self.body is not None:
            self.wfile.write(self.body)
        elif f:
            try:
                self.copyfile(f, self.wfile)
            finally:
                f.close()

    def do_HEAD(self):
        self.cached, self.body = False, None
        f = self.send_head()
        if f:
            f.close()

    def log_message(self, *args):
        pass


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                             functools.partial(Handler, directory=site))
    print(f"serving {site} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
