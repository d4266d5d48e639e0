// Opens the graphics window through the library and draws a known picture, driven by one-letter
// commands on standard input, for the end-to-end test under a virtual X server.
//
// Commands: p draw a line, report "drawn" and stall without pumping until the next byte arrives;
// r close and reopen with another picture; d draw after the player closed the window; q quit.
// After each picture it writes the whole surface, one byte per pixel, to the file named by the
// first argument and reports "ready <name> <driver> <width> <height> <shown>".
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "console/console.h"
#include "graphics/graph.h"

namespace {

// A console without a screen: keys are the bytes of standard input and waits are real. Like the
// player's terminal, it runs the idle hook before each sleep, and sleeps until a byte, the hook's
// descriptor or the wait's end (in 10 ms slices when the hook gives no descriptor).
class PipeBackend final : public con::Backend {
 public:
  int Cols() const override { return 80; }
  int Rows() const override { return 25; }
  void Present(const con::Window&) override {}
  con::KeyEvent NextKey() override {
    for (;;) {
      if (!pushed_.empty()) {
        con::KeyEvent key = pushed_.front();
        pushed_.pop_front();
        return key;
      }
      if (Wait(-1)) {
        unsigned char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) std::exit(3);  // the test went away
        return {byte, false};
      }
    }
  }
  void PushKey(con::KeyEvent key) override { pushed_.push_back(key); }
  void Sleep(int ms) override {
    const std::uint64_t end = TickMs() + static_cast<std::uint64_t>(ms);
    for (std::uint64_t now = TickMs(); now < end; now = TickMs()) {
      con::RunIdleHook();
      pollfd wake{con::IdleWakeFd(), POLLIN, 0};
      poll(&wake, wake.fd >= 0 ? 1 : 0, Slice(static_cast<int>(end - now)));
    }
    con::RunIdleHook();
  }
  std::uint64_t TickMs() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }

 private:
  std::deque<con::KeyEvent> pushed_;  // keys typed into the window
  // Without a descriptor to wake on, the hook is run every 10 ms.
  static int Slice(int ms) {
    if (con::HasIdleHook() && con::IdleWakeFd() < 0) return ms < 0 || ms > 10 ? 10 : ms;
    return ms;
  }
  // Runs the hook, then sleeps until standard input has a byte (true), the hook's descriptor
  // wakes it or `ms` ends (false); -1 waits without end.
  bool Wait(int ms) {
    con::RunIdleHook();
    if (!pushed_.empty()) return false;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {con::IdleWakeFd(), POLLIN, 0}};
    int count = fds[1].fd >= 0 ? 2 : 1;
    return poll(fds, static_cast<nfds_t>(count), Slice(ms)) > 0 && fds[0].revents != 0;
  }
};

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Ready(const char* dump, const char* name) {
  // The window comes up in a process of its own meanwhile; the console goes on waiting.
  for (int i = 0; i < 2000 && !graph::WindowShown(); ++i) con::Delay(10);
  std::ofstream out(dump, std::ios::binary | std::ios::trunc);
  for (int y = 0; y < graph::Height(); ++y) {
    for (int x = 0; x < graph::Width(); ++x) out.put(static_cast<char>(graph::PixelAt(x, y)));
  }
  out.close();
  std::string driver = graph::DriverName();
  Report(std::string("ready ") + name + " " + (driver.empty() ? "-" : driver) + " " +
         std::to_string(graph::Width()) + " " + std::to_string(graph::Height()) + " " +
         (graph::WindowShown() ? "1" : "0"));
}

void Open() {
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
}

void FirstPicture() {
  Line(0, 0, 50, 0);  // the window's corner: the picture is not shifted
  Line(420, 100, 825, 100);
  SetColor(4);
  Line(420, 100, 420, 400);
  SetColor(9);
  Line(420, 400, 825, 100);
  SetColor(14);
  Circle(600, 250, 30);
  SetColor(10);
  SetTextStyle(0, 0, 2);
  OutTextXY(440, 330, "LuMaNo");
  SetColor(13);
  SetTextStyle(0, 0, 4);
  OutTextXY(600, 350, "XO");
  con::Delay(100);
}

void SecondPicture() {
  SetColor(11);
  Circle(500, 200, 60);
  OutTextXY(420, 120, "B");  // colour 11, size back to 1
  SetColor(6);
  Line(825, 400, 700, 380);
  con::Delay(100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* dump = argv[1];
  con::Install(std::make_unique<PipeBackend>());

  Open();
  FirstPicture();
  Ready(dump, "first");
  for (;;) {
    switch (con::ReadKey()) {
      case 'p': {
        SetColor(12);
        Line(430, 390, 800, 390);
        Report("drawn");
        unsigned char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) return 3;
        Ready(dump, "first");
        break;
      }
      case 'r':
        CloseGraph();
        Open();
        SecondPicture();
        Ready(dump, "second");
        break;
      case 'd':
        SetColor(2);
        Line(420, 390, 825, 390);
        Report(std::string("alive ") + (graph::WindowShown() ? "1" : "0") + " " +
               std::to_string(graph::PixelAt(600, 390)));
        break;
      case 'q':
        CloseGraph();
        graph::Shutdown();
        con::Uninstall();
        Report("bye");
        return 0;
      default:
        break;
    }
  }
}
