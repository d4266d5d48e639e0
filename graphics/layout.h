// Where the window goes and how the picture fills it: plain arithmetic on rectangles, apart from
// any window system so that it can be tried on any screen.
#pragma once

#include <optional>

namespace graph::layout {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

// What a window manager adds around a window: border and title bar widths.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The picture's whole-number enlargement a screen of `dpi` dots per inch calls for: 1 at 96, 2 at
// 192.
int NaturalFactor(int dpi);

// The window's client rectangle on a monitor whose free area (panels left out) is `work`: beside
// `terminal` in the largest area next to it, at `factor` where that fits, else at the largest
// whole factor that fits, else smoothly reduced to fit, down to half the picture. Where no area
// beside it is large enough for half the picture, half the picture where it covers the least of
// the terminal; where no terminal is known, the picture in the top-right corner.
Box Place(const Box& work, const std::optional<Box>& terminal, const Frame& frame, int factor);

// The part of a w x h window the picture fills, centred: a whole-number enlargement where the
// window is larger, else reduced to fit; the shape always kept.
Box Fit(int w, int h);

}  // namespace graph::layout
