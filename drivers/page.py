"""The web edition in headless Chromium: a server of the built page on a free localhost port that
logs every request, and the browser driven by Selenium, with readers of the page's terminal and
canvas."""

import functools
import math
import http.server
import os
import shutil
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from drivers.menu import MENU, QUESTION

FACE = "\u263a"  # the launcher's face

# The console's colours as the terminal's palette numbers: its blue is the console's 1, its red 4.
TERMINAL_COLOUR = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
CONSOLE_COLOUR = {t: c for c, t in enumerate(TERMINAL_COLOUR)}


class Server:
    """Serves `site` on 127.0.0.1, a port the system picks. `hold` names a file whose answer waits
    until release() is called, so that a test can act while the program is still loading; `types`
    gives other content types by file name ending, as a host might; `missing` names a file that
    the server answers 404 for."""

    def __init__(self, site, hold=None, types=None, missing=None):
        self.requests = []
        self.held = threading.Event()
        self.released = threading.Event()
        outer = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              **(types or {})}

            def do_GET(self):
                outer.requests.append(self.path)
                name = self.path.split("?")[0]
                if hold and name == "/" + hold:
                    outer.held.set()
                    outer.released.wait(30)
                if missing and name == "/" + missing:
                    self.send_error(404)
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=site)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def release(self):
        self.released.set()

    def close(self):
        self.released.set()
        self.httpd.shutdown()
        self.httpd.server_close()


# Phones as Chromium's mobile emulation makes them: CSS pixels, device pixels per CSS pixel, touch.
PHONE_AGENT = ("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
               "Chrome/120.0.0.0 Mobile Safari/537.36")


def chromium(width=1600, height=900, dark=True, phone=None, pixel_ratio=3):
    """Headless Chromium from Debian, with a fresh profile and nothing that calls home; `phone`
    (width, height) makes it a phone with a touch screen of that size in CSS pixels, each
    `pixel_ratio` device pixels wide."""
    profile = tempfile.mkdtemp(prefix="lumano-web-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for arg in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--no-first-run", "--disable-sync",
                "--disable-default-apps", "--disable-extensions", "--no-default-browser-check",
                "--metrics-recording-only", f"--user-data-dir={profile}",
                f"--window-size={width},{height}", "--force-device-scale-factor=1"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if phone:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": phone[0], "height": phone[1], "pixelRatio": pixel_ratio,
                              "touch": True, "mobile": True},
            "userAgent": PHONE_AGENT})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
    driver.lumano_profile = profile
    return driver


def quit_browser(driver):
    driver.quit()
    shutil.rmtree(driver.lumano_profile, ignore_errors=True)


