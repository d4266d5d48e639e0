// The real lumano in a pseudo-terminal, for the benchmarks: start it, send keys, read its output.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

struct PtySession {
  pid_t pid = -1;
  int master = -1;
};

// Starts `lumano` (an absolute path) at 80 x 25 in the working directory `data_dir`, without a
// display; pid is -1 when the pseudo-terminal could not be made.
inline PtySession StartInPty(const char* lumano, const char* data_dir) {
  struct winsize ws {
    25, 80, 0, 0
  };
  PtySession session;
  session.pid = forkpty(&session.master, nullptr, nullptr, &ws);
  if (session.pid == 0) {
    if (chdir(data_dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("DISPLAY");
    execl(lumano, lumano, static_cast<char*>(nullptr));
    _exit(127);
  }
  return session;
}

inline void Stop(PtySession& session) {
  kill(session.pid, SIGTERM);
  waitpid(session.pid, nullptr, 0);
  close(session.master);
}

// Reads until nothing has come for `quiet_ms`; returns the bytes read and, when asked, when the
// last of them came.
inline std::string ReadUntilQuiet(int fd, int quiet_ms, Clock::time_point* last_byte = nullptr) {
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

inline void Send(int fd, const std::string& keys) {
  ssize_t ignored = write(fd, keys.data(), keys.size());
  (void)ignored;
}

}  // namespace bench
