"""The web edition on phones and on any host, in headless Chromium, one case a run: the layout of a
390 x 844, an 844 x 390 and a 320 px wide phone (no sideways scrolling, the terminal whole, keys a
thumb can hit beside the rows, nothing moving once the page is up), games played by taps on the
keys on the screen and by a soft keyboard's text, a second visit with no network, a host that sends
the program with the wrong type or lacks a file, the screen's text for a screen reader, and the
server of scripts/web --serve.

usage: phone_test.py SITE_DIR SOURCE_DIR CASE"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

from drivers import page as web
from drivers.menu import QUESTION as PROMPT
from drivers.page import (FACE, Page, Phone, Server, check, expect_menu, field, key,
                          rect, swipe, tap, wait_for)

PHONES = [(390, 844), (844, 390), (320, 568)]
KEYS = ["up", "left", "down", "right", "enter", "backspace", *"1234567890", *"ynxoqrhc"]


# Phones at their real pixel ratios, upright and on their side, for the terminal's rows.
RATIOS = [((360, 640), 2), ((360, 640), 3), ((412, 915), 2.625), ((412, 915), 3),
          ((375, 667), 2.625), ((390, 844), 3), ((320, 568), 3), ((844, 390), 3),
          ((640, 360), 3)]

# Each row of the terminal as drawn (transform included): its rect, the size of its font as
# shown, and its text; and the terminal's box.
SHOWN_ROWS = """
const rows = Array.from(document.querySelectorAll('.xterm-rows > div'));
const b = lumanoPage.term.buffer.active;
const box = document.getElementById('terminal').getBoundingClientRect();
return {box: {left: box.left, top: box.top, right: box.right, bottom: box.bottom},
  view: [innerWidth, innerHeight], whole: lumanoPage.view.whole,
  cursor: [b.cursorX, b.cursorY], rows: rows.map((row, y) => {
    const r = row.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
      font: parseFloat(getComputedStyle(row).fontSize) * r.height / row.offsetHeight,
      text: b.getLine(b.viewportY + y).translateToString(false)};
  })};"""


def shown_rows(driver):
    return driver.execute_script(SHOWN_ROWS)


def whole_inside(outer, r, what):
    check(outer["left"] - 0.01 <= r["left"] and r["right"] <= outer["right"] + 0.01 and
          outer["top"] - 0.01 <= r["top"] and r["bottom"] <= outer["bottom"] + 0.01,
          f"{what} {r} is not whole inside {outer}")


def check_text_in_view(driver, what):
    """Every cell that holds text, and the cursor, lies whole inside the terminal's box and the
    viewport; returns the smallest font shown among the rows that hold text."""
    shown = shown_rows(driver)
    view = {"left": 0, "top": 0, "right": shown["view"][0], "bottom": shown["view"][1]}
    smallest = None
    for y, row in enumerate(shown["rows"]):
        text = row["text"]
        used = [x for x, c in enumerate(text) if c != " "]
        if y == shown["cursor"][1]:
            used.append(shown["cursor"][0])
        if not used:
            continue
        cell = (row["right"] - row["left"]) / 80
        cells = dict(row, left=row["left"] + min(used) * cell,
                     right=row["left"] + (max(used) + 1) * cell)
        for outer, name in ((shown["box"], "the box"), (view, "the viewport")):
            whole_inside(outer, cells, f"{what}: row {y + 1} ({text.strip()!r}) in {name}:")
        smallest = row["font"] if smallest is None else min(smallest, row["font"])
    return smallest


def check_whole_screen(driver, what):
    """Rows 1 and 25, each of its 80 columns, whole inside the box and the viewport."""
    shown = shown_rows(driver)
    view = {"left": 0, "top": 0, "right": shown["view"][0], "bottom": shown["view"][1]}
    for y in (0, 24):
        for outer, name in ((shown["box"], "the box"), (view, "the viewport")):
            whole_inside(outer, shown["rows"][y], f"{what}: row {y + 1} in {name}:")


def upright(size):
    return size[0] < size[1] and size[0] < 600


def show_whole(driver, whole):
    """The whole 80 x 25 (or the part with text again) by the key for it."""
    if driver.execute_script("return lumanoPage.view.whole;") != whole:
        tap(driver, "#whole-screen")
    wait_for(f"the whole screen {'shown' if whole else 'left'}", lambda: driver.execute_script(
        "return lumanoPage.view.whole === arguments[0] && "
        "(arguments[0] === false || lumanoPage.view.scale === 1);", whole))


def check_layout(driver, size):
    width, height = size
    shown = driver.execute_script(
        "const e = document.documentElement; return [e.scrollWidth, innerWidth, screen.width];")
    check(shown[0] <= shown[1] == width and shown[2] == width,
          f"{size}: the page scrolls sideways (scroll width, window, screen: {shown})")
    console = rect(driver, "#console")
    for name in KEYS + ["#soft-keyboard", "#keys-hide"] + (["#whole-screen"] if upright(size)
                                                           else []):
        selector = name if name.startswith("#") else f'#keys [data-key="{name}"]'
        k = rect(driver, selector)
        check(k["width"] >= 44 and k["height"] >= 44, f"{size}: the key {name} is {k}")
        check(k["right"] <= width and k["left"] >= 0, f"{size}: the key {name} is off the side")
        apart = (k["top"] >= console["bottom"] or k["bottom"] <= console["top"] or
                 k["left"] >= console["right"] or k["right"] <= console["left"])
        check(apart, f"{size}: the key {name} covers the terminal")
    graphics = rect(driver, "#graphics")
    check(graphics["width"] > 100 and graphics["height"] > 50,
          f"{size}: no place kept for the canvas: {graphics}")
    if width > height:
        check(graphics["left"] >= console["right"], f"{size}: the canvas is not beside")
    else:
        # Upright, it lies over the bottom of the terminal's box, in view with the rows above.
        check(console["left"] <= graphics["left"] and graphics["right"] <= console["right"] and
              console["top"] < graphics["top"] and graphics["bottom"] <= console["bottom"],
              f"{size}: the canvas {graphics} is not over the bottom of the console {console}")


def case_layout(site, source):
    """Each phone: the loading line at once, every box in its final place before the program
    comes (no layout shift once the menu is up), no sideways scrolling, the 80 x 25 terminal
    whole, keys of at least 44 px beside the terminal; the canvas below it upright and beside it
    on its side; the keys can be hidden and shown again."""
    for size in PHONES:
        server, driver = Server(site, hold="lumano.wasm"), web.chromium(phone=size)
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "window.lumanoShift = 0; new PerformanceObserver((list) => {"
                " for (const e of list.getEntries()) if (!e.hadRecentInput)"
                " window.lumanoShift += e.value; }).observe({type: 'layout-shift',"
                " buffered: true});")})
            driver.get(server.url)
            wait_for("the program's file asked for", server.held.is_set)
            status = driver.find_element("id", "status")
            wait_for("the loading line", lambda: status.is_displayed() and
                     status.text.startswith("Učitavanje"))
            before = [rect(driver, s) for s in ("#terminal", "#keys", "#graphics")]
            server.release()
            p = Page(driver)
            expect_menu(p)
            check(not status.is_displayed(), "the loading line stays over the menu")
            check_layout(driver, size)
            after = [rect(driver, s) for s in ("#terminal", "#keys", "#graphics")]
            check(before == after, f"{size}: the page moved as the program came: {before} "
                  f"then {after}")
            shift = driver.execute_script("return window.lumanoShift;")
            check(shift < 0.01, f"{size}: layout shift {shift}")
            if size == PHONES[0]:
                tap(driver, "#keys-hide")
                wait_for("the keys hidden", lambda: not driver.find_element(
                    "id", "keys").is_displayed())
                check(PROMPT in p.screen(), "hiding the keys changed the game")
                tap(driver, "#keys-show")
                wait_for("the keys back", lambda: driver.find_element(
                    "id", "keys").is_displayed())
        finally:
            web.quit_browser(driver)
            server.close()


def case_rows(site, source):
    """At each size and pixel ratio every row the menu uses lies whole inside the terminal's box
    and the viewport, and so do rows 1 and 25 of the whole 80 x 25 (on an upright phone shown by
    its key): the font is the largest that fits, not one that overflows."""
    for size, ratio in RATIOS:
        with Phone(site, size, pixel_ratio=ratio) as p:
            d = p.driver
            what = f"{size} at {ratio}"
            wait_for(f"{what}: the menu in view", lambda: check_text_in_view(d, what) or True)
            if upright(size):
                font = check_text_in_view(d, what)
                check(font > 12, f"{what}: the menu's text is {font:.1f} px")
                show_whole(d, True)
            check_whole_screen(d, what)
            check(PROMPT in p.screen(), f"{what}: the menu changed")
            if upright(size):
                show_whole(d, False)
                check_text_in_view(d, what)


def case_text_size(site, source):
    """On a 360 x 640 phone the menu's text and Sokoban's level 1 are at least 12 px high, with
    all of their text in view, and the view follows the screen from the one to the other; the
    whole 80 x 25 comes by the key and by a double tap, and goes by them."""
    with Phone(site, (360, 640), pixel_ratio=3) as p:
        d = p.driver
        font = check_text_in_view(d, "the menu")
        check(font >= 12, f"the menu's text is {font:.1f} px high")
        key(d, "1")
        key(d, "enter")
        p.wait_text("S O K O B A N")
        key(d, "x")
        p.wait_text("Level: 1")

        def level_in_view():
            font = check_text_in_view(d, "Sokoban's level 1")
            return font >= 12 and font

        font = wait_for("Sokoban's level 1 at 12 px or more", level_in_view)
        check(p.rows()[0].startswith("Level: 1") or "Level: 1" in p.rows()[0],
              f"the level's line: {p.rows()[0]!r}")
        show_whole(d, True)
        check_whole_screen(d, "Sokoban's level 1, whole")
        show_whole(d, False)
        check(check_text_in_view(d, "Sokoban's level 1 again") == font,
              "the part with text is not as before")
        for whole in (True, False):
            for _ in range(2):
                tap(d, "#terminal")
            wait_for(f"a double tap {'showing' if whole else 'leaving'} the whole screen",
                     lambda: d.execute_script("return lumanoPage.view.whole;") == whole)
        check("Level: 1" in p.screen(), "the taps changed the game")
        key(d, "q")
        expect_menu(p)
        wait_for("the menu in view again", lambda: check_text_in_view(d, "the menu") >= 12)


def case_sokoban(site, source):
    """Sokoban's level 1 solved by taps on the arrow pad of an upright phone; a swipe moves the
    player on level 2; q leaves."""
    with Phone(site, PHONES[0]) as p:
        d = p.driver
        key(d, "1")
        key(d, "enter")
        p.wait_text("S O K O B A N")
        key(d, "x")
        p.wait_text("Level: 1")
        for _ in range(2):
            key(d, "right")
        p.wait_text("Level: 2")

        def player():
            return next(((y, row.index(FACE)) for y, row in enumerate(p.rows()[1:], 2)
                         if FACE in row), None)

        start = wait_for("the player on level 2", player)
        swipe(d, -120, 10)
        wait_for("the player a step left by a swipe",
                 lambda: player() == (start[0], start[1] - 1))
        key(d, "q")
        expect_menu(p)


def case_tictactoe(site, source):
    """A tic-tac-toe match to player 1's win by taps on a phone on its side, the board on the
    canvas beside the terminal."""
    with Phone(site, PHONES[1]) as p:
        d = p.driver
        for name in ("2", "enter"):
            key(d, name)
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        key(d, "c")
        p.wait_text("Zelite li biti X ili O?")
        key(d, "x")
        key(d, "enter")
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        wait_for("the canvas shown", p.canvas_open)
        for y, (player, cell) in zip(range(4, 14, 2), [(p1, "1"), (p2, "4"), (p1, "2"),
                                                       (p2, "5"), (p1, "3")]):
            p.wait_row(y, player)
            key(d, cell)
            key(d, "enter")
            p.wait_row(y, player + cell)
        p.wait_row(14, field(" Igrac 1 je pobjedio", 45))
        check(rect(d, "#canvas")["right"] <= PHONES[1][0], "the canvas is off the screen")
        key(d, "enter")
        expect_menu(p)


def case_hangman(site, source):
    """A hangman round on a 320 px wide phone whose letters come as a soft keyboard's text
    (the keyboard asked for by its key), the first two through a composing keyboard, to its end;
    n leaves the round by a tap."""
    with Phone(site, PHONES[2]) as p:
        d = p.driver
        key(d, "3")
        key(d, "enter")
        p.wait_text("Sto zelite uciniti?")
        key(d, "2")
        key(d, "enter")
        p.wait_text("Unesite slovo:")
        tap(d, "#soft-keyboard")
        wait_for("the input field takes text", lambda: d.execute_script(
            "return !lumanoPage.term.textarea.readOnly && "
            "document.activeElement === lumanoPage.term.textarea;"))
        end = "Zelite li odigrati jos jednu partiju?"

        def used():
            return p.rows()[4].split(":", 1)[1].split() if ":" in p.rows()[4] else None

        # A composing keyboard's word: each letter goes as it comes into the composition, and
        # the committed word sends nothing more (the next letter is the next one listed).
        d.execute_cdp_cmd("Input.imeSetComposition",
                          {"text": "a", "selectionStart": 1, "selectionEnd": 1})
        wait_for("the letter a taken while composed", lambda: end in p.screen() or
                 used() == ["a"])
        d.execute_cdp_cmd("Input.imeSetComposition",
                          {"text": "ae", "selectionStart": 2, "selectionEnd": 2})
        wait_for("the letter e taken while composed", lambda: end in p.screen() or
                 used() == ["a", "e"])
        d.execute_cdp_cmd("Input.insertText", {"text": "ae"})  # the word committed
        count = 2
        for letter in "iou" "rtnslk" "mdpvjbgzcfh":
            if end in p.screen():
                break
            count += 1
            d.execute_cdp_cmd("Input.insertText", {"text": letter})
            wait_for(f"the letter {letter} taken", lambda: end in p.screen() or (
                used() is not None and len(used()) == count))
            check(end in p.screen() or used()[:3] == ["a", "e", "i"],
                  f"the committed word sent again: {used()}")
        p.wait_text(end)
        tap(d, "#soft-keyboard")
        key(d, "n")
        p.wait_text("Sto zelite uciniti?")


def case_offline(site, source):
    """The page can be installed; a second visit with the server gone plays from the service
    worker's cache; a new build's page shows at the next visit and its files replace the cache,
    so that the visit after, with no network, is the new build's."""
    folder = tempfile.mkdtemp(prefix="lumano-offline-")
    for name in os.listdir(site):
        if not name.endswith((".br", ".gz")):
            shutil.copy(os.path.join(site, name), folder)
    server, driver = Server(folder), web.chromium(phone=PHONES[0])

    def cache_names():
        return driver.execute_async_script(
            "const done = arguments[0]; caches.keys().then(done);")

    try:
        driver.get(server.url)
        p = Page(driver)
        expect_menu(p)
        wait_for("the service worker in charge", lambda: driver.execute_script(
            "return navigator.serviceWorker.controller !== null;"))
        errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        check(not errors.get("installabilityErrors"), f"not installable: {errors}")
        old = cache_names()
        check(len(old) == 1, f"the caches: {old}")

        # The next build: every file's version changes, so the worker's does too.
        version = old[0].split("-", 1)[1]
        new = ("1" if version[0] == "0" else "0") + version[1:]
        for name in ("index.html", "page.js", "sw.js"):
            path = os.path.join(folder, name)
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(text.replace(version, new))
            # The test's server dates a file by the second: a build within the second of the
            # first copy would be revalidated as the same file and come from the browser's cache.
            later = os.stat(path).st_mtime + 5
            os.utime(path, (later, later))
        driver.refresh()
        expect_menu(p)
        check(driver.execute_script("return document.querySelector('script[type=module]').src")
              .endswith(new), "the new build's page did not show")
        wait_for("the new build's cache alone", lambda: cache_names() == [
            "lumano-" + new])

        server.close()
        try:
            urllib.request.urlopen(server.url, timeout=2)
            raise AssertionError("the server still answers")
        except OSError:
            pass
        driver.refresh()
        expect_menu(p)
        check(driver.execute_script("return document.querySelector('script[type=module]').src")
              .endswith(new), "the page from the cache is the old build's")
    finally:
        web.quit_browser(driver)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def case_wrong_type(site, source):
    """A host that sends the program as application/octet-stream: the menu all the same."""
    server, driver = Server(site, types={".wasm": "application/octet-stream"}), web.chromium()
    try:
        driver.get(server.url)
        expect_menu(Page(driver))
    finally:
        web.quit_browser(driver)
        server.close()


