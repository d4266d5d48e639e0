// The web edition's graphics window: the page's canvas, which receives the surface's pictures.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "graphics/window.h"

// The page's side (page.js): the canvas beside the terminal.
// clang-format off
EM_JS(void, lumano_canvas_open, (int width, int height), {
  Module.lumanoCanvasOpen(width, height);
});
// Puts `width` x `height` RGBA pixels at (x, y).
EM_JS(void, lumano_canvas_put, (const std::uint8_t* rgba, int x, int y, int width, int height), {
  Module.lumanoCanvasPut(HEAPU8.subarray(rgba, rgba + width * height * 4), x, y, width, height);
});
EM_JS(void, lumano_canvas_close, (), { Module.lumanoCanvasClose(); });
// clang-format on

namespace graph::window {
namespace {

// The smallest surface that holds everything the games draw; the page scales it to fit.
constexpr int kWidth = 826;
constexpr int kHeight = 401;

bool open = false;
std::vector<std::uint8_t> rgba;

}  // namespace

bool Start() {
  return true;
}
Size DesktopSize() {
  return {kWidth, kHeight};
}
std::string DriverName() {
  return "canvas";
}

bool Open(const Surface& surface) {
  lumano_canvas_open(surface.Width(), surface.Height());
  open = true;
  Show(surface, Rect{0, 0, surface.Width() - 1, surface.Height() - 1});
  return true;
}

bool IsOpen() {
  return open;
}

void Show(const Surface& surface, const Rect& changed) {
  if (!open || changed.Empty()) return;
  Rect r = changed;
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, surface.Width() - 1);
  r.y1 = std::min(r.y1, surface.Height() - 1);
  if (r.Empty()) return;
  rgba.resize(static_cast<std::size_t>(r.W()) * static_cast<std::size_t>(r.H()) * 4);
  std::uint8_t* out = rgba.data();
  for (int y = r.y0; y <= r.y1; ++y) {
    const std::uint8_t* row = surface.Row(y);
    for (int x = r.x0; x <= r.x1; ++x) {
      const Rgb& c = kPalette[row[x] & 15];
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
      *out++ = 255;
    }
  }
  lumano_canvas_put(rgba.data(), r.x0, r.y0, r.W(), r.H());
}

// The canvas needs no event handling: the browser repaints it by itself.
void Pump(const Surface&) {}
int WakeFd() {
  return -1;
}

void Close() {
  if (!open) return;
  open = false;
  lumano_canvas_close();
}

void Stop() {
  Close();
}

}  // namespace graph::window
