"""Takes the README's pictures of the web edition from real runs: a tic-tac-toe match won in
headless Chromium, the terminal and the canvas side by side, and the same match won by taps on the
keys of an upright phone (run by hand after scripts/web).

    /usr/bin/python3 web/screenshot.py [build-web] [docs/pictures/web-page.png]
                                       [docs/pictures/web-phone.png]
"""

import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)  # the checkout, for drivers/
from drivers import page as web  # noqa: E402
from drivers.menu import MENU  # noqa: E402


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "pictures",
                                                              "web-page.png")
    phone_out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "docs", "pictures",
                                                                    "web-phone.png")
    server, driver = web.Server(site), web.chromium(width=1680, height=760)
    try:
        driver.get(server.url)
        p = web.Page(driver)
        p.wait_text("Koju igru zelite?")
        p.line(MENU.choice("Krizic kruzic"))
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

    with web.Phone(site, (390, 844), pixel_ratio=2) as p:
        for name in (MENU.choice("Krizic kruzic"), "enter"):
            web.key(p.driver, name)
        p.wait_text("KRIZIC KRUZIC - PRAVILA IGRE")
        web.key(p.driver, "c")
        p.wait_text("Zelite li biti X ili O?")
        web.key(p.driver, "x")
        web.key(p.driver, "enter")
        for y, cell in zip(range(4, 14, 2), "14253"):
            web.wait_for(f"prompt on row {y}", lambda: p.rows()[y - 1].strip().endswith(":"))
            web.key(p.driver, cell)
            web.key(p.driver, "enter")
        p.wait_text("Igrac 2 je luzerrrrr!!!")
        time.sleep(0.5)
        p.driver.save_screenshot(phone_out)
        print(f"web/screenshot.py: {phone_out}")


if __name__ == "__main__":
    main()
