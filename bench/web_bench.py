"""Web edition benchmark, in headless Chromium, the page served as scripts/web --serve serves it
(run by hand, after scripts/web):

    /usr/bin/python3 bench/web_bench.py [build-web] [loads] [--no-lighthouse]

Every figure stands beside its floor, measured in the same run, loads taken in turn:
- From navigation to the menu drawn (the moment the terminal's rows first hold the menu's prompt)
  and to the loading line painted on localhost, over `loads` fresh loads (at least 11, each in a fresh profile: nothing comes from
  a cache): the page; the floor, a page of ours that writes the same first frame (the bytes the
  program wrote, caught from a run) into the same terminal with no program; an empty page's load.
- The same on two slow links: Lighthouse's phone link (150 ms latency, 1.6 Mbit/s down, 750 kbit/s
  up) and DevTools' "Slow 4G" (562.5 ms latency, 188,744 B/s down, 84,375 B/s up), with the
  moment the loading line is painted (the page's first contentful paint), beside the floor's.
- Everything the page loads: each file as it is, in gzip and in brotli, and what went over the
  wire (the compressed copies the server sent).
- Processor time while the menu waits for a key, over 5 s, beside an empty page's.
- Lighthouse (web/node_modules, installed from the lock file when missing) on Debian's Chromium, the
  phone preset: the four scores, the layout shift, and the paint and blocking times.
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, ROOT)  # the checkout, for drivers/
from drivers import page as web  # noqa: E402

IDLE_S = 5.0
# Slow links, as DevTools emulates them: Lighthouse's phone on 1.6 Mbit/s with 150 ms of latency,
# and DevTools' own "Slow 4G".
LINKS = [("1.6 Mbit/s, 150 ms", {"offline": False, "latency": 150, "downloadThroughput": 200000,
                                 "uploadThroughput": 93750}),
         ("Slow 4G", {"offline": False, "latency": 562.5, "downloadThroughput": 188744,
                      "uploadThroughput": 84375})]
SLOW_LOADS = 5
PROMPT = "Koju igru zelite?"
# Notes the moment the terminal's rows first hold the menu's prompt, from the page's first moment.
WATCH_MENU = """
new MutationObserver((changes, observer) => {
  const rows = document.querySelector('.xterm-rows');
  if (rows && rows.textContent.includes('Koju igru zelite?')) {
    window.lumanoMenuDrawn = performance.now();
    observer.disconnect();
  }
}).observe(document, {subtree: true, childList: true, characterData: true});
"""
# The floor: the page's own html and terminal, the program's first frame written from a file.
FLOOR_SCRIPT = """<script type="module">
import { Terminal } from './xterm.mjs?v=@V@';
const term = new Terminal({cols: 80, rows: 25, scrollback: 0, cursorBlink: false, fontSize: 16,
  fontFamily: 'DejaVu Sans Mono, Liberation Mono, Menlo, Consolas, monospace'});
term.open(document.getElementById('terminal'));
fetch('frame.bin?v=@V@').then((r) => r.arrayBuffer()).then((b) => {
  document.getElementById('status').hidden = true;
  term.write(new Uint8Array(b));
});
</script>"""


class Serve:
    """web/serve.py on a free port, as scripts/web --serve runs it."""

    def __init__(self, site):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "web", "serve.py"), site, "0"],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().split(" on ")[1].strip()

    def close(self):
        self.process.terminate()
        self.process.wait(10)


# Keeps what the program writes to the terminal: the loader's entry, as the loader defines it,
# wraps the page's writer.
CATCH_FRAME = """
let create;
Object.defineProperty(window, 'createLumano', { configurable: true, get: () => create,
  set(real) {
    create = (options) => {
      const write = options.lumanoWrite;
      options.lumanoWrite = (bytes) => { (window.lumanoFrame ||= []).push(...bytes); write(bytes); };
      return real(options);
    };
  } });
