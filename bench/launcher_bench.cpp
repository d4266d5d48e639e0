// Launcher benchmark: time from start to the menu drawn, and the bytes one menu pass sends.
//
//   build/bench/launcher_bench build/lumano data [runs]
//
// Runs lumano in a pseudo-terminal of 80 x 25, reads everything it writes, and reports the time
// until the prompt waits (the output goes quiet after the prompt's " > "), the bytes of that first
// frame, and the bytes sent for one more pass of the menu (an empty line typed at the prompt).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "games/games.h"

using bench::Clock;
using bench::ReadUntilQuiet;
using bench::Send;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LUMANO DATA_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 3 ? std::atoi(argv[3]) : 20;
  std::vector<double> start_ms;
  std::size_t first_frame = 0, pass_bytes = 0;
  for (int run = 0; run < runs; ++run) {
    char* lumano = realpath(argv[1], nullptr);
    Clock::time_point started = Clock::now();
    bench::PtySession session = bench::StartInPty(lumano ? lumano : argv[1], argv[2]);
    std::free(lumano);
    int master = session.master;
    Clock::time_point last = started;
    std::string frame = ReadUntilQuiet(master, 300, &last);
    start_ms.push_back(std::chrono::duration<double, std::milli>(last - started).count());
    first_frame = frame.size();
    Send(master, "\r");
    std::string pass = ReadUntilQuiet(master, 300);
    pass_bytes = pass.size();
    Send(master, std::string(1, games::kMenu.ExitChoice()) + "\r");  // the farewell
    ReadUntilQuiet(master, 3000);
    bench::Stop(session);
  }
  std::sort(start_ms.begin(), start_ms.end());
  std::printf("start to menu drawn: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
              start_ms[start_ms.size() / 2], start_ms.front(), start_ms.back(), runs);
  std::printf("first frame: %zu bytes; one more menu pass: %zu bytes\n", first_frame, pass_bytes);
  return 0;
}
