"""The web edition in headless Chromium, one case a run: the menu's text and colours in both page
themes, keys typed while the program loads, each game entered, played and left (Sokoban's 25 levels
by their recorded solutions, a tic-tac-toe match and a hangman round read off the canvas), a
typo asked again, the farewell with a fresh start and a reload, the canvas fitted to the page and
exact on the screen, no request beyond the page's own files, and the screens key for key beside
the Linux program's in tmux.

usage: web_test.py SITE_DIR SOURCE_DIR CASE [LINUX_LUMANO]"""

import os
import sys
import time
import urllib.parse

from selenium.webdriver.common.keys import Keys

from drivers import page as web
from drivers import tmux
from drivers.menu import MENU as LAUNCHER  # the game list's menu
from drivers.menu import QUESTION as PROMPT
from drivers.page import FACE, Browser, Page, Server, check, expect_menu, field, wait_for

WHITE, BLACK = (252, 252, 252), (0, 0, 0)
BLOCK = "\u2588"


def only_own_files(p, server, site):
    """Every request of the page went to its own server, for a file of the site."""
    urls = p.requested_urls()
    check(urls, "the browser's network log is empty")
    for url in urls:
        # The browser's own resources (chrome:, data:) go over no network.
        if urllib.parse.urlparse(url).scheme in ("chrome", "data", "about", "blob"):
            continue
        check(url.startswith(server.url), f"a request beyond the page's own files: {url}")
    for path in server.requests:
        name = urllib.parse.urlparse(path).path.lstrip("/") or "index.html"
        check(os.path.isfile(os.path.join(site, name)), f"a request for a missing file: {path}")


def check_idle(driver, seconds=2.0):
    """While the program waits for a key, no script of the page runs at all: it yields to the
    browser and nothing polls (once the service worker has kept the page's files, a thing of the
    first visit only)."""
    wait_for("the service worker in charge", lambda: driver.execute_script(
        "return navigator.serviceWorker.controller !== null;"))
    driver.execute_cdp_cmd("Performance.enable", {})

    def script_seconds():
        metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "ScriptDuration")

    time.sleep(0.3)
    before = script_seconds()
    time.sleep(seconds)
    used = script_seconds() - before
    check(used < 0.001, f"{used * 1000:.1f} ms of script in {seconds:.0f} s of waiting for a key")


# Notes every load or script the page's policy refused, from the page's first moment.
WATCH_POLICY = """
window.lumanoRefused = [];
document.addEventListener('securitypolicyviolation', (e) =>
  window.lumanoRefused.push(e.effectiveDirective + ' ' + e.blockedURI));
"""


def check_policy(driver):
    """The page carries its own Content-Security-Policy, which refused nothing of the page and
    refuses a script from elsewhere, an inline one and a style sheet from elsewhere."""
    policy = driver.execute_script(
        "const m = document.querySelector('meta[http-equiv=Content-Security-Policy]');"
        "return m && m.content;")
    check(policy and "default-src 'none'" in policy, f"the page's policy: {policy!r}")
    script_src = next(d for d in policy.split(";") if d.strip().startswith("script-src"))
    check("'unsafe-inline'" not in script_src and "'unsafe-eval'" not in script_src,
          f"the policy lets any script run: {script_src!r}")
    refused = driver.execute_script("return window.lumanoRefused;")
    check(refused == [], f"the policy refused the page's own: {refused}")
    driver.execute_script(
        "const s = document.createElement('script'); s.src = 'http://127.0.0.2:9/x.js';"
        "document.head.appendChild(s);"
        "const i = document.createElement('script'); i.textContent = 'window.lumanoRan = 1;';"
        "document.head.appendChild(i);"
        "const l = document.createElement('link'); l.rel = 'stylesheet';"
        "l.href = 'http://127.0.0.2:9/x.css'; document.head.appendChild(l);")
    wait_for("the policy refusing a foreign script, an inline one and a foreign style sheet",
             lambda: len(driver.execute_script("return window.lumanoRefused;")) >= 3)
    check(driver.execute_script("return window.lumanoRan;") is None, "an inline script ran")


