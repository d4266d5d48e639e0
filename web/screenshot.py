"""Takes the README's picture of the web edition from a real run: a tic-tac-toe match won in
headless Chromium, the terminal and the canvas side by side (run by hand after scripts/web).

    /usr/bin/python3 web/screenshot.py [build-web] [docs/pictures/web-page.png]
"""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import page as web  # noqa: E402


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "pictures",
                                                              "web-page.png")
    server, driver = web.Server(site), web.chromium(width=1680, height=760)
    try:
        driver.get(server.url)
        p = web.Page(driver)
        p.wait_text("Koju igru zelite?")
        p.line("2")
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        p.type("k")
        p.wait_text("Zelite li biti X ili O?")
        p.line("x")
        for y, cell in zip(range(4, 14, 2), "14253"):
            web.wait_for(f"prompt on row {y}", lambda: p.rows()[y - 1].strip().endswith(":"))
            p.line(cell)
        p.wait_text("Igrac 2 je luzerrrrr!!!")
        time.sleep(0.5)
        driver.save_screenshot(out)
        print(f"web/screenshot.py: {out}")
    finally:
        web.quit_browser(driver)
        server.close()


if __name__ == "__main__":
    main()
