// Launcher benchmark: time from start to the menu drawn, and the bytes one menu pass sends.
//
//   build/bench/launcher_bench build/lumano data [runs]
//
// Runs lumano in a pseudo-terminal of 80 x 25, reads everything it writes, and reports the time
// until the prompt waits (the output goes quiet after the prompt's " > "), the bytes of that first
// frame, and the bytes sent for one more pass of the menu (an empty line typed at the prompt).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads until nothing has come for `quiet_ms`; returns the bytes read.
std::string ReadUntilQuiet(int fd, int quiet_ms, Clock::time_point* last_byte) {
  std::string out;
  for (;;) {
    struct pollfd pfd {
      fd, POLLIN, 0
    };
    if (poll(&pfd, 1, quiet_ms) <= 0) return out;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(got));
    if (last_byte) *last_byte = Clock::now();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LUMANO DATA_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 3 ? std::atoi(argv[3]) : 20;
  std::vector<double> start_ms;
  std::size_t first_frame = 0, pass_bytes = 0;
  for (int run = 0; run < runs; ++run) {
    struct winsize ws {
      25, 80, 0, 0
    };
    int master = -1;
    Clock::time_point started = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      if (chdir(argv[2]) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      execl(argv[1], argv[1], static_cast<char*>(nullptr));
      _exit(127);
    }
    Clock::time_point last = started;
    std::string frame = ReadUntilQuiet(master, 300, &last);
    start_ms.push_back(std::chrono::duration<double, std::milli>(last - started).count());
    first_frame = frame.size();
    ssize_t ignored = write(master, "\r", 1);
    std::string pass = ReadUntilQuiet(master, 300, nullptr);
    pass_bytes = pass.size();
    ignored = write(master, "5\r", 2);
    (void)ignored;
    ReadUntilQuiet(master, 3000, nullptr);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(master);
  }
  std::sort(start_ms.begin(), start_ms.end());
  std::printf("start to menu drawn: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
              start_ms[start_ms.size() / 2], start_ms.front(), start_ms.back(), runs);
  std::printf("first frame: %zu bytes; one more menu pass: %zu bytes\n", first_frame, pass_bytes);
  return 0;
}
