"""Writes the web edition's page into its folder beside the program that the build put there: the
html with its style sheets inlined (the first paint needs no other file) and the policy of what it
may load, every file's address stamped with the build's version, the service worker with the list
of files it keeps, the manifest and its icons, the scripts and styles minified (esbuild), and a
brotli and a gzip copy of each file for servers that send them.

usage: site.py SITE_DIR WEB_DIR PACKAGING_DIR"""

import base64
import gzip
import hashlib
import os
import re
import subprocess
import sys

# What the page loads, in the order the version is taken over.
PROGRAM = ["lumano.js", "lumano.wasm", "lumano.data"]
COPIED = {"xterm.mjs": "node_modules/@xterm/xterm/lib/xterm.mjs",
          "page.js": "page/page.js", "sw.js": "page/sw.js",
          "lumano.webmanifest": "page/lumano.webmanifest"}
ICONS = {"icon-192.png": 192, "icon-512.png": 512}
MINIFIED = ["page.js", "sw.js"]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def minified(text, loader):
    """`text` (JavaScript or CSS) as esbuild minifies it, without its comments."""
    return subprocess.run(["esbuild", f"--loader={loader}", "--minify", "--legal-comments=none",
                           "--charset=utf8", "--log-level=warning"], input=text, stdout=subprocess.PIPE,
                          text=True, check=True).stdout.strip()


INLINE_SCRIPT = re.compile(r"<script( nomodule)?>\n?(.*?)</script>", re.S)


def with_policy(html):
    """The html with its inline scripts minified and the Content-Security-Policy in its head: the
    page's own files, its inline scripts by their hashes, the program compiled from its own wasm,
    its service worker; its inline styles (the terminal writes its own) and nothing else."""
    hashes = []

    def script(match):
        code = minified(match.group(2), "js")
        hashes.append("'sha256-%s'" % base64.b64encode(hashlib.sha256(code.encode()).digest())
                      .decode())
        return f"<script{match.group(1) or ''}>{code}</script>"

    html = INLINE_SCRIPT.sub(script, html)
    policy = "; ".join([
        "default-src 'none'", f"script-src 'self' 'wasm-unsafe-eval' {' '.join(hashes)}",
        "style-src 'self' 'unsafe-inline'", "img-src 'self' data:", "connect-src 'self'",
        "manifest-src 'self'", "worker-src 'self'", "base-uri 'none'", "form-action 'none'"])
    return html.replace("<!--POLICY-->",
                        f'<meta http-equiv="Content-Security-Policy" content="{policy}">')


def main():
    site, web, packaging = sys.argv[1:4]
    for name in ("page.css", "xterm.css"):  # inlined now
        if os.path.exists(os.path.join(site, name)):
            os.remove(os.path.join(site, name))
    for name, size in ICONS.items():
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(site, name), os.path.join(packaging, "lumano.svg")],
                       check=True)
    # Minified as they are sent, the version's mark and the worker's list still to be filled in:
    # the version is taken over the bytes that are sent.
    sources = {name: read(os.path.join(web, path)).decode() for name, path in COPIED.items()}
    for name in MINIFIED:
        sources[name] = minified(sources[name], "js") + "\n"
    html = read(os.path.join(web, "page", "index.html")).decode()
    styles = (read(os.path.join(web, "node_modules/@xterm/xterm/css/xterm.css")).decode() +
              read(os.path.join(web, "page", "page.css")).decode())
    html = with_policy(html.replace("<!--STYLES-->", f"<style>{minified(styles, 'css')}</style>"))

    digest = hashlib.sha256()
    for name in PROGRAM:
        digest.update(read(os.path.join(site, name)))
    for name in sorted(sources):
        digest.update(sources[name].encode())
    digest.update(html.encode())
    for name in ICONS:
        digest.update(read(os.path.join(site, name)))
    version = digest.hexdigest()[:12]

    stamp = lambda text: text.replace("@VERSION@", version)  # noqa: E731
    # The icons are the browser's own business (it keeps an installed app's); the worker keeps
    # what the page itself loads.
    files = ["./", "lumano.webmanifest"] + [
        f"{name}?v={version}" for name in ["xterm.mjs", "page.js"] + PROGRAM]
    write(os.path.join(site, "index.html"), stamp(html).encode())
    for name, text in sources.items():
        write(os.path.join(site, name), stamp(text).replace("@FILES@", " ".join(files)).encode())

    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name.endswith((".gz", ".br")) or not os.path.isfile(path) or name.endswith(".png"):
            continue
        data = read(path)
        with open(path + ".gz", "wb") as out:
            with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as z:
                z.write(data)
        subprocess.run(["brotli", "-f", "-q", "11", "-o", path + ".br", path], check=True)
    print(f"version {version}")


if __name__ == "__main__":
    main()
