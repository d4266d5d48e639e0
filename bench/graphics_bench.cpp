// Graphics window timings: InitGraph until its first frame is on the screen, and one drawing call
// with its showing. Run by hand on a display, e.g. under `xvfb-run -s "-screen 0 1280x1024x24"`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "graphics/graph.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Open() {
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
}

// InitGraph returns once the window is mapped and its blank frame has been sent and synced with
// the X server, so its duration is the time to the first frame shown.
void TimeOpening() {
  auto start = Clock::now();
  Open();
  double cold = Micros(Clock::now() - start);
  std::printf("display: %s, surface %d x %d\n",
              graph::WindowShown() ? graph::DriverName().c_str() : "none (surface alone)",
              graph::Width(), graph::Height());
  std::vector<double> warm;
  for (int i = 0; i < 20; ++i) {
    CloseGraph();
    start = Clock::now();
    Open();
    warm.push_back(Micros(Clock::now() - start));
  }
  std::printf("InitGraph to first frame: first %.0f us (starts SDL), reopened median %.0f us\n",
              cold, Median(warm));
}

void TimeCall(const char* name, const std::function<void(int)>& call) {
  constexpr int kRounds = 5, kCalls = 400;
  std::vector<double> per_call;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < kCalls; ++i) call(i);
    per_call.push_back(Micros(Clock::now() - start) / kCalls);
  }
  std::printf("  %-38s %8.1f us per call\n", name, Median(per_call));
}

void TimeDrawing() {
  auto colour = [](int i) { SetColor(static_cast<std::uint16_t>(1 + i % 15)); };
  TimeCall("Line, 20 pixels", [&](int i) {
    colour(i);
    Line(500, 200, 519, 200);
  });
  TimeCall("Line, board diagonal 405 x 300", [&](int i) {
    colour(i);
    Line(420, 100, 825, 400);
  });
  TimeCall("Circle, radius 30", [&](int i) {
    colour(i);
    Circle(600, 250, 30);
  });
  TimeCall("OutTextXY, size 4, two characters", [&](int i) {
    colour(i);
    SetTextStyle(0, 0, 4);
    OutTextXY(600, 300, "XO");
  });
  TimeCall("OutTextXY, size 2, twenty characters", [&](int i) {
    colour(i);
    SetTextStyle(0, 0, 2);
    OutTextXY(420, 360, "ABCDEFGHIJKLMNOPQRST");
  });
}

}  // namespace

int main() {
  TimeOpening();
  std::printf("drawing, shown in the window:\n");
  TimeDrawing();
  graph::Shutdown();

  graph::UseWindow(false);
  Open();
  std::printf("drawing, surface alone:\n");
  TimeDrawing();
  graph::Shutdown();
  return 0;
}