def case_missing(site, source):
    """A missing file of the page, or a browser without WebAssembly: a plain message where the
    terminal is, naming what is wrong (the terminal, not the page's script that imports it)."""
    cases = [("lumano.data", "lumano.data"), ("lumano.wasm", "lumano.wasm"),
             ("lumano.js", "lumano.js"), ("page.js", "page.js"), ("xterm.mjs", "xterm.mjs"),
             (None, "WebAssembly")]
    for missing, said in cases:
        server, driver = Server(site, missing=missing), web.chromium(phone=PHONES[0])
        try:
            if missing is None:
                driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                       {"source": "delete globalThis.WebAssembly;"})
            driver.get(server.url)
            status = driver.find_element("id", "status")
            wait_for(f"the message for {said}", lambda: status.is_displayed() and
                     said in status.text and ("osvježite" in status.text or
                                              "novijem pregledniku" in status.text))
            check(status.get_attribute("role") == "alert", "the message is not an alert")
            others = {"lumano.data", "lumano.wasm", "lumano.js", "page.js", "xterm.mjs"} - {said}
            time.sleep(0.3)  # a later message of another file would have come by now
            check(not any(name in status.text for name in others),
                  f"the message for {said} names another file: {status.text!r}")
        finally:
            web.quit_browser(driver)
            server.close()


