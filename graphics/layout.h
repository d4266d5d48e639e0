// Where the window goes and how the picture fills it: plain arithmetic on rectangles, apart from
// any window system so that it can be tried on any screen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace graph::layout {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

// What a window manager adds around a window: border and title bar widths.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// What the desktop says about where the window may go.
struct Desk {
  std::optional<Box> terminal;  // the terminal's frame on the screen
  std::optional<Box> inner;     // the terminal's own window, where its cells are
  Frame frame;                  // the terminal's decorations: the window gets the same
  std::optional<Box> work;      // the desktop's free area (panels left out)
  std::optional<Box> monitor;   // the terminal's monitor, where the desktop tells it
  int dpi = 96;
};

// The terminal's cells on the screen and which of them hold the game's text: `area` is the
// rectangle of screen pixels its cols x rows cells fill.
struct Cells {
  Box area;
  int cols = 0, rows = 0;
  std::vector<std::uint8_t> text;  // cols x rows, row by row; non-zero where a cell holds text

  bool Known() const { return cols > 0 && rows > 0 && area.w > 0 && area.h > 0; }
  bool Text(int col, int row) const {
    return col >= 0 && row >= 0 && col < cols && row < rows &&
           text[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                static_cast<std::size_t>(col)] != 0;
  }
};

// How many of the terminal's text cells, or the cells next to them (a text is read with a little
// room around it), the rectangle `outer` of the screen covers.
int CoveredText(const Box& outer, const Cells& cells);

// The picture's whole-number enlargement a screen of `dpi` dots per inch calls for: 1 at 96, 2 at
// 192.
int NaturalFactor(int dpi);

// The window's client rectangle on a monitor whose free area (panels left out) is `work`: beside
// `terminal` in the largest area next to it, at `factor` where that fits, else at the largest
// whole factor that fits, else smoothly reduced to fit, down to half the picture. Where no area
// beside it is large enough for half the picture, half the picture where it covers the least of
// the terminal; where no terminal is known, the picture in the top-right corner. With the
// terminal's `cells` known, half the picture goes where it covers none of their text (and as
// little of the terminal as it can), else where it covers the least text.
Box Place(const Box& work, const std::optional<Box>& terminal, const Frame& frame, int factor,
          const Cells* cells = nullptr);

// Whether the two rectangles share a pixel.
bool Overlap(const Box& a, const Box& b);

// The rectangle the window with client `client` takes with its window manager's `frame` around.
Box Framed(const Box& client, const Frame& frame);

// The part of a w x h window the picture fills, centred: a whole-number enlargement where the
// window is larger, else reduced to fit; the shape always kept.
Box Fit(int w, int h);

}  // namespace graph::layout