def case_menu(site, source):
    """The menu in the dark theme as the terminal's own colours; in the light theme every cell on
    black. Nothing is requested but the page's files, which the page's policy lets load alone."""
    for dark in (True, False):
        server, driver = Server(site), web.chromium(dark=dark)
        try:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": WATCH_POLICY})
            driver.get(server.url)
            p = Page(driver)
            expect_menu(p)
            if dark:
                check(p.background(5, 30) == -1, "a dark page draws on the terminal's background")
            else:
                wait_for("the cells on black",
                         lambda: p.background(5, 30) == 0 and p.background(25, 80) == 0)
            only_own_files(p, server, site)
            check("/favicon.ico" not in server.requests, "the page asked for a favicon")
            check(len(server.requests) == len(set(server.requests)), "a file asked for twice: "
                  f"{server.requests}")
            problems = [e["message"] for e in driver.get_log("browser")
                        if e["level"] in ("SEVERE", "WARNING")]
            check(not problems, f"the browser's console: {problems}")
            if dark:
                check_idle(driver)
                check_policy(driver)
        finally:
            web.quit_browser(driver)
            server.close()


def case_early_keys(site, source):
    """Keys typed while the program is still loading wait, in order, for it: a slip taken back
    and the hangman's rules chosen from its menu."""
    server, driver = Server(site, hold="lumano.wasm"), web.chromium()
    try:
        driver.get(server.url)
        p = Page(driver)
        wait_for("the program's file asked for", server.held.is_set)
        check(not driver.execute_script("return lumanoPage.ready;"), "the program is ready early")
        p.type("9", Keys.BACKSPACE, "3", Keys.ENTER, "1", Keys.ENTER)
        time.sleep(0.3)
        check(PROMPT not in p.screen(), "the menu was drawn before the program could load")
        server.release()
        p.wait_text("PRAVILA IGRE VJESALO")
    finally:
        web.quit_browser(driver)
        server.close()


def case_sokoban(site, source):
    """Level 1 by keys typed one by one (an arrow among them), then each later level by its recorded
    solution, typed at once, up to the win; the game returns to the menu."""
    with open(os.path.join(source, "tests", "games", "sokoban", "shipped_solutions.txt")) as f:
        solutions = f.read().split()
    check(len(solutions) == 25, "25 recorded solutions")
    with Browser(site) as p:
        p.line("1")
        p.wait_text("S O K O B A N")
        p.type("x")
        p.wait_text("Level: 1")
        check(p.colours(2)[2] == 15, "the board is white")
        check(p.cursor() == (1, 8), f"the cursor waits on the message line, not {p.cursor()}")
        p.type("a", "d", Keys.ARROW_RIGHT, Keys.ARROW_RIGHT)
        for level in range(2, 26):
            p.wait_text(f"Level: {level}")
            p.input(solutions[level - 1])
        p.wait_text("BRAVO!!! POBJEDIO SI!")
        p.type("k")
        expect_menu(p)
        check("Level" not in p.screen(), "the game left its screen behind")


def grid_pixels(p):
    """The tic-tac-toe grid's lines, what lies beside them, and the sign in cell 1."""
    shot = p.pixels(0, 0, 825, 400)
    for x, y in [(520, 100), (520, 250), (520, 400), (620, 150), (420, 200), (600, 200),
                 (720, 200), (470, 300), (720, 300)]:
        check(shot[y][x] == WHITE, f"grid line at ({x}, {y}): {shot[y][x]}")
    for x, y in [(519, 250), (521, 250), (570, 199), (570, 201), (721, 200), (720, 150)]:
        check(shot[y][x] == BLACK, f"beside the grid at ({x}, {y}): {shot[y][x]}")
    sign = {shot[y][x] for x in range(460, 492) for y in range(140, 172)} - {BLACK}
    check(len(sign) == 1, f"cell 1 holds one sign in one colour: {sign}")
    check({shot[y][x] for x in range(660, 692) for y in range(240, 272)} == {BLACK},
          "cell 6 is empty")