"""


def catch_first_frame(site):
    """The bytes the program writes up to the menu, from a run of the page."""
    server, driver = web.Server(site), web.chromium()
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CATCH_FRAME})
        driver.get(server.url)
        web.Page(driver).wait_text(PROMPT)
        time.sleep(0.5)
        frame = driver.execute_script("return window.lumanoFrame;")
        assert frame, "the page's writer was not caught"
        return bytes(frame)
    finally:
        web.quit_browser(driver)
        server.close()


def floor_site(site, frame):
    """The page's folder with the floor page, its frame and an empty page beside it."""
    folder = tempfile.mkdtemp(prefix="lumano-floor-")
    for name in os.listdir(site):
        shutil.copy(os.path.join(site, name), folder)
    with open(os.path.join(site, "index.html")) as f:
        html = f.read()
    version = html.split("page.js?v=")[1].split('"')[0]
    # The page's scripts that load the program go, and so does its policy (it names the page's
    # own inline scripts alone).
    program = ("lumano.wasm", "lumano.data", "lumano.js", "page.js")
    floor = re.sub(r"<script[^>]*>.*?</script>\n?",
                   lambda m: "" if any(name in m.group(0) for name in program) else m.group(0),
                   html, flags=re.S)
    floor = re.sub(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n?', "", floor)
    assert not any(name in floor for name in program), "the floor page still loads the program"
    floor = floor.replace("</body>", FLOOR_SCRIPT.replace("@V@", version) + "\n</body>")
    with open(os.path.join(folder, "floor.html"), "w") as f:
        f.write(floor)
    with open(os.path.join(folder, "frame.bin"), "wb") as f:
        f.write(frame)
    with open(os.path.join(folder, "empty.html"), "w") as f:
        f.write("<!doctype html><title>empty</title>")
    return folder


def load(url, network=None, keep=False):
    """One load in a fresh browser: (menu drawn, loading line painted, load event) in ms from the
    navigation's start, and the browser when `keep`."""
    driver = web.chromium()
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_MENU})
        if network:
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", network)
        driver.get(url)
        if url.endswith("empty.html"):
            drawn = None
        else:
            drawn = web.wait_for("the menu", lambda: driver.execute_script(
                "return window.lumanoMenuDrawn;"), timeout=60)
        painted, loaded = web.wait_for("the load", lambda: driver.execute_script(
            "const n = performance.getEntriesByType('navigation')[0];"
            "const p = performance.getEntriesByName('first-contentful-paint')[0];"
            "return n && n.loadEventEnd > 0 ? [p ? p.startTime : null, n.loadEventEnd] : null;"),
            timeout=60)
        if keep:
            return (drawn, painted, loaded), driver
        web.quit_browser(driver)
        return (drawn, painted, loaded), None
    except BaseException:
        web.quit_browser(driver)
        raise


def idle_cpu(driver):
    driver.execute_cdp_cmd("Performance.enable", {})
    names = ("TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration")

    def metrics():
        got = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return {m["name"]: m["value"] for m in got if m["name"] in names}

    time.sleep(0.5)  # the menu's own drawing is behind it
    before = metrics()
    time.sleep(IDLE_S)
    after = metrics()
    return {name: after[name] - before[name] for name in names}


def spread(values):
    return (f"median {statistics.median(values):6.0f} ms (min {min(values):.0f}, "
            f"max {max(values):.0f})")


