#!/usr/bin/env python3
"""The picture scaled to fit its window, its shape kept, checked from screenshots: at 192 dots per
inch on a 3840 x 2160 screen the window shows the surface at factor 2, every pixel a 2 x 2 block of
its palette colour; a window made smaller than the picture (as a 679 pixel tile on 1366 x 768 by
a tiling window manager that does not float it) shows all of it reduced, nothing cut; one made
larger shows it at the largest whole factor, centred.

Usage: window_scale_e2e.py <window driver>
"""

import os
import subprocess
import sys
import tempfile
import time

from drivers import tmux as lt
from drivers import window_desk as wd
from drivers.tmux import check

PALETTE = [
    (0, 0, 0), (0, 0, 168), (0, 168, 0), (0, 168, 168),
    (168, 0, 0), (168, 0, 168), (168, 84, 0), (168, 168, 168),
    (84, 84, 84), (84, 84, 252), (84, 252, 84), (84, 252, 252),
    (252, 84, 84), (252, 84, 252), (252, 252, 84), (252, 252, 252),
]
W, H = 826, 401


class Driver:
    def __init__(self, driver, screen, work):
        self.dump = os.path.join(work, "surface.bin")
        self.process = subprocess.Popen([driver, self.dump], env=screen.env(),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        fields = self.process.stdout.readline().decode().split()
        check(fields[:2] == ["ready", "first"] and fields[-1] == "1",
              "the driver has no window: %s" % fields)
        with open(self.dump, "rb") as f:
            self.pixels = f.read()
        check(len(self.pixels) == W * H, "the surface is not %dx%d" % (W, H))

    def close(self):
        self.process.stdin.write(b"q")
        self.process.stdin.flush()
        self.process.wait(timeout=20)


def drawn_box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def lit(pixel):
    return sum(pixel) > 60


def factor_two(driver_path, work):
    with lt.Display(3840, 2160, dpi=192) as screen:
        d = Driver(driver_path, screen, work)
        try:
            window = wd.wait("the window", screen.window_id)
            x, y, w, h = wd.client(screen.name, window)
            check((w, h) == (2 * W, 2 * H), "the window at 192 dpi is %dx%d, not %dx%d"
                  % (w, h, 2 * W, 2 * H))
            shot = screen.screenshot()
            bad = []
            for sy in range(H):
                for sx in range(W):
                    want = PALETTE[d.pixels[sy * W + sx]]
                    for dy in (0, 1):
                        for dx in (0, 1):
                            got = shot.pixel(x + 2 * sx + dx, y + 2 * sy + dy)
                            if got != want:
                                bad.append((2 * sx + dx, 2 * sy + dy, got, want))
            check(not bad, "%d screen pixels differ from the surface at factor 2: %s"
                  % (len(bad), bad[:5]))
        finally:
            d.close()


def resized(driver_path, work, size, tile):
    # No window manager: the window is of a fixed size, which openbox keeps; a tiling window
    # manager that does not float it sizes it as it likes, as the resize here does.
    with lt.Display(*size, wm=False) as screen:
        d = Driver(driver_path, screen, work)
        try:
            window = wd.wait("the window", screen.window_id)
            subprocess.run(["xdotool", "windowmove", "--sync", str(window), "0", "0"],
                           env=screen.env(), check=True)
            subprocess.run(["xdotool", "windowsize", "--sync", str(window), str(tile[0]),
                            str(tile[1])], env=screen.env(), check=True)
            x, y, w, h = wd.wait("the new size", lambda: (
                lambda c: c if c and c[2:] == tile else None)(wd.client(screen.name, window)))
            surface = [(sx, sy) for sy in range(H) for sx in range(W) if d.pixels[sy * W + sx]]
            sx0, sy0, sx1, sy1 = drawn_box(surface)
            if w >= W and h >= H:
                k = min(w // W, h // H)
                vw, vh = W * k, H * k
            else:
                k = 0
                vw, vh = (w, w * H // W) if w * H <= h * W else (h * W // H, h)
            vx, vy = x + (w - vw) // 2, y + (h - vh) // 2
            scale = vw / W
            # Where the drawing's corners must fall on the screen, give or take the rounding.
            want = (vx + sx0 * scale, vy + sy0 * scale, vx + (sx1 + 1) * scale - 1,
                    vy + (sy1 + 1) * scale - 1)

            def close_enough():
                shot = screen.screenshot()
                points = [(px, py) for py in range(y, y + h) for px in range(x, x + w)
                          if lit(shot.pixel(px, py))]
                got = drawn_box(points) if points else None
                return got if got and all(abs(a - b) <= 2 for a, b in zip(got, want)) else None

            deadline = time.monotonic() + 20
            while not close_enough():
                check(time.monotonic() < deadline, "the drawing in the %dx%d window is not at %s"
                      % (w, h, tuple(round(v) for v in want)))
                time.sleep(0.2)
            if k:
                shot = screen.screenshot()
                for sx, sy in ((0, 0), (420, 100), (600, 250), (825, 100), (420, 400)):
                    check(shot.pixel(vx + sx * k, vy + sy * k) == PALETTE[d.pixels[sy * W + sx]],
                          "surface pixel %d,%d not at factor %d" % (sx, sy, k))
        finally:
            d.close()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    with tempfile.TemporaryDirectory() as work:
        try:
            factor_two(sys.argv[1], work)
            resized(sys.argv[1], work, (1366, 768), (679, 700))
            resized(sys.argv[1], work, (1366, 768), (1300, 600))
        except lt.Failure as failure:
            print("FAIL: %s" % failure)
            return 1
    print("window scale end-to-end test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