def case_tictactoe(site, source):
    """The rules, the sign choice and a match to player 1's win, the board read off the canvas,
    which goes with the match."""
    with open(os.path.join(source, "data", "Krizickruzic", "pravila.txt")) as f:
        rules = [line.rstrip() for line in f.read().splitlines()]
    with Browser(site) as p:
        p.line("2")
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        check(p.rows()[:len(rules)] == rules, "the rules as the file has them")
        p.type("k")
        p.wait_text("Zelite li biti X ili O?")
        p.line("x")
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        p.wait_row(4, p1)
        wait_for("the canvas shown", p.canvas_open)
        for y, (player, cell) in zip(range(4, 14, 2), [(p1, "1"), (p2, "4"), (p1, "2"),
                                                       (p2, "5"), (p1, "3")]):
            p.wait_row(y, player)
            if cell == "4":
                # A click on the canvas, then on the page: the keys still go to the terminal.
                for where in ("canvas", "graphics"):
                    p.driver.find_element("id", where).click()
                p.type_here(cell, Keys.ENTER)
            else:
                p.line(cell)
            p.wait_row(y, player + cell)
        p.wait_row(14, field(" Igrac 1 je pobjedio", 45))
        p.wait_row(16, field(" Igrac 2 je luzerrrrr!!!", 49))
        check(p.colours(4)[30] == 14 and p.colours(6)[30] == 12, "the players' prompt colours")
        grid_pixels(p)
        p.type(Keys.ENTER)
        expect_menu(p)
        wait_for("the canvas gone", lambda: not p.canvas_open())


def case_bad_number(site, source):
    """A typo at a player's prompt (two signs, a letter) is asked again, as a number out of range
    is: the match goes on, the program keeps running."""
    with Browser(site) as p:
        p.line("2")
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        p.type("k")
        p.wait_text("Zelite li biti X ili O?")
        p.line("x")
        p1, p2 = field(" Prvi igrac: ", 42), field(" Drugi igrac: ", 43)
        for y, prompt, typed in [(4, p1, "+-5"), (6, p1, "5"), (8, p2, "k"), (10, p2, "1")]:
            p.wait_row(y, prompt)
            p.line(typed)
            p.wait_row(y, prompt + typed)
        p.wait_row(12, p1)
        check(p.driver.execute_script("return lumanoPage.ended;") is None,
              "a typo ended the program")
        check("Runtime error" not in "\n".join(p.rows()), "a typo ended the program")


GALLOWS = [(620, 400), (690, 400), (650, 250), (650, 110), (660, 125), (720, 100), (785, 120)]
FIGURE = [(755, 165), (815, 165), (785, 260), (750, 375), (825, 375), (750, 260)]
NEVER = [(820, 260), (700, 300), (785, 90)]


def case_hangman(site, source):
    """A round: the bare gallows on the canvas, five misses draw the whole figure, the sixth
    loses; back through the hangman's menu to the launcher."""
    with Browser(site) as p:
        p.line("3")
        p.wait_text("Sto zelite uciniti?")
        check(p.colours(4)[23] == 14 and p.colours(8)[29] == 15, "the hangman menu's colours")
        p.line("2")
        p.wait_text("Unesite slovo:")
        wait_for("the canvas shown", p.canvas_open)

        def shows(white, black):
            shot = p.pixels(0, 0, 825, 400)
            return (all(shot[y][x] == WHITE for x, y in white)
                    and all(shot[y][x] == BLACK for x, y in black))

        wait_for("the bare gallows", lambda: shows(GALLOWS, FIGURE + NEVER))
        for count, key in enumerate("01234", 1):
            p.type(key)
            wait_for(f"miss {count} listed",
                     lambda: p.rows()[4].startswith("    Koristena slova su : " +
                                                    " ".join("01234"[:count])))
        wait_for("the whole figure", lambda: shows(GALLOWS + FIGURE, NEVER))
        p.type("5")
        p.wait_text("Zelite li odigrati jos jednu partiju?")
        check(p.rows()[1] == " " * 28 + " GAME OVER", f"the loss row: {p.rows()[1]!r}")
        wait_for("the canvas gone", lambda: not p.canvas_open())
        p.type("n")
        p.wait_text("Sto zelite uciniti?")
        p.line("3")
        p.wait_text("Jeste li sigurni da zelite izaci iz igre?")
        p.line("y")
        expect_menu(p)


