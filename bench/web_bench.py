"""Web edition benchmark, in headless Chromium on localhost (run by hand, after scripts/web):

    /usr/bin/python3 bench/web_bench.py [build-web] [loads]

- From navigation to the menu drawn: the time (from the navigation's start) at which the page's
  terminal first shows the menu's prompt, over `loads` fresh loads (at least 11, each in a fresh
  profile, so nothing comes from a cache); the median and the spread.
- Everything the page loads: the bytes of each file it asked for, and the same files compressed
  with gzip -9, as a server that compresses would send them.
- Processor time while the menu waits for a key: Chromium's own metrics (task, script, layout and
  style durations) over 5 s, from the moment the menu is drawn, side by side with the same for an
  empty page (the floor: what the browser and the metrics' own reading cost).
"""

import gzip
import os
import statistics
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page as web  # noqa: E402

IDLE_S = 5.0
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


def load(site, server):
    driver = web.chromium()
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_MENU})
        driver.get(server.url)
        drawn = web.wait_for("the menu", lambda: driver.execute_script(
            "return window.lumanoMenuDrawn;"))
        files = driver.execute_script(
            "return [location.href].concat(performance.getEntriesByType('resource')"
            ".map(e => e.name));")
        return drawn, files, driver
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build-web")
    loads = max(11, int(sys.argv[2]) if len(sys.argv) > 2 else 11)
    server = web.Server(site)
    try:
        times = []
        files = []
        for i in range(loads):
            drawn, files, driver = load(site, server)
            times.append(drawn)
            if i == loads - 1:
                cpu = idle_cpu(driver)
            web.quit_browser(driver)
        print(f"navigation to menu drawn: median {statistics.median(times):.0f} ms "
              f"(min {min(times):.0f}, max {max(times):.0f}, {loads} loads)")
        raw = packed = 0
        for url in files:
            name = urllib.parse.urlparse(url).path.lstrip("/") or "index.html"
            with open(os.path.join(site, name), "rb") as f:
                data = f.read()
            size, zipped = len(data), len(gzip.compress(data, 9))
            raw, packed = raw + size, packed + zipped
            print(f"  {name:14} {size:8d} B  gzip {zipped:7d} B")
        print(f"everything the page loads: {raw / 1000:.1f} kB, gzip {packed / 1000:.1f} kB "
              f"({len(files)} files)")
        floor_driver = web.chromium()
        try:
            floor_driver.get("about:blank")
            floor = idle_cpu(floor_driver)
        finally:
            web.quit_browser(floor_driver)
        print(f"processor time in {IDLE_S:.0f} s of the menu waiting (an empty page beside it):")
        for name, value in cpu.items():
            print(f"  {name:20} {value * 1000:6.1f} ms   empty page {floor[name] * 1000:6.1f} ms")
    finally:
        server.close()


if __name__ == "__main__":
    main()