def lighthouse(url, runs=3):
    """Lighthouse's phone preset `runs` times (its scores move with the machine's load): each
    run's scores, and the medians."""
    web_dir = os.path.join(ROOT, "web")
    cli = os.path.join(web_dir, "node_modules", "lighthouse", "cli", "index.js")
    if not os.path.isfile(cli):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"],
                       cwd=web_dir, check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(web_dir, "package-lock.json"),
                    os.path.join(web_dir, "node_modules", ".lumano-lock"))
    flags = "--headless=new --disable-gpu" + (" --no-sandbox" if os.geteuid() == 0 else "")
    metrics = ("first-contentful-paint", "largest-contentful-paint", "speed-index",
               "total-blocking-time", "cumulative-layout-shift")
    reports = []
    for _ in range(runs):
        out = tempfile.mktemp(suffix=".json", prefix="lumano-lighthouse-")
        subprocess.run(["node", cli, url, "--quiet", "--output=json", f"--output-path={out}",
                        "--only-categories=performance,accessibility,best-practices,seo",
                        f"--chrome-flags={flags}"], check=True,
                       env={**os.environ, "CHROME_PATH": shutil.which("chromium") or
                            "/usr/bin/chromium"})
        with open(out) as f:
            reports.append(json.load(f))
        os.remove(out)
    print(f"Lighthouse, phone preset ({runs} runs, load average {os.getloadavg()[0]:.1f}):")
    for name in reports[0]["categories"]:
        scores = [round(r["categories"][name]["score"] * 100) for r in reports]
        print(f"  {name:26} median {statistics.median(scores):5.0f}   runs {scores}")
    for name in metrics:
        values = [r["audits"][name]["numericValue"] for r in reports]
        unit = "" if name == "cumulative-layout-shift" else " ms"
        print(f"  {name:26} median {statistics.median(values):7.3g}{unit}   runs "
              f"{[round(v, 3) for v in values]}")
    for report in reports:
        for category in report["categories"].values():
            for ref in category["auditRefs"]:
                audit = report["audits"][ref["id"]]
                if ref["weight"] and audit["score"] is not None and audit["score"] < 1:
                    print(f"  short of full marks: {category['id']}: {ref['id']} "
                          f"({audit.get('displayValue', audit['score'])})")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    site = args[0] if args else os.path.join(ROOT, "build-web")
    loads = max(11, int(args[1]) if len(args) > 1 else 11)
    print(f"load average at the start: {os.getloadavg()[0]:.1f} ({os.cpu_count()} cores)")
    frame = catch_first_frame(site)
    folder = floor_site(site, frame)
    server = Serve(folder)
    try:
        page, line, floor, empty = [], [], [], []
        for i in range(loads):
            (drawn, painted, _), driver = load(server.url, keep=i == loads - 1)
            page.append(drawn)
            line.append(painted)
            if driver:
                files = driver.execute_script(
                    "return [[location.href, performance.getEntriesByType('navigation')[0]"
                    ".transferSize]].concat(performance.getEntriesByType('resource')"
                    ".map(e => [e.name, e.transferSize]));")
                cpu = idle_cpu(driver)
                web.quit_browser(driver)
            floor.append(load(server.url + "floor.html")[0][0])
            empty.append(load(server.url + "empty.html")[0][2])
        print(f"navigation to the menu on localhost ({loads} loads each):")
        print(f"  the page        {spread(page)}")
        print(f"  the floor       {spread(floor)}   (page / floor "
              f"{statistics.median(page) / statistics.median(floor):.2f})")
        print(f"  an empty page   {spread(empty)}   (its load event)")
        print(f"  loading line    {spread(line)}   (the page's first paint)")

        for name, link in LINKS:
            slow_page, slow_line, slow_floor, floor_line = [], [], [], []
            for _ in range(SLOW_LOADS):
                (drawn, painted, _), _ = load(server.url, link)
                slow_page.append(drawn)
                slow_line.append(painted)
                (drawn, painted, _), _ = load(server.url + "floor.html", link)
                slow_floor.append(drawn)
                floor_line.append(painted)
            print(f"on {name} ({SLOW_LOADS} loads each):")
            print(f"  the menu        {spread(slow_page)}   (menu / floor "
                  f"{statistics.median(slow_page) / statistics.median(slow_floor):.2f})")
            print(f"  the floor       {spread(slow_floor)}")
            print(f"  loading line    {spread(slow_line)}   (page / floor "
                  f"{statistics.median(slow_line) / statistics.median(floor_line):.2f})")

        raw = gz = br = wire = 0
        print("everything the page loads (on disk; as gzip and brotli; sent):")
        for url, sent in files:
            name = urllib.parse.urlparse(url).path.lstrip("/") or "index.html"
            path = os.path.join(site, name)
            size = os.path.getsize(path)
            zipped = os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else size
            brotli = os.path.getsize(path + ".br") if os.path.exists(path + ".br") else size
            raw, gz, br, wire = raw + size, gz + zipped, br + brotli, wire + sent
            print(f"  {name:20} {size:8d} B  gzip {zipped:7d} B  brotli {brotli:7d} B  "
                  f"sent {sent:7d} B")
        print(f"  all {len(files)} files: {raw / 1000:.1f} kB, gzip {gz / 1000:.1f} kB, brotli "
              f"{br / 1000:.1f} kB, sent {wire / 1000:.1f} kB")

        floor_driver = web.chromium()
        try:
            floor_driver.get("about:blank")
            floor_cpu = idle_cpu(floor_driver)
        finally:
            web.quit_browser(floor_driver)
        print(f"processor time in {IDLE_S:.0f} s of the menu waiting (an empty page beside it):")
        for name, value in cpu.items():
            print(f"  {name:20} {value * 1000:6.1f} ms   empty page "
                  f"{floor_cpu[name] * 1000:6.1f} ms")
        if "--no-lighthouse" not in sys.argv:
            lighthouse(server.url)
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