def case_screen_reader(site, source):
    """What a screen reader gets: the terminal's rows as text, the regions and the input field
    named in Croatian, the page's description."""
    with Phone(site, PHONES[0]) as p:
        d = p.driver
        d.execute_cdp_cmd("Accessibility.enable", {})

        def tree():
            nodes = d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            return [(n.get("role", {}).get("value"), str(n.get("name", {}).get("value", "")))
                    for n in nodes if not n.get("ignored")]

        wait_for("the prompt in the accessibility tree", lambda: any(
            PROMPT in name for _, name in tree()))
        names = {name for _, name in tree()}
        for label in ("Konzola igre", "Grafika igre", "Tipke na zaslonu", "Unos tipki za igru",
                      "Gore", "Tipkovnica sustava"):
            check(label in names, f"nothing named {label!r} for a screen reader")
        check(any("Dobrodosli u LuMaNo" in name for name in names), "the menu's title")
        description = d.execute_script(
            "return document.querySelector('meta[name=description]').content;")
        check("Sokoban" in description, f"the page's description: {description!r}")
        check(d.execute_script("return document.documentElement.lang;") == "hr", "lang")


def ax_names(driver):
    """The names a screen reader gets, by role, from the browser's accessibility tree."""
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return [(n.get("role", {}).get("value"), str(n.get("name", {}).get("value", "")))
            for n in nodes if not n.get("ignored")]


