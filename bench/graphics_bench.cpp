// Graphics window timings: InitGraph's return, the window's first frame on the screen, and one
// drawing call with its showing. Run by hand on a display, e.g. under `xvfb-run -s "-screen 0
// 1280x1024x24"`.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "console/console.h"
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

// InitGraph returns at once; the window process then brings the window up and says so once its
// first frame has been sent to (and synced with) the X server. The first opening starts the window
// process, the later ones reuse it.
void WaitForFirstFrame() {
  for (int i = 0; i < 5000 && graph::IsOpen() && !graph::WindowShown(); ++i) {
    pollfd wake{con::IdleWakeFd(), POLLIN, 0};
    if (wake.fd < 0) return;
    poll(&wake, 1, 10);
    con::RunIdleHook();
  }
}

void TimeOpening() {
  std::vector<double> returned, framed;
  for (int i = 0; i < 21; ++i) {
    if (i > 0) CloseGraph();
    auto start = Clock::now();
    Open();
    returned.push_back(Micros(Clock::now() - start));
    WaitForFirstFrame();
    framed.push_back(Micros(Clock::now() - start));
    if (i == 0) {
      std::printf("display: %s, surface %d x %d\n",
                  graph::WindowShown() ? graph::DriverName().c_str() : "none (surface alone)",
                  graph::Width(), graph::Height());
      std::printf(
          "first InitGraph (starts the window process): returns in %.0f us, "
          "first frame at %.0f us\n",
          returned[0], framed[0]);
    }
  }
  returned.erase(returned.begin());
  framed.erase(framed.begin());
  std::printf("reopened, median of 20: InitGraph returns in %.0f us, first frame at %.0f us\n",
              Median(returned), Median(framed));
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