def wait_for(what, predicate, timeout=20.0):
    """Waits for `predicate`; a failure names `what` and shows the terminal of the page opened last."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(0.05)
    try:
        seen = "; the terminal showed:\n" + Page.last.screen() if Page.last else ""
    except Exception as e:  # the browser itself may be what failed
        seen = "; the terminal could not be read: %s" % e
    raise AssertionError(f"timed out after {timeout:g} s waiting for {what}{seen}")


class Page:
    """The page in one browser: the terminal's text and colours, typing, the canvas's pixels."""

    last = None  # the page opened last, whose terminal a failed wait shows

    def __init__(self, driver):
        self.driver = driver
        Page.last = self

    def rows(self):
        """The terminal's 25 rows as text, trailing blanks dropped."""
        return self.driver.execute_script(
            "const b = lumanoPage.term.buffer.active; const rows = [];"
            "for (let y = 0; y < 25; ++y) rows.push(b.getLine(b.viewportY + y)"
            ".translateToString(true).trimEnd()); return rows;")

    def screen(self):
        return "\n".join(self.rows())

    def colours(self, row):
        """The console colour of each cell of row `row` (1-based): -1 for the terminal's own."""
        palette = self.driver.execute_script(
            "const b = lumanoPage.term.buffer.active; const line = b.getLine(b.viewportY + "
            "arguments[0] - 1); const out = []; const cell = b.getNullCell();"
            "for (let x = 0; x < 80; ++x) { line.getCell(x, cell);"
            "out.push(cell.isFgPalette() ? cell.getFgColor() : -1); } return out;", row)
        return [CONSOLE_COLOUR.get(p, -1) for p in palette]

    def background(self, row, column):
        return self.driver.execute_script(
            "const b = lumanoPage.term.buffer.active; const cell = b.getLine(b.viewportY + "
            "arguments[0] - 1).getCell(arguments[1] - 1);"
            "return cell.isBgPalette() ? cell.getBgColor() : -1;", row, column)

    def cursor(self):
        return tuple(self.driver.execute_script(
            "const b = lumanoPage.term.buffer.active; return [b.cursorX + 1, b.cursorY + 1];"))

    def wait_text(self, text, timeout=20.0):
        return wait_for(repr(text), lambda: text in self.screen(), timeout)

    def wait_row(self, row, text, timeout=20.0):
        return wait_for(f"row {row} = {text!r}",
                        lambda: self.rows()[row - 1] == text.rstrip(), timeout)

    def type(self, *keys):
        """Typed into the focused terminal as a player types, key by key."""
        self.driver.execute_script("lumanoPage.term.focus();")
        chain = ActionChains(self.driver)
        for key in keys:
            chain.send_keys(key)
        chain.perform()

    def type_here(self, *keys):
        """Typed into whatever has the keyboard now."""
        chain = ActionChains(self.driver)
        for key in keys:
            chain.send_keys(key)
        chain.perform()

    def line(self, text):
        self.type(text, Keys.ENTER)

    def canvas_open(self):
        return self.driver.execute_script(
            "return document.getElementById('canvas').classList.contains('open');")

    def pixels(self, x0, y0, x1, y1):
        """The canvas's pixels in the rectangle, as (r, g, b) rows."""
        flat = self.driver.execute_script(
            "const c = document.getElementById('canvas').getContext('2d');"
            "return Array.from(c.getImageData(arguments[0], arguments[1], arguments[2], "
            "arguments[3]).data);", x0, y0, x1 - x0 + 1, y1 - y0 + 1)
        w = x1 - x0 + 1
        return [[tuple(flat[(y * w + x) * 4:(y * w + x) * 4 + 3]) for x in range(w)]
                for y in range(y1 - y0 + 1)]

    def requested_urls(self):
        """Every URL the browser asked for since the last call (from its network log)."""
        import json
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def input(self, text):
        """`text` arrives as if typed at once (a paste): one chunk of bytes for the program."""
        self.driver.execute_script("lumanoPage.term.input(arguments[0], true);", text)

    def shown_canvas(self):
        """The canvas as the page shows it on the screen: its place in device pixels and the
        screenshot's RGB bytes of that place, row by row (decoded by ImageMagick)."""
        import subprocess
        left, top, width, height = self.driver.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect();"
            "const d = devicePixelRatio; return [r.left * d, r.top * d, r.width * d, r.height * d];")
        # Chromium snaps a box that falls between pixels to the next one (half a pixel up).
        left, top, width, height = (math.floor(v + 0.5) for v in (left, top, width, height))
        png = self.driver.get_screenshot_as_png()
        size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png,
                              stdout=subprocess.PIPE, check=True).stdout.split()
        shot_width = int(size[0])
        rgb = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                             stdout=subprocess.PIPE, check=True).stdout
        rows = [rgb[((top + y) * shot_width + left) * 3:((top + y) * shot_width + left + width) * 3]
                for y in range(height)]
        return width, height, rows

    def canvas_bytes(self):
        """The canvas's own pixels, RGB row by row."""
        import base64
        data = self.driver.execute_script(
            "const c = document.getElementById('canvas');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "const out = new Uint8Array(c.width * c.height * 3);"
            "for (let i = 0, j = 0; i < d.length; i += 4) { out[j++] = d[i]; out[j++] = d[i + 1];"
            " out[j++] = d[i + 2]; }"
            "let s = ''; for (let i = 0; i < out.length; i += 8192)"
            " s += String.fromCharCode.apply(null, out.subarray(i, i + 8192));"
            "return [c.width, c.height, btoa(s)];")
        width, height, packed = data
        raw = base64.b64decode(packed)
        return width, height, [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def check(condition, message):
    """A test's assertion: fails with `message` unless `condition`."""
    if not condition:
        raise AssertionError(message)


def field(text, width):
    """`text` right-aligned in `width` columns, as a prompt shows a number."""
    return " " * (width - len(text)) + text


def expect_menu(p):
    """The launcher's menu on the page, its text and colours as the game list makes them."""
    p.wait_text(QUESTION)
    wait_for("the cursor at column %d of row %d" % MENU.prompt,
             lambda: p.cursor() == MENU.prompt)
    rows = p.rows()
    for row, text, column, colour in MENU.spans():
        line = rows[row - 1].ljust(80)
        check(line[:column - 1].strip() == "" and line[column - 1:column - 1 + len(text)] == text,
              f"menu row {row}: {line!r}")
        colours = p.colours(row)
        for x in range(column, column + len(text)):
            if line[x - 1] != " ":
                check(colours[x - 1] == colour, f"menu row {row} column {x}: colour "
                      f"{colours[x - 1]}, not {colour}")
    check(rows[5] == " " * 49 + FACE, f"the face alone in column 50: {rows[5]!r}")
    check(1 <= p.colours(6)[49] <= 15, "the face has a colour 1-15")


class Browser:
    """A fresh server (with `server` options) and browser on the page, the menu drawn."""

    def __init__(self, site, server=None, **options):
        self.site, self.options, self.server_options = site, options, server or {}

    def __enter__(self):
        self.server = Server(self.site, **self.server_options)
        self.driver = chromium(**self.options)
        self.driver.get(self.server.url)
        p = Page(self.driver)
        expect_menu(p)
        return p

    def __exit__(self, *exc):
        quit_browser(self.driver)
        self.server.close()


def rect(driver, selector):
    """The element's box in CSS pixels of the viewport."""
    return driver.execute_script(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,"
        " width: r.width, height: r.height};", selector)


def tap(driver, selector):
    """A finger's tap on the middle of the element, through the browser's touch input."""
    driver.execute_script(
        "document.querySelector(arguments[0]).scrollIntoView({block: 'nearest'});", selector)
    r = rect(driver, selector)
    point = {"x": r["left"] + r["width"] / 2, "y": r["top"] + r["height"] / 2}
    driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                           {"type": "touchStart", "touchPoints": [point]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def key(driver, name):
    """A tap on the phone's on-screen key `name` ("enter", "up", "x", ...)."""
    tap(driver, f'#keys [data-key="{name}"]')


def swipe(driver, dx, dy):
    """A finger drawn across the middle of the terminal."""
    r = rect(driver, "#terminal")
    x, y = r["left"] + r["width"] / 2, r["top"] + r["height"] / 2
    driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                           {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    for step in range(1, 5):
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": "touchMove",
            "touchPoints": [{"x": x + dx * step / 4, "y": y + dy * step / 4}]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


class Phone(Browser):
    """A fresh server and a phone-sized browser with touch on the page, the menu drawn."""

    def __init__(self, site, size, pixel_ratio=3, **server):
        super().__init__(site, server, phone=size, pixel_ratio=pixel_ratio)
