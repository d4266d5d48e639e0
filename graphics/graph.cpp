// Graphics window services: a palette drawing surface shown in a desktop window beside the console.
#include "graphics/graph.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "graphics/surface.h"
#include "graphics/window.h"

namespace {

// The smallest surface that holds everything the games draw (x up to 825, y up to 400).
constexpr int kMinWidth = 826;
constexpr int kMinHeight = 401;
// The surface when no screen can be asked: the size SDL's offscreen display reports.
constexpr int kHeadlessWidth = 1024;
constexpr int kHeadlessHeight = 768;

constexpr std::uint8_t kDefaultColour = 15;
constexpr int kMaxTextSize = 10;

struct State {
  bool open = false;
  bool use_window = true;
  bool exit_hook = false;  // Shutdown registered to run at program end
  std::string driver;
  graph::Surface surface;
  std::uint8_t colour = kDefaultColour;
  int text_size = 1;
};

State& S() {
  static State state;
  return state;
}

// The console calls this while it waits, so the window keeps answering its window manager.
// Once the window is gone (closed, killed, its display lost) the console waits on its own again.
void PumpWindow() {
  graph::window::Pump(S().surface);
  if (!graph::window::IsOpen()) con::SetIdleHook(nullptr);
}

// Shows what the last drawing call changed.
void ShowChanges() {
  State& s = S();
  graph::Rect changed = s.surface.TakeChanged();
  if (!graph::window::IsOpen()) return;
  graph::window::Show(s.surface, changed);
  if (!graph::window::IsOpen()) con::SetIdleHook(nullptr);
}

}  // namespace

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view font_dir) {
  (void)driver;
  (void)font_dir;
  State& s = S();
  if (s.open) CloseGraph();

  int width = kHeadlessWidth, height = kHeadlessHeight;
  bool desktop = s.use_window && graph::window::Start();
  if (desktop) {
    if (!s.exit_hook) {
      // An ordinary end of the program, or one by a runtime error, takes the window down too.
      // Only the window side runs then: the console may already be gone.
      std::atexit([] { graph::window::Stop(); });
      s.exit_hook = true;
    }
    graph::window::Size size = graph::window::DesktopSize();
    width = std::max(size.width, kMinWidth);
    height = std::max(size.height, kMinHeight);
  }
  s.surface = graph::Surface(width, height);
  s.colour = kDefaultColour;
  s.text_size = 1;
  s.open = true;
  s.driver.clear();
  mode = 0;

  if (desktop && graph::window::Open(s.surface)) {
    s.driver = graph::window::DriverName();
    s.surface.TakeChanged();  // opening painted all of it
    // The console's waits sleep until a key or a window event (or the wait's end) then.
    con::SetIdleHook(PumpWindow, graph::window::WakeFd());
  }
}

void SetColor(std::uint16_t colour) {
  S().colour = static_cast<std::uint8_t>(colour & 15);
}

void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size) {
  (void)font;
  (void)direction;
  S().text_size = std::clamp<int>(size, 1, kMaxTextSize);
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  State& s = S();
  if (!s.open) return;
  s.surface.DrawLine(x1, y1, x2, y2, s.colour);
  ShowChanges();
}

void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius) {
  State& s = S();
  if (!s.open) return;
  s.surface.DrawCircle(x, y, radius, s.colour);
  ShowChanges();
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  State& s = S();
  if (!s.open) return;
  s.surface.DrawText(x, y, text, s.text_size, s.colour);
  ShowChanges();
}

void CloseGraph() {
  State& s = S();
  if (!s.open) return;
  con::SetIdleHook(nullptr);
  graph::window::Close();
  s.surface = graph::Surface();
  s.driver.clear();
  s.open = false;
}

namespace graph {

bool IsOpen() {
  return S().open;
}
int Width() {
  return S().surface.Width();
}
int Height() {
  return S().surface.Height();
}
int PixelAt(int x, int y) {
  return S().open ? S().surface.At(x, y) : -1;
}
void UseWindow(bool allowed) {
  S().use_window = allowed;
}
bool WindowShown() {
  return S().open && window::IsOpen();
}
std::string DriverName() {
  return S().open ? S().driver : "";
}

void Shutdown() {
  CloseGraph();
  window::Stop();
}

}  // namespace graph
