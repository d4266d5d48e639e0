// The in-memory drawing surface: a grid of palette colours 0-15 with lines, circles and 8x8 text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace graph {

struct Rgb {
  std::uint8_t r, g, b;
};

// Red, green and blue levels of the sixteen colours, in colour order.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0},
    {0, 0, 168},
    {0, 168, 0},
    {0, 168, 168},
    {168, 0, 0},
    {168, 0, 168},
    {168, 84, 0},
    {168, 168, 168},
    {84, 84, 84},
    {84, 84, 252},
    {84, 252, 84},
    {84, 252, 252},
    {252, 84, 84},
    {252, 84, 252},
    {252, 252, 84},
    {252, 252, 252},
}};

// Edge length of a glyph of the built-in font at size 1.
inline constexpr int kGlyphSize = 8;

// One row of the built-in 8x8 font: bit 7 is the leftmost pixel.
std::uint8_t GlyphRow(unsigned char ch, int row);

// A rectangle by its inclusive corners; empty when x0 > x1.
struct Rect {
  int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  bool Empty() const { return x0 > x1 || y0 > y1; }
  int W() const { return Empty() ? 0 : x1 - x0 + 1; }
  int H() const { return Empty() ? 0 : y1 - y0 + 1; }
};

class Surface {
 public:
  Surface() = default;
  // All pixels colour 0.
  Surface(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Colour of a pixel; -1 outside.
  int At(int x, int y) const { return Contains(x, y) ? pixels_[Index(x, y)] : -1; }
  const std::uint8_t* Row(int y) const { return pixels_.data() + Index(0, y); }

  // Every operation clips to the surface, whatever the coordinates.
  void Plot(int x, int y, std::uint8_t colour);
  // One pixel wide, both ends included.
  void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour);
  // One pixel wide outline; radius 0 is the centre pixel alone.
  void DrawCircle(int cx, int cy, int radius, std::uint8_t colour);
  // Each character an (8 * size)-pixel square cell, cells side by side; only glyph pixels are set.
  void DrawText(int x, int y, std::string_view text, int size, std::uint8_t colour);

  // The part changed since the last call (empty if none), so showing it can skip the rest.
  Rect TakeChanged();

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  void Touch(int x0, int y0, int x1, int y1);

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  Rect changed_;
};

}  // namespace graph
