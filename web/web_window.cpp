// The web edition's graphics window: the page's canvas, which receives the surface's pictures.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "graphics/window.h"
#include "graphics/window_protocol.h"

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
// What the picture shows, in words, for screen readers.
EM_JS(void, lumano_canvas_describe, (const char* text), {
  Module.lumanoCanvasDescribe(UTF8ToString(text));
});
// clang-format on

namespace graph::window {
namespace {

bool open = false;
std::vector<std::uint8_t> rgba;

}  // namespace

// The canvas is always there: a window can always come, at once.
bool Open() {
  lumano_canvas_open(wire::kWidth, wire::kHeight);
  open = true;
  return true;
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

// The canvas has nothing to say: the browser repaints it by itself, and keys reach the terminal.
void Pump() {}
// No process of its own: the canvas counts as running while it shows a picture, so that the
// console drops the idle hook with it.
bool Running() {
  return open;
}
bool Wanted() {
  return open;
}
bool Shown() {
  return open;
}
std::string DriverName() {
  return "canvas";
}
int WakeFd() {
  return -1;
}

void Describe(const std::string& text) {
  if (open) lumano_canvas_describe(text.c_str());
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
