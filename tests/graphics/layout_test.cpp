// Where the window goes and how the picture fills it, on screens of every shape: the window's
// frame never covers the terminal where there is room, stays inside the free area, and keeps the
// picture's shape.
#include "graphics/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using graph::layout::Box;
using graph::layout::Fit;
using graph::layout::Frame;
using graph::layout::Framed;
using graph::layout::NaturalFactor;
using graph::layout::Overlap;
using graph::layout::Place;

constexpr int kW = 826, kH = 401;
constexpr Frame kOpenbox{1, 1, 20, 1};

// The frame around a client at `b` wherever the window manager puts it: at the position asked
// for, or around the client there.
Box Outer(const Box& b, const Frame& f) {
  return {b.x - f.left, b.y - f.top, b.w + 2 * f.left + f.right, b.h + 2 * f.top + f.bottom};
}

bool Inside(const Box& a, const Box& b) {
  return b.x <= a.x && b.y <= a.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

std::string Str(const Box& b) {
  return std::to_string(b.w) + "x" + std::to_string(b.h) + "+" + std::to_string(b.x) + "+" +
         std::to_string(b.y);
}

TEST(Layout, NaturalFactorFollowsTheDotsPerInch) {
  for (auto [dpi, factor] :
       {std::pair{72, 1}, {96, 1}, {120, 1}, {144, 1}, {168, 2}, {192, 2}, {288, 3}, {384, 4}}) {
    EXPECT_EQ(NaturalFactor(dpi), factor) << dpi << " dpi";
  }
}

TEST(Layout, FitKeepsTheShapeWholeFactorsUpSmoothDown) {
  struct Case {
    int w, h;
    Box want;
  };
  const Case cases[] = {
      {kW, kH, {0, 0, kW, kH}},                            // factor 1, pixel for pixel
      {2 * kW, 2 * kH, {0, 0, 2 * kW, 2 * kH}},            // factor 2
      {2 * kW + 99, 2 * kH + 5, {49, 2, 2 * kW, 2 * kH}},  // the rest split round it
      {1919, 1000, {133, 99, 2 * kW, 2 * kH}},             // 2.3 x: whole factor 2
      {679, 700, {0, 185, 679, 329}},                      // a narrow tile: reduced to its width
      {1000, 300, {191, 0, 617, 300}},                     // a low window: reduced to its height
      {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(Fit(c.w, c.h)), Str(c.want)) << c.w << "x" << c.h;
  }
}

struct PlaceCase {
  const char* name;
  Box work;
  std::optional<Box> terminal;
  int factor;
  Box want_size;  // w and h only
};

TEST(Layout, BesideTheTerminalWhereThereIsRoom) {
  const Box screen{0, 0, 1280, 1024};
  const PlaceCase cases[] = {
      {"terminal top-left", screen, Box{0, 0, 500, 360}, 1, {0, 0, kW, kH}},
      {"terminal top-right", screen, Box{780, 0, 500, 360}, 1, {0, 0, kW, kH}},
      {"terminal bottom-left", screen, Box{0, 664, 500, 360}, 1, {0, 0, kW, kH}},
      {"terminal bottom-right", screen, Box{780, 664, 500, 360}, 1, {0, 0, kW, kH}},
      {"terminal tall on the left", screen, Box{0, 0, 400, 1024}, 1, {0, 0, kW, kH}},
      {"terminal in the middle", screen, Box{380, 300, 500, 360}, 1, {0, 0, 665, 323}},
      {"panel at the top", Box{0, 30, 1280, 994}, Box{0, 30, 500, 360}, 1, {0, 0, kW, kH}},
      {"second monitor", Box{1920, 0, 1920, 1080}, Box{1920, 0, 800, 600}, 1, {0, 0, kW, kH}},
      {"192 dpi", Box{0, 0, 3840, 2160}, Box{0, 0, 1000, 700}, 2, {0, 0, 2 * kW, 2 * kH}},
      {"192 dpi, little room", Box{0, 0, 3840, 2160}, Box{0, 0, 2900, 2160}, 2, {0, 0, kW, kH}},
      {"terminal off the work area", screen, Box{-600, -600, 500, 300}, 1, {0, 0, kW, kH}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Box win = Place(c.work, c.terminal, kOpenbox, c.factor);
    EXPECT_EQ(win.w, c.want_size.w);
    EXPECT_EQ(win.h, c.want_size.h);
    EXPECT_TRUE(Inside(Outer(win, kOpenbox), c.work)) << Str(win);
    EXPECT_FALSE(Overlap(Outer(win, kOpenbox), *c.terminal)) << Str(win);
  }
}

TEST(Layout, WithoutRoomOrTerminalWhatHidesTheLeast) {
  const Box screen{0, 0, 1024, 768};
  // A terminal filling nearly all of it: half the picture, in the corner where the window covers
  // the least of it.
  const Box big{0, 0, 910, 670};
  const Box win = Place(screen, big, kOpenbox, 1);
  EXPECT_EQ(Str(win), Str(Box{win.x, win.y, 413, 200}));
  EXPECT_TRUE(Inside(Outer(win, kOpenbox), screen));
  // Of the four corners, the bottom-right one covers the least of a terminal at the top left.
  EXPECT_EQ(win.x, 1024 - 413 - kOpenbox.left - kOpenbox.right);
  EXPECT_EQ(win.y, 768 - 200 - kOpenbox.top - kOpenbox.bottom);
  // At 192 dpi, half the picture at factor 2.
  const Box hidpi = Place(Box{0, 0, 2048, 1536}, Box{0, 0, 1820, 1340}, kOpenbox, 2);
  EXPECT_EQ(Str(hidpi), Str(Box{hidpi.x, hidpi.y, kW, kH}));
  // A small screen with the terminal in its middle: half the picture still, never more.
  const Box middle = Place(Box{0, 0, 1024, 600}, Box{262, 129, 500, 345}, kOpenbox, 1);
  EXPECT_EQ(middle.w, 413);
  EXPECT_TRUE(Inside(Outer(middle, kOpenbox), Box{0, 0, 1024, 600})) << Str(middle);

  // No terminal known: the top-right corner, at the screen's own factor.
  const Box none = Place(Box{0, 0, 1920, 1080}, std::nullopt, kOpenbox, 1);
  EXPECT_EQ(none.x + none.w + kOpenbox.left + kOpenbox.right, 1920);
  EXPECT_EQ(none.y, kOpenbox.top);
  EXPECT_EQ(none.w, kW);

  // A screen smaller than the picture: all of it reduced, inside the screen.
  const Box tiny = Place(Box{0, 0, 640, 480}, std::nullopt, kOpenbox, 1);
  EXPECT_TRUE(Inside(Outer(tiny, kOpenbox), Box{0, 0, 640, 480})) << Str(tiny);
  EXPECT_LE(std::abs(tiny.w * kH - tiny.h * kW), kW) << "shape kept: " << Str(tiny);
}

// A terminal of cols x rows cells of cw x ch pixels at (x, y), the lines of `text` written from
// its top-left cell.
graph::layout::Cells Terminal(int x, int y, int cols, int rows, int cw, int ch,
                              std::initializer_list<std::string> text) {
  graph::layout::Cells cells;
  cells.area = Box{x, y, cols * cw, rows * ch};
  cells.cols = cols;
  cells.rows = rows;
  cells.text.assign(static_cast<std::size_t>(cols * rows), 0);
  int row = 0;
  for (const std::string& line : text) {
    for (int col = 0; col < static_cast<int>(line.size()) && col < cols; ++col) {
      if (line[static_cast<std::size_t>(col)] != ' ')
        cells.text[static_cast<std::size_t>(row * cols + col)] = 1;
    }
    ++row;
  }
  return cells;
}

TEST(Layout, OverTheCellsTheScreenLeavesEmpty) {
  // A tic-tac-toe match as it ends: heading on row 2, moves on rows 4-12, verdict on 14-16.
  const std::initializer_list<std::string> match = {
      "", "                       Unosite pozicije od 1 do 9",
      "", "                              Prvi igrac: 1",
      "", "                              Drugi igrac: 4",
      "", "                              Prvi igrac: 2",
      "", "                              Drugi igrac: 5",
      "", "                              Prvi igrac: 3",
      "", "                               Igrac 1 je pobjedio",
      "", "                               Igrac 2 je luzerrrrr!!!",
  };
  struct Case {
    const char* name;
    Box work;
    Box terminal;  // the frame
    graph::layout::Cells cells;
  };
  const Case cases[] = {
      // 800 x 600, a maximised xterm in an 11 pt font: 88 x 33 cells of 9 x 17 under a title.
      {"maximised on 800 x 600", Box{0, 0, 800, 600}, Box{0, 0, 800, 600},
       Terminal(2, 23, 88, 33, 9, 17, match)},
      {"maximised on 1024 x 768", Box{0, 0, 1024, 768}, Box{0, 0, 1024, 768},
       Terminal(2, 23, 113, 43, 9, 17, match)},
      // A tiling desktop's terminal over the whole screen.
      {"tiled on 1366 x 768", Box{0, 0, 1366, 768}, Box{0, 0, 1366, 768},
       Terminal(0, 0, 151, 45, 9, 17, match)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box win = Place(c.work, c.terminal, kOpenbox, 1, &c.cells);
    EXPECT_EQ(graph::layout::CoveredText(Framed(win, kOpenbox), c.cells), 0) << Str(win);
    EXPECT_TRUE(Inside(Outer(win, kOpenbox), c.work)) << Str(win);
    EXPECT_EQ(win.w, 413);
  }
  // Where every place covers text, the one that covers the least.
  const graph::layout::Cells full = Terminal(
      0, 0, 88, 35, 9, 17,
      {std::string(88, 'x'), std::string(88, 'x'), std::string(40, 'x'), std::string(40, 'x')});
  const Box least = Place(Box{0, 0, 800, 600}, Box{0, 0, 800, 600}, kOpenbox, 1, &full);
  EXPECT_EQ(graph::layout::CoveredText(Framed(least, kOpenbox), full), 0) << Str(least);
  // Text on every row but the last four: no place is free, the bottom is the least bad.
  graph::layout::Cells crowded = Terminal(0, 0, 88, 35, 9, 17, {});
  for (std::size_t i = 0; i < 31 * 88; ++i) crowded.text[i] = 1;
  const Box bottom = Place(Box{0, 0, 800, 600}, Box{0, 0, 800, 600}, kOpenbox, 1, &crowded);
  const Box top{kOpenbox.left, kOpenbox.top, 413, 200};
  EXPECT_LT(graph::layout::CoveredText(Framed(bottom, kOpenbox), crowded),
            graph::layout::CoveredText(Framed(top, kOpenbox), crowded))
      << Str(bottom);
}

TEST(Layout, CoveredTextCountsTheCellsAroundTheTextToo) {
  const graph::layout::Cells cells = Terminal(100, 50, 10, 5, 10, 20, {"", "   x"});
  // Cell (3, 1) holds text: a rectangle over it, next to it, and one cell away.
  EXPECT_EQ(graph::layout::CoveredText(Box{130, 70, 10, 20}, cells), 1);
  EXPECT_EQ(graph::layout::CoveredText(Box{140, 90, 10, 20}, cells), 1);
  EXPECT_EQ(graph::layout::CoveredText(Box{150, 110, 10, 20}, cells), 0);
  EXPECT_EQ(graph::layout::CoveredText(Box{0, 0, 100, 50}, cells), 0);  // outside the grid
}

}  // namespace
