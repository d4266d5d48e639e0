// Pixel tests of the graphics services on the surface alone, and opening without a display.
#include "graphics/graph.h"

#include <SDL2_gfxPrimitives_font.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = std::pair<int, int>;

void Open() {
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
}

// Every pixel that is not colour 0.
std::set<Point> Drawn() {
  // Pixels painted in colour 0 cannot be told from untouched ones here, so tests that use this
  // draw in another colour. The whole surface is scanned, so stray pixels show up too.
  std::set<Point> drawn;
  for (int y = 0; y < graph::Height(); ++y) {
    for (int x = 0; x < graph::Width(); ++x) {
      if (graph::PixelAt(x, y) != 0) drawn.insert({x, y});
    }
  }
  return drawn;
}

bool GlyphBit(unsigned char ch, int col, int row) {
  // The font table holds eight bytes per character, one per row, with the leftmost column in the
  // highest bit. Row 2, column 3 of 'A' (65) is byte 522 under mask 0x10. The character must be
  // unsigned, or 0xdb could index before the table.
  return gfxPrimitivesFontdata[ch * 8 + row] & (0x80 >> col);
}

// Gives each test a freshly opened surface with no window. Tests that need a blank one for each
// case close and reopen it themselves, and TearDown closes the last.
class Surface : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::UseWindow(false);
    Open();
    // A fatal failure in SetUp makes googletest skip the test body, so no test draws on a graph
    // that failed to open.
    ASSERT_TRUE(graph::IsOpen());
  }
  void TearDown() override { CloseGraph(); }
};

TEST_F(Surface, IsBlankAndLargeEnoughForTheGames) {
  // The tests draw as far as x 825 and y 400; counted from 0, that takes 826 columns and 401 rows.
  EXPECT_GE(graph::Width(), 826);
  EXPECT_GE(graph::Height(), 401);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(graph::WindowShown());
  EXPECT_EQ(graph::DriverName(), "");
}

struct LineCase {
  const char* name;
  std::int16_t x1, y1, x2, y2;
};