def case_picture_text(site, source):
    """The pictures as text for a screen reader, changed with them: the tic-tac-toe board's
    cells with their signs after each move, the gallows as the count of the figure's parts."""
    with Phone(site, PHONES[1]) as p:
        d = p.driver
        d.execute_cdp_cmd("Accessibility.enable", {})

        def picture(*parts):
            def named():
                return [name for role, name in ax_names(d)
                        if role == "image" and all(part in name for part in parts)]
            return wait_for(f"the picture named with {parts}", named)

        for name in ("2", "enter"):
            key(d, name)
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        key(d, "c")
        p.wait_text("Zelite li biti X ili O?")
        key(d, "o")
        key(d, "enter")
        picture("polje 1: prazno", "polje 5: prazno", "polje 9: prazno")
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        board = {}
        for y, (player, cell, sign) in zip(range(4, 14, 2), [
                (p1, "5", "O"), (p2, "1", "X"), (p1, "2", "O"), (p2, "3", "X"), (p1, "8", "O")]):
            p.wait_row(y, player)
            key(d, cell)
            key(d, "enter")
            board[cell] = sign
            said = picture(*(f"polje {c}: {board.get(c, 'prazno')}" for c in "123456789"))
            check(len(said) == 1, f"the board said {len(said)} times as a picture: {said}")
        check(any("polje 8: O" in name for role, name in ax_names(d) if role != "image"),
              "the board's text is not in the page for a reader to say")
        p.wait_row(14, field(" Igrac 1 je pobjedio", 45))
        key(d, "enter")
        expect_menu(p)

        key(d, "3")
        key(d, "enter")
        p.wait_text("Sto zelite uciniti?")
        key(d, "2")
        key(d, "enter")
        p.wait_text("Unesite slovo:")
        picture("Vjesala", "0 od 5")
        for misses, letter in enumerate("01234", 1):
            key(d, letter)
            picture("Vjesala", f"{misses} od 5")
        key(d, "5")
        p.wait_text("Zelite li odigrati jos jednu partiju?")
        key(d, "n")
        p.wait_text("Sto zelite uciniti?")


