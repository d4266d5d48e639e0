// Where the window goes and how the picture fills it: plain arithmetic on rectangles.
#include "graphics/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "graphics/window_protocol.h"

namespace graph::layout {
namespace {

constexpr int kW = wire::kWidth;
constexpr int kH = wire::kHeight;
// An area beside the terminal that takes the picture at half its size or more is still better
// than covering the terminal.
constexpr double kLeastBeside = 0.5;

long long Area(const Box& b) {
  return b.w > 0 && b.h > 0 ? static_cast<long long>(b.w) * b.h : 0;
}

Box Intersection(const Box& a, const Box& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// The window manager may put a window's frame at the position asked for, or the client there
// with the frame around it: the client is kept far enough in for both to stay inside the area.
int PadW(const Frame& f) {
  return 2 * f.left + f.right;
}
int PadH(const Frame& f) {
  return 2 * f.top + f.bottom;
}

// The picture's size in an area of w x h, enlarged by at most `factor`.
Box Sized(int w, int h, int factor) {
  if (w >= kW && h >= kH) {
    const int k = std::clamp(std::min(w / kW, h / kH), 1, std::max(factor, 1));
    return {0, 0, kW * k, kH * k};
  }
  Box fit = Fit(std::max(w, 1), std::max(h, 1));
  return {0, 0, fit.w, fit.h};
}

double Scale(int w, int h) {
  return std::min(static_cast<double>(w) / kW, static_cast<double>(h) / kH);
}

// Counts of text cells in any range of cells, each in constant time.
class TextCounts {
 public:
  explicit TextCounts(const Cells& cells)
      : cells_(cells), sums_(static_cast<std::size_t>((cells.cols + 1) * (cells.rows + 1)), 0) {
    for (int r = 0; r < cells.rows; ++r) {
      for (int c = 0; c < cells.cols; ++c) {
        At(c + 1, r + 1) = At(c, r + 1) + At(c + 1, r) - At(c, r) + (cells.Text(c, r) ? 1 : 0);
        if (cells.Text(c, r)) {
          first_col_ = std::min(first_col_, c);
          last_col_ = std::max(last_col_, c);
          first_row_ = std::min(first_row_, r);
          last_row_ = std::max(last_row_, r);
        }
      }
    }
  }

  // The cells `outer` covers, widened by one on every side (the room a text needs around it):
  // first and last column and row, clipped to the grid; false when it covers none of them.
  bool Range(const Box& outer, int& c0, int& r0, int& c1, int& r1) const {
    const Box& a = cells_.area;
    const double cw = static_cast<double>(a.w) / cells_.cols;
    const double ch = static_cast<double>(a.h) / cells_.rows;
    if (outer.w <= 0 || outer.h <= 0) return false;
    c0 = static_cast<int>(std::floor((outer.x - a.x) / cw)) - 1;
    c1 = static_cast<int>(std::floor((outer.x + outer.w - 1 - a.x) / cw)) + 1;
    r0 = static_cast<int>(std::floor((outer.y - a.y) / ch)) - 1;
    r1 = static_cast<int>(std::floor((outer.y + outer.h - 1 - a.y) / ch)) + 1;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, cells_.cols - 1);
    r1 = std::min(r1, cells_.rows - 1);
    return c0 <= c1 && r0 <= r1;
  }

  int Covered(const Box& outer) const {
    int c0, r0, c1, r1;
    if (!Range(outer, c0, r0, c1, r1)) return 0;
    return At(c1 + 1, r1 + 1) - At(c0, r1 + 1) - At(c1 + 1, r0) + At(c0, r0);
  }

  // How many cells lie between `outer` and the nearest text: 0 where it touches or covers some.
  int Distance(const Box& outer) const {
    if (last_col_ < 0) return 1 << 20;
    int c0, r0, c1, r1;
    if (!Range(outer, c0, r0, c1, r1)) return 1 << 20;
    return std::max({first_col_ - c1, c0 - last_col_, first_row_ - r1, r0 - last_row_, 0});
  }

 private:
  int& At(int c, int r) { return sums_[static_cast<std::size_t>(r * (cells_.cols + 1) + c)]; }
  int At(int c, int r) const { return sums_[static_cast<std::size_t>(r * (cells_.cols + 1) + c)]; }

  const Cells& cells_;
  std::vector<int> sums_;
  int first_col_ = 1 << 20, last_col_ = -1, first_row_ = 1 << 20, last_row_ = -1;
};

}  // namespace

bool Overlap(const Box& a, const Box& b) {
  return Area(Intersection(a, b)) > 0;
}

Box Framed(const Box& client, const Frame& frame) {
  return {client.x - frame.left, client.y - frame.top, client.w + frame.left + frame.right,
          client.h + frame.top + frame.bottom};
}

int CoveredText(const Box& outer, const Cells& cells) {
  if (!cells.Known()) return 0;
  return TextCounts(cells).Covered(outer);
}

int NaturalFactor(int dpi) {
  return std::max(1, (dpi + 47) / 96);
}

Box Fit(int w, int h) {
  Box box;
  if (w >= kW && h >= kH) {
    const int k = std::min(w / kW, h / kH);
    box.w = kW * k;
    box.h = kH * k;
  } else if (static_cast<long long>(w) * kH <= static_cast<long long>(h) * kW) {
    box.w = std::max(w, 1);
    box.h = std::max(static_cast<int>(static_cast<long long>(w) * kH / kW), 1);
  } else {
    box.h = std::max(h, 1);
    box.w = std::max(static_cast<int>(static_cast<long long>(h) * kW / kH), 1);
  }
  box.x = (w - box.w) / 2;
  box.y = (h - box.h) / 2;
  return box;
}

Box Place(const Box& work, const std::optional<Box>& terminal, const Frame& frame, int factor,
          const Cells* cells) {
  const int pad_w = PadW(frame), pad_h = PadH(frame);
  const Box term = terminal ? Intersection(*terminal, work) : Box{};

  if (Area(term) > 0) {
    // The four areas beside the terminal, each as wide or high as the free area allows.
    const int right_x = term.x + term.w, below_y = term.y + term.h;
    enum Side { kLeft, kRight, kAbove, kBelow };
    const std::array<Box, 4> sides = {{
        {work.x, work.y, term.x - work.x, work.h},
        {right_x, work.y, work.x + work.w - right_x, work.h},
        {work.x, work.y, work.w, term.y - work.y},
        {work.x, below_y, work.w, work.y + work.h - below_y},
    }};
    int best = -1;
    double best_scale = 0;
    for (int i = 0; i < 4; ++i) {
      const double scale = Scale(sides[i].w - pad_w, sides[i].h - pad_h);
      if (best < 0 || scale > best_scale ||
          (scale == best_scale && Area(sides[i]) > Area(sides[best]))) {
        best = i;
        best_scale = scale;
      }
    }
    if (best_scale >= kLeastBeside) {
      const Box side = sides[best];
      Box win = Sized(side.w - pad_w, side.h - pad_h, factor);
      // Next to the terminal, level with its top (or its left edge above and below it).
      const int lo_x = side.x + frame.left,
                hi_x = side.x + side.w - win.w - frame.left - frame.right;
      const int lo_y = side.y + frame.top,
                hi_y = side.y + side.h - win.h - frame.top - frame.bottom;
      switch (best) {
        case kLeft:
          win.x = hi_x;
          win.y = std::clamp(term.y + frame.top, lo_y, hi_y);
          break;
        case kRight:
          win.x = lo_x;
          win.y = std::clamp(term.y + frame.top, lo_y, hi_y);
          break;
        case kAbove:
          win.y = hi_y;
          win.x = std::clamp(term.x + frame.left, lo_x, hi_x);
          break;
        default:
          win.y = lo_y;
          win.x = std::clamp(term.x + frame.left, lo_x, hi_x);
          break;
      }
      return win;
    }
  }

  // No room beside it even for half the picture: half the picture at the screen's own factor
  // (less would be too small to read), in the corner of the area that covers the least of the
  // terminal. No terminal known: the picture at the screen's own factor, or as large as the area
  // takes, in the top-right corner (also where corners tie).
  const int half_w = (kW * std::max(factor, 1) + 1) / 2,
            half_h = (kH * std::max(factor, 1) + 1) / 2;
  Box win = Area(term) > 0
                ? Sized(std::min(work.w - pad_w, half_w), std::min(work.h - pad_h, half_h), 1)
                : Sized(work.w - pad_w, work.h - pad_h, factor);
  const int left = work.x + frame.left, right = work.x + work.w - win.w - frame.left - frame.right;
  const int top = work.y + frame.top, bottom = work.y + work.h - win.h - frame.top - frame.bottom;
  if (Area(term) > 0 && cells && cells->Known()) {
    // Where the text is known: the place that covers the least of it (none, where the screen
    // leaves room), then the least of the terminal, then the farthest from the text; the
    // corners first among equals, the top-right one before the others.
    const TextCounts counts(*cells);
    std::tuple<int, long long, int> best{1 << 30, 0, 0};
    bool found = false;
    auto consider = [&](int x, int y) {
      x = std::clamp(x, left, std::max(left, right));
      y = std::clamp(y, top, std::max(top, bottom));
      const Box outer = Framed({x, y, win.w, win.h}, frame);
      const std::tuple<int, long long, int> score{
          counts.Covered(outer), Area(Intersection(outer, term)), -counts.Distance(outer)};
      if (!found || score < best) {
        best = score;
        found = true;
        win.x = x;
        win.y = y;
      }
    };
    for (auto [x, y] : std::array<std::array<int, 2>, 4>{
             {{right, top}, {right, bottom}, {left, bottom}, {left, top}}}) {
      consider(x, y);
    }
    constexpr int kStep = 16;
    for (int y = top; y <= bottom; y += kStep) {
      for (int x = left; x <= right; x += kStep) consider(x, y);
      consider(right, y);
    }
    for (int x = left; x <= right; x += kStep) consider(x, bottom);
    return win;
  }
  const std::array<std::array<int, 2>, 4> corners = {
      {{right, top}, {left, top}, {right, bottom}, {left, bottom}}};
  long long least = -1;
  for (const auto& [x, y] : corners) {
    const Box outer{x - frame.left, y - frame.top, win.w + pad_w, win.h + pad_h};
    const long long covered = Area(Intersection(outer, term));
    if (least < 0 || covered < least) {
      least = covered;
      win.x = x;
      win.y = y;
    }
  }
  return win;
}

}  // namespace graph::layout
