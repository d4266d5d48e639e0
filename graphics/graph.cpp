// Graphics window services: a palette drawing surface shown in a desktop window beside the console.
#include "graphics/graph.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "graphics/surface.h"
#include "graphics/window.h"
#include "graphics/window_protocol.h"

namespace {

constexpr std::uint8_t kDefaultColour = 15;
constexpr int kMaxTextSize = 10;

struct State {
  bool open = false;
  bool use_window = true;
  bool exit_hook = false;  // the window process ended at program end
  graph::Surface surface;
  std::uint8_t colour = kDefaultColour;
  int text_size = 1;
  std::string description;
};

State& S() {
  static State state;
  return state;
}

// The console calls this while it waits and whenever the window process has something to say:
// the window shown or gone, keys typed into it, its end (between two windows too, so that it is
// reaped at once). Once the window process is gone the console waits on its own again.
void PumpWindow() {
  graph::window::Pump();
  if (!graph::window::Running()) con::SetIdleHook(nullptr);
}

// Shows what the last drawing call changed.
void ShowChanges() {
  State& s = S();
  graph::Rect changed = s.surface.TakeChanged();
  if (!graph::window::Wanted()) return;
  graph::window::Show(s.surface, changed);
  if (!graph::window::Running()) con::SetIdleHook(nullptr);
}

}  // namespace

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view font_dir) {
  (void)driver;
  (void)font_dir;
  State& s = S();
  if (s.open) CloseGraph();

  // One size everywhere: the window scales the picture to fit, so the surface never depends on
  // the screen and opening never waits to ask it.
  s.surface = graph::Surface(graph::wire::kWidth, graph::wire::kHeight);
  s.surface.TakeChanged();  // blank, as the window's picture starts
  s.colour = kDefaultColour;
  s.text_size = 1;
  s.description.clear();
  s.open = true;
  mode = 0;

  if (s.use_window && graph::window::Open()) {
    if (!s.exit_hook) {
      // An ordinary end of the program, or one by a runtime error, takes the window down too.
      std::atexit([] { graph::window::Stop(); });
      s.exit_hook = true;
    }
    // The console's waits sleep until a key, the window process speaking, or the wait's end.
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
  graph::window::Close();
  if (!graph::window::Running()) con::SetIdleHook(nullptr);
  s.surface = graph::Surface();
  s.description.clear();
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
  return S().open && window::Shown();
}
std::string DriverName() {
  return S().open && window::Wanted() ? window::DriverName() : "";
}

void Shutdown() {
  CloseGraph();
  window::Stop();
  con::SetIdleHook(nullptr);
}

void Describe(std::string_view text) {
  State& s = S();
  if (!s.open) return;
  s.description = text;
  if (window::Wanted()) window::Describe(s.description);
}

std::string Description() {
  return S().description;
}

}  // namespace graph
