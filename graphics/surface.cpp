// The in-memory drawing surface: a grid of palette colours 0-15 with lines, circles and 8x8 text.
#include "graphics/surface.h"

#include <SDL2_gfxPrimitives_font.h>

#include <algorithm>
#include <cstdlib>

namespace graph {

std::uint8_t GlyphRow(unsigned char ch, int row) {
  return gfxPrimitivesFontdata[static_cast<std::size_t>(ch) * kGlyphSize +
                               static_cast<std::size_t>(row)];
}

Surface::Surface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {
  // A fresh surface has never been shown, so all of it counts as changed.
  if (width_ > 0 && height_ > 0) changed_ = {0, 0, width_ - 1, height_ - 1};
}

void Surface::Touch(int x0, int y0, int x1, int y1) {
  if (changed_.Empty()) {
    changed_ = {x0, y0, x1, y1};
    return;
  }
  changed_.x0 = std::min(changed_.x0, x0);
  changed_.y0 = std::min(changed_.y0, y0);
  changed_.x1 = std::max(changed_.x1, x1);
  changed_.y1 = std::max(changed_.y1, y1);
}

void Surface::Plot(int x, int y, std::uint8_t colour) {
  if (!Contains(x, y)) return;
  pixels_[Index(x, y)] = colour;
  Touch(x, y, x, y);
}

void Surface::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  // Bresenham over the whole line; clipping pixel by pixel keeps the visible part exactly where
  // the unclipped line would put it.
  int dx = std::abs(x2 - x1);
  int dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    Plot(x, y, colour);
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Surface::DrawCircle(int cx, int cy, int radius, std::uint8_t colour) {
  if (radius < 0) return;
  // Midpoint circle: one octant computed, the other seven mirrored.
  int x = radius, y = 0;
  int err = 1 - radius;
  while (x >= y) {
    Plot(cx + x, cy + y, colour);
    Plot(cx + y, cy + x, colour);
    Plot(cx - y, cy + x, colour);
    Plot(cx - x, cy + y, colour);
    Plot(cx - x, cy - y, colour);
    Plot(cx - y, cy - x, colour);
    Plot(cx + y, cy - x, colour);
    Plot(cx + x, cy - y, colour);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void Surface::DrawText(int x, int y, std::string_view text, int size, std::uint8_t colour) {
  size = std::max(size, 1);
  const int cell = kGlyphSize * size;
  if (y >= height_ || y + cell <= 0) return;
  for (unsigned char ch : text) {
    if (x >= width_) break;
    if (x + cell > 0) {
      for (int row = 0; row < kGlyphSize; ++row) {
        std::uint8_t bits = GlyphRow(ch, row);
        for (int col = 0; col < kGlyphSize; ++col) {
          if (!(bits & (0x80 >> col))) continue;
          for (int py = 0; py < size; ++py) {
            for (int px = 0; px < size; ++px) {
              Plot(x + col * size + px, y + row * size + py, colour);
            }
          }
        }
      }
    }
    x += cell;
  }
}

Rect Surface::TakeChanged() {
  Rect taken = changed_;
  changed_ = Rect{};
  return taken;
}

}  // namespace graph