def case_serve(site, source):
    """scripts/web --serve's server: the brotli or gzip copy to a browser that takes it, the file
    itself to one that does not, the program's type, long lifetimes for this build's addresses
    (the server's other answers: serve_test.py)."""
    serve = subprocess.Popen([sys.executable, os.path.join(source, "web", "serve.py"), site, "0"],
                             stdout=subprocess.PIPE, text=True)
    try:
        url = serve.stdout.readline().split(" on ")[1].strip()

        def get(path, coding=None):
            request = urllib.request.Request(url + path)
            if coding:
                request.add_header("Accept-Encoding", coding)
            with urllib.request.urlopen(request, timeout=10) as answer:
                return answer.headers, answer.read()

        def plain(name):
            with open(os.path.join(site, name), "rb") as f:
                return f.read()

        with open(os.path.join(site, "index.html")) as f:
            version = f.read().split('src="page.js?v=')[1].split('"')[0]
        for path, name, coding, kind, lasting in [
                ("", "index.html", "gzip, deflate, br", "text/html", False),
                (f"lumano.wasm?v={version}", "lumano.wasm", "gzip", "application/wasm", True),
                (f"xterm.mjs?v={version}", "xterm.mjs", None, "text/javascript", True)]:
            headers, body = get(path, coding)
            sent = headers.get("Content-Encoding")
            if coding is None:
                check(sent is None and body == plain(name), f"{name}: not sent as it is")
            elif "br" in coding:
                check(sent == "br", f"{name}: {sent}, not brotli")
                unpacked = subprocess.run(["brotli", "-d", "-c"], input=body,
                                          stdout=subprocess.PIPE, check=True).stdout
                check(unpacked == plain(name), f"{name}: the brotli copy differs")
            else:
                import gzip
                check(sent == "gzip" and gzip.decompress(body) == plain(name),
                      f"{name}: the gzip copy")
            check(headers.get("Content-Type", "").startswith(kind), f"{name}: type "
                  f"{headers.get('Content-Type')}")
            cache = headers.get("Cache-Control", "")
            check(("immutable" in cache) == lasting, f"{name}: Cache-Control {cache!r}")
    finally:
        serve.terminate()
        serve.wait(10)


def main():
    site, source, case = sys.argv[1:4]
    check(os.path.isfile(os.path.join(site, "lumano.wasm")), f"no web edition in {site}")
    globals()["case_" + case](site, source)
    print(f"web phone {case}: ok")


if __name__ == "__main__":
    main()