def case_labyrinth(site, source):
    """The help screen in white, level 1 with its status line, the cheat prompt's answer, and the
    quit key back to the menu (a monster that turns up is fought off first)."""
    with open(os.path.join(source, "data", "labirint", "help.txt")) as f:
        help_rows = [line.replace("#", BLOCK).rstrip() for line in f.read().splitlines()]
    with Browser(site) as p:
        p.line("4")
        wait_for("the help screen", lambda: p.rows()[0] == help_rows[0])
        check(p.rows()[:len(help_rows)] == help_rows, "the help as the file has it")
        check(p.colours(1)[0] == 15, "the help is white")
        p.type("x")

        def fight():
            while "A wild" in p.screen():
                p.type("1")
                time.sleep(0.5)

        def at_map():
            fight()
            return p.rows()[0].startswith(" Level: 1   Health:")

        wait_for("the map", at_map)
        p.type("c")
        time.sleep(0.3)
        p.line("nope")
        p.wait_text("Wrong cheat!")
        wait_for("the answer wiped", lambda: "Wrong cheat!" not in p.screen())
        wait_for("the map", at_map)
        p.type("q")
        expect_menu(p)
        check("Level:" not in p.screen(), "the game left its screen behind")


def case_farewell(site, source):
    """The farewell stays on the terminal once the program has ended; the page offers a fresh run,
    which starts from a new program; a reload in the middle of a game starts afresh too."""
    with Browser(site) as p:
        p.line(LAUNCHER.exit)
        p.wait_text("Dovidjenja")
        shown = time.monotonic()
        wait_for("the program's end", lambda: p.driver.execute_script(
            "return lumanoPage.ended;") == 0, timeout=10)
        # The farewell's wait of 2500 ms is slept, not skipped.
        check(time.monotonic() - shown > 2.2, "the program ended before the farewell's wait")
        rows = p.rows()
        check(rows[8] == " " * 31 + " Dovidjenja " + FACE, f"farewell row 9: {rows[8]!r}")
        check(rows[10] == field(" by: Lucija, Marko i Nikola", 68), f"row 11: {rows[10]!r}")
        button = p.driver.find_element("id", "again-button")
        check(button.is_displayed(), "the page offers no fresh start")
        p.type("1", Keys.ENTER)  # the ended program takes no keys: the button has them
        time.sleep(0.3)
        check("Dovidjenja" in p.screen(), "the farewell did not stay")
        button.click()
        expect_menu(p)
        check("Dovidjenja" not in p.screen(), "the fresh run kept the old picture")
        check(p.driver.execute_script("return lumanoPage.runs;") == 2, "no second run")
        check(not button.is_displayed(), "the offer stays during the run")

        p.line("3")
        p.wait_text("Sto zelite uciniti?")
        p.driver.refresh()
        expect_menu(p)
        check("Sto zelite" not in p.screen(), "the reload kept the old game")


