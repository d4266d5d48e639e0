"""Writes the web edition's page into its folder beside the program that the build put there: the
html with its style sheets inlined (the first paint needs no other file), every file's address
stamped with the build's version, the service worker with the list of files it keeps, the manifest
and its icons, and a brotli and a gzip copy of each file for servers that send them.

usage: site.py SITE_DIR WEB_DIR PACKAGING_DIR"""

import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# What the page loads, in the order the version is taken over.
PROGRAM = ["lumano.js", "lumano.wasm", "lumano.data"]
COPIED = {"xterm.mjs": "node_modules/@xterm/xterm/lib/xterm.mjs",
          "page.js": "page/page.js", "sw.js": "page/sw.js",
          "lumano.webmanifest": "page/lumano.webmanifest"}
ICONS = {"icon-192.png": 192, "icon-512.png": 512}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    site, web, packaging = sys.argv[1:4]
    for name in ("page.css", "xterm.css"):  # inlined now
        if os.path.exists(os.path.join(site, name)):
            os.remove(os.path.join(site, name))
    for name, size in ICONS.items():
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                        os.path.join(site, name), os.path.join(packaging, "lumano.svg")],
                       check=True)
    sources = {name: read(os.path.join(web, path)) for name, path in COPIED.items()}
    html = read(os.path.join(web, "page", "index.html")).decode()
    styles = (read(os.path.join(web, "node_modules/@xterm/xterm/css/xterm.css")).decode() +
              read(os.path.join(web, "page", "page.css")).decode())
    html = html.replace("<!--STYLES-->", f"<style>\n{styles.strip()}\n</style>")

    digest = hashlib.sha256()
    for name in PROGRAM:
        digest.update(read(os.path.join(site, name)))
    for name in sorted(sources):
        digest.update(sources[name])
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
    for name, data in sources.items():
        text = stamp(data.decode())
        if name == "sw.js":
            text = text.replace("@FILES@", json.dumps(files))
        write(os.path.join(site, name), text.encode())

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