TEST_F(Surface, LinesAreOnePixelWideWithBothEnds) {
  const LineCase cases[] = {
      {"horizontal", 420, 100, 825, 100},   {"horizontal leftwards", 700, 300, 430, 300},
      {"vertical", 520, 100, 520, 400},     {"vertical upwards", 610, 400, 610, 120},
      {"diagonal", 420, 100, 720, 400},     {"anti-diagonal", 825, 100, 525, 400},
      {"shallow", 430, 200, 800, 237},      {"steep", 700, 390, 655, 105},
      {"single point", 500, 250, 500, 250},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    CloseGraph();
    Open();
    Line(c.x1, c.y1, c.x2, c.y2);
    std::set<Point> drawn = Drawn();
    EXPECT_TRUE(drawn.count({c.x1, c.y1})) << "first end";
    EXPECT_TRUE(drawn.count({c.x2, c.y2})) << "last end";

    const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    // The longer side sets the pixel count: "shallow" has dx 370 and dy 37, so 371 pixels; "steep"
    // has dx -45 and dy -285, so 286.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // One pixel for each step along the major axis: no gaps, no doubling, nothing past the ends.
    EXPECT_EQ(static_cast<int>(drawn.size()), steps + 1);
    // The total alone could hide a gap made up for by a doubled pixel. Having as many distinct
    // major coordinates as pixels rules that out.
    std::set<int> majors;
    for (auto [x, y] : drawn) {
      majors.insert(x_major ? x : y);
      EXPECT_EQ(graph::PixelAt(x, y), 15) << x << "," << y;
      // The single point has dx and dy both 0, and the division below would have no meaning.
      if (steps == 0) continue;
      // Within half a pixel of the ideal line, measured along the minor axis.
      double t = x_major ? double(x - c.x1) / dx : double(y - c.y1) / dy;
      // In "shallow", x 440 gives t = 10/370 and an ideal y of 201. At x 435 the ideal is 200.5,
      // so 200 and 201 both pass; the 1e-9 keeps rounding errors from failing such ties.
      double ideal = x_major ? c.y1 + t * dy : c.x1 + t * dx;
      EXPECT_LE(std::abs((x_major ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
    }
    EXPECT_EQ(static_cast<int>(majors.size()), steps + 1);
  }
}

TEST_F(Surface, CirclesAreThinClosedSymmetricOutlines) {
  const int cx = 600, cy = 250;
  for (int radius : {1, 2, 7, 30, 97}) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    CloseGraph();
    Open();
    SetColor(14);
    Circle(cx, cy, static_cast<std::uint16_t>(radius));
    std::set<Point> drawn = Drawn();

    for (Point p : {Point{cx + radius, cy}, Point{cx - radius, cy}, Point{cx, cy + radius},
                    Point{cx, cy - radius}}) {
      EXPECT_TRUE(drawn.count(p)) << p.first << "," << p.second;
    }
    EXPECT_EQ(graph::PixelAt(cx, cy), 0) << "centre";
    for (auto [x, y] : drawn) {
      const int u = x - cx, v = y - cy;
      EXPECT_EQ(graph::PixelAt(x, y), 14);
      // For radius 7 the offset (5, 5) lies 7.07 from the centre and passes, while (4, 5) at 6.40
      // would fail.
      EXPECT_NEAR(std::hypot(u, v), radius, 0.5) << u << "," << v;
      // Two mirrorings and a swap of the offsets are enough: as every drawn pixel is checked, they
      // combine into all eight symmetric positions.
      EXPECT_TRUE(drawn.count({cx - u, y}) && drawn.count({x, cy - v}) &&
                  drawn.count({cx + v, cy + u}))
          << "mirror images of " << u << "," << v;
      // One pixel wide: no 2 x 2 block anywhere on the outline.
      EXPECT_FALSE(drawn.count({x + 1, y}) && drawn.count({x, y + 1}) &&
                   drawn.count({x + 1, y + 1}))
          << u << "," << v;
    }

    // Closed: stepping between unset pixels in the four directions from the centre never gets
    // outside the circle.
    std::vector<Point> todo{{cx, cy}};
    std::set<Point> seen{{cx, cy}};
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      // The fill is not bounded by the surface, so after a leak it would spread without end. The
      // fatal assertion leaves the test at the first pixel outside.
      ASSERT_LE(std::abs(x - cx), radius) << "leak at " << x << "," << y;
      ASSERT_LE(std::abs(y - cy), radius) << "leak at " << x << "," << y;
      for (Point n : {Point{x + 1, y}, Point{x - 1, y}, Point{x, y + 1}, Point{x, y - 1}}) {
        // insert reports true only for a point not seen before, so each pixel is queued once at
        // most and the fill ends.
        if (!drawn.count(n) && seen.insert(n).second) todo.push_back(n);
      }
    }
  }
}

TEST_F(Surface, CircleOfRadiusZeroIsItsCentre) {
  Circle(500, 300, 0);
  EXPECT_EQ(Drawn(), (std::set<Point>{{500, 300}}));
}

TEST_F(Surface, TextSetsOnlyGlyphPixelsInScaledCells) {
  const std::string text = "Xo#g";
  const int x0 = 430, y0 = 150;
  for (int size : {1, 2, 4}) {
    SCOPED_TRACE("size " + std::to_string(size));
    CloseGraph();
    Open();
    const int cell = 8 * size;
    const int width = cell * static_cast<int>(text.size());
    // A background of colour 2 one pixel beyond the cells on every side shows what the text left
    // alone.
    SetColor(2);
    // The lines run from one pixel before the first cell to one past the last, so text spilling
    // over any edge replaces a 2 that the loop below expects.
    for (int y = y0 - 1; y <= y0 + cell; ++y) Line(x0 - 1, y, x0 + width, y);
    SetColor(12);
    // Size 1 is left unset on purpose, so that case also checks the text size a fresh surface
    // starts with.
    if (size > 1) SetTextStyle(0, 0, static_cast<std::uint16_t>(size));
    OutTextXY(x0, y0, text);

    for (int y = y0 - 1; y <= y0 + cell; ++y) {
      for (int x = x0 - 1; x <= x0 + width; ++x) {
        int expected = 2;
        if (x >= x0 && x < x0 + width && y >= y0 && y < y0 + cell) {
          const int dx = x - x0, dy = y - y0;
          unsigned char ch = static_cast<unsigned char>(text[dx / cell]);
          // At size 2 a cell is 16 wide: dx 21 falls in character 1, 'o', and (21 % 16) / 2 picks
          // glyph column 2.
          if (GlyphBit(ch, (dx % cell) / size, dy / size)) expected = 12;
        }
        ASSERT_EQ(graph::PixelAt(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(Surface, EveryColourIsDrawnAsSet) {
  for (int colour = 0; colour < 16; ++colour) {
    SetColor(static_cast<std::uint16_t>(colour));
    Line(static_cast<std::int16_t>(420 + colour), 100, static_cast<std::int16_t>(420 + colour),
         110);
  }
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(graph::PixelAt(420 + colour, 100), colour);
    EXPECT_EQ(graph::PixelAt(420 + colour, 110), colour);
  }
  // Drawing in colour 0 wipes what was there.
  SetColor(0);
  // Row 105 crosses all sixteen vertical lines halfway down, so fifteen of its pixels held another
  // colour before.
  Line(420, 105, 435, 105);
  for (int x = 420; x <= 435; ++x) EXPECT_EQ(graph::PixelAt(x, 105), 0);
}

TEST_F(Surface, ReopenedSurfaceIsBlankWithTheDefaults) {
  // Colour and text size are moved off their defaults first; otherwise the checks after reopening
  // could not tell a reset from no change.
  SetColor(4);
  SetTextStyle(0, 0, 4);
  Line(420, 100, 825, 400);
  Circle(600, 250, 30);
  OutTextXY(430, 300, "XO");
  ASSERT_FALSE(Drawn().empty());

  CloseGraph();
  EXPECT_FALSE(graph::IsOpen());
  // -1 is no colour, so a closed graph cannot be mistaken for a pixel of colour 0.
  EXPECT_EQ(graph::PixelAt(420, 100), -1);
  Line(0, 0, 100, 100);  // ignored while closed

  Open();
  EXPECT_TRUE(Drawn().empty());
  Line(420, 100, 420, 100);
  EXPECT_EQ(graph::PixelAt(420, 100), 15) << "drawing colour back to 15";
  OutTextXY(500, 200, "\xdb");  // the full block fills its whole cell
  std::set<Point> block;
  for (auto p : Drawn()) {
    // Leaves out the single point drawn above to test the colour, so only the glyph's pixels are
    // compared.
    if (p != Point{420, 100}) block.insert(p);
  }
  std::set<Point> cell;
  for (int y = 200; y < 208; ++y) {
    for (int x = 500; x < 508; ++x) {
      if (GlyphBit(0xdb, x - 500, y - 200)) cell.insert({x, y});
    }
  }
  EXPECT_EQ(block, cell) << "text size back to 1";
}

TEST_F(Surface, DescriptionLastsUntilTheNextOrTheClose) {
  EXPECT_EQ(graph::Description(), "") << "none when opened";
  graph::Describe("polje 5: X");
  EXPECT_EQ(graph::Description(), "polje 5: X");
  graph::Describe("polje 5: X, polje 1: O");
  EXPECT_EQ(graph::Description(), "polje 5: X, polje 1: O");
  CloseGraph();
  EXPECT_EQ(graph::Description(), "");
  graph::Describe("while closed");
  EXPECT_EQ(graph::Description(), "") << "ignored while closed";
  Open();
  EXPECT_EQ(graph::Description(), "");
  graph::Describe("kept");
  Open();  // opening an open graph starts it afresh
  EXPECT_EQ(graph::Description(), "");
}

TEST_F(Surface, DrawingOutsideIsClipped) {
  const int w = graph::Width(), h = graph::Height();
  Line(-50, 10, 50, 10);
  for (int x = 0; x <= 50; ++x) EXPECT_EQ(graph::PixelAt(x, 10), 15) << x;
  EXPECT_EQ(graph::PixelAt(51, 10), 0);

  CloseGraph();
  Open();
  // The visible part of a clipped line is exactly where the whole line would put it.
  Line(-32768, -32768, 32767, 32767);
  std::set<Point> diagonal;
  // The line passes through (0, 0) at slope 1, so it shows as (i, i) until the shorter side ends.
  // Its ends lie 65535 apart, more than a 16-bit signed difference can hold.
  for (int i = 0; i < std::min(w, h); ++i) diagonal.insert({i, i});
  EXPECT_EQ(Drawn(), diagonal);

  CloseGraph();
  Open();
  Circle(0, 0, 40);
  Circle(5, 5, 65535);
  Circle(-32768, 32767, 100);
  SetTextStyle(0, 0, 10);
  OutTextXY(-4, -4, "A");
  OutTextXY(32767, 32767, "far away");
  OutTextXY(static_cast<std::int16_t>(w - 4), 10, "AB");
  // At size 10 the 255 blocks run 20400 pixels to the right, and only their top three rows fall on
  // the surface.
  OutTextXY(0, static_cast<std::int16_t>(h - 3), std::string(255, '\xdb'));
  // Every point of this line has x + y = -1, so it misses the surface entirely.
  Line(32767, -32768, -32768, 32767);
  EXPECT_EQ(graph::PixelAt(40, 0), 15);
  EXPECT_EQ(graph::PixelAt(0, 40), 15);
  EXPECT_EQ(graph::PixelAt(w - 1, h - 1), 15) << "bottom row of the block line";
  EXPECT_EQ(graph::PixelAt(-1, 0), -1);
  EXPECT_EQ(graph::PixelAt(0, -1), -1);
  EXPECT_EQ(graph::PixelAt(w, 0), -1);
  EXPECT_EQ(graph::PixelAt(0, h), -1);
}

// Environment variables set for one test and put back afterwards.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    // The old value has to be saved before the change, or the destructor would put back the new
    // one.
    Remember(name);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Remember(const char* name) {
    for (auto& saved : saved_) {
      // Only the first value met is kept, so setting a name twice still restores what it held
      // before the test.
      if (saved.first == name) return;
    }
    const char* value = std::getenv(name);
    // An unset variable is stored as nullopt, apart from one set to an empty string, so the
    // destructor knows which to unset. The string is a copy, because a later setenv may invalidate
    // what getenv returned.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An X display name that no server answers on this machine.
std::string DeadDisplay() {
  std::stringstream sockets;
  sockets << std::ifstream("/proc/net/unix").rdbuf();
  for (int n = 4000;; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    // The line end in the search keeps X4000 from matching a longer name such as X40001. Searching
    // for part of a line also finds abstract sockets, which are listed with a leading @.
    if (!std::ifstream(socket) && sockets.str().find(socket + "\n") == std::string::npos) {
      return ":" + std::to_string(n);
    }
  }
}

struct HeadlessCase {
  const char* name;
  bool dead_display;       // DISPLAY names a display nobody serves
  const char* sdl_driver;  // SDL_VIDEODRIVER, or none
};

TEST(Headless, GivesTheSurfaceAloneWithoutADisplay) {
  const std::string dead = DeadDisplay();
  const HeadlessCase cases[] = {
      {"no display named", false, nullptr},
      {"display not reachable", true, nullptr},
      {"offscreen driver", true, "offscreen"},
      {"dummy driver", true, "dummy"},
  };
  for (const HeadlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so the variables are restored after each case, even when an
    // assertion leaves the test early.
    Environment env;
    env.Set("DISPLAY", c.dead_display ? dead.c_str() : nullptr);
    // Without this, SDL could find a Wayland session and open a real window though DISPLAY leads
    // nowhere.
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", c.sdl_driver);
    // Here a window is asked for, unlike in the Surface tests, so its absence below comes from the
    // environment and not from the setting.
    graph::UseWindow(true);
    Open();
    ASSERT_TRUE(graph::IsOpen());
    EXPECT_FALSE(graph::WindowShown());
    EXPECT_EQ(graph::DriverName(), "");
    EXPECT_GE(graph::Width(), 826);
    EXPECT_GE(graph::Height(), 401);
    SetColor(9);
    Line(420, 100, 825, 100);
    Circle(600, 250, 30);
    OutTextXY(430, 300, "LuMaNo");
    EXPECT_EQ(graph::PixelAt(825, 100), 9);
    EXPECT_EQ(graph::PixelAt(630, 250), 9);
    CloseGraph();
    EXPECT_FALSE(graph::IsOpen());
    graph::Shutdown();
    // The second call checks that shutting down again does no harm; the next case then opens the
    // graph after a full shutdown.
    graph::Shutdown();
  }
}

}  // namespace