def exact(p, factor):
    """On the screen, each pixel of the surface is a `factor` x `factor` square of its colour."""
    width, height, canvas = p.canvas_bytes()
    shown_width, shown_height, shown = p.shown_canvas()
    check((shown_width, shown_height) == (width * factor, height * factor),
          f"shown {shown_width}x{shown_height} at factor {factor}")
    for y in range(shown_height):
        row = canvas[y // factor]
        want = bytes(b for x in range(width) for b in row[x * 3:x * 3 + 3] * factor)
        check(shown[y] == want, f"factor {factor}: the screen's row {y} differs from the surface")


def case_resize(site, source):
    """The canvas fits its place: whole factors while there is room, exact pixels at factor 1,
    smaller than the surface in a narrow page, and again on each resize."""
    with Browser(site, width=1800, height=1000) as p:
        p.line("2")
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        p.type("k")
        p.line("o")
        wait_for("the canvas shown", p.canvas_open)

        def size():
            return tuple(p.driver.execute_script(
                "const r = document.getElementById('canvas').getBoundingClientRect();"
                "return [r.width, r.height];"))

        wait_for("factor 1 in a page with room for it", lambda: size() == (826, 401))
        exact(p, 1)
        for width, height, want in [(2800, 1400, lambda w, h: (w, h) == (1652, 802)),
                                    (700, 500, lambda w, h: 0 < w < 826 and
                                     abs(w / h - 826 / 401) < 0.01),
                                    (1800, 1000, lambda w, h: (w, h) == (826, 401))]:
            p.driver.set_window_size(width, height)
            wait_for(f"the canvas fitted to a {width}x{height} window", lambda: want(*size()))
            if (width, height) == (2800, 1400):
                exact(p, 2)


TMUX_TO_SELENIUM = {"Enter": Keys.ENTER, "Right": Keys.ARROW_RIGHT}


def case_same_as_linux(site, source, lumano=None):
    """The page's terminal shows what the Linux program shows in tmux for the same keys: every
    cell's glyph and, where something is drawn, its colour (the launcher's face alone may differ,
    its colour is drawn at random)."""
    def web_screen(p):
        rows = [row.ljust(80) for row in p.rows()]
        return rows, [p.colours(y) for y in range(1, 26)]

    def linux_screen(s):
        return s.screen(), s.colours()

    def same(web, linux):
        (wrows, wcol), (lrows, lcol) = web, linux
        for y in range(25):
            if wrows[y] != lrows[y]:
                return f"row {y + 1}: page {wrows[y].rstrip()!r}, Linux {lrows[y].rstrip()!r}"
            for x in range(80):
                if wrows[y][x] == " " or (y, x) == (5, 49):
                    continue
                # The terminal's own colour is the console's 7 where the presenter left it.
                w = 7 if wcol[y][x] in (-1, None) else wcol[y][x]
                lc = 7 if lcol[y][x] is None else lcol[y][x]
                if w != lc:
                    return f"row {y + 1} column {x + 1}: colour {w} on the page, {lc} on Linux"
        return None

    steps = [
        ("the launcher menu", [], PROMPT),
        ("Sokoban's help", [("1", "Enter")], "S O K O B A N"),
        ("Sokoban's level 1", [("x",)], "Level: 1"),
        ("Sokoban's level 1 after a step and an arrow", [("a",), ("Right",)], "Level: 1"),
        ("the menu after Sokoban", [("q",)], PROMPT),
        ("the labyrinth's help", [("4", "Enter")], "L A B I R I N T"),
        ("the labyrinth's level 1", [("x",)], "Level: 1"),
        ("the menu after the labyrinth", [("q",)], PROMPT),
        ("the hangman's menu", [("3", "Enter")], "Sto zelite uciniti?"),
        ("the hangman's rules", [("1", "Enter")], "PRAVILA IGRE VJESALO"),
        ("the rules' dialog", [("k",)], "Zelite li se vratiti na menu?"),
        ("the hangman's exit dialog", [("y", "Enter"), ("3", "Enter")], "Jeste li sigurni"),
        ("the hangman's farewell", [("y", "Enter")], "Dovidjenja."),
        ("the menu after the hangman", [], PROMPT),
        ("the tic-tac-toe rules", [("2", "Enter")], "PRAVILA IGRE"),
        ("the sign question", [("k",)], "X ili O?"),
        ("a wrong sign", [("q", "Enter")], "Unijeli ste krivi znak!"),
    ]
    with Browser(site) as p, tmux.Session(lumano, os.path.join(source, "data")) as s:
        for what, keys, marker in steps:
            for group in keys:
                s.send_keys(*group)
                p.type(*(TMUX_TO_SELENIUM.get(k, k) for k in group))
            if marker:
                s.wait_for(marker)
                p.wait_text(marker)
            last = [None]

            def alike():
                last[0] = same(web_screen(p), linux_screen(s))
                return last[0] is None

            try:
                wait_for(what, alike, timeout=5)
            except AssertionError:
                raise AssertionError(f"{what}: {last[0]}") from None
            check(p.cursor() == s.cursor(), f"{what}: the cursor at {p.cursor()} on the page, "
                  f"{s.cursor()} on Linux")


def main():
    site, source, case = sys.argv[1:4]
    check(os.path.isfile(os.path.join(site, "lumano.wasm")), f"no web edition in {site}")
    globals()["case_" + case](site, source, *sys.argv[4:])
    print(f"web {case}: ok")


if __name__ == "__main__":
    main()
