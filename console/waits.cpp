// Waiting for the terminal: one sleep in the kernel until a key, a signal, the idle hook's
// descriptor or the clock, and the millisecond clock itself.
#include "console/waits.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/console.h"
#include "console/failure.h"
#include "console/signals.h"

namespace con {
namespace {

// How often waits wake up to run an idle hook that gave no descriptor to wait on.
constexpr int kIdleSliceMs = 10;

}  // namespace

std::uint64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

Woke SleepUntil(bool input, std::uint64_t deadline) {
  int timeout = -1;
  if (deadline != 0) {
    std::uint64_t now = NowMs();
    if (now >= deadline) return Woke::kDeadline;
    timeout = static_cast<int>(std::min<std::uint64_t>(deadline - now, 1u << 30));
  }
  int hook_fd = IdleWakeFd();
  if (HasIdleHook() && hook_fd < 0)
    timeout = timeout < 0 ? kIdleSliceMs : std::min(timeout, kIdleSliceMs);
  struct pollfd fds[3];
  nfds_t count = 0;
  int input_at = -1, signal_at = -1;
  if (input) {
    input_at = static_cast<int>(count);
    fds[count++] = {STDIN_FILENO, POLLIN, 0};
  }
  if (SignalWakeFd() >= 0) {
    signal_at = static_cast<int>(count);
    fds[count++] = {SignalWakeFd(), POLLIN, 0};
  }
  if (hook_fd >= 0) fds[count++] = {hook_fd, POLLIN, 0};
  int ready = poll(fds, count, timeout);
  if (ready < 0) {
    if (errno == EINTR) return Woke::kSignal;
    Fail(kReadFault, "ReadKey");
  }
  if (ready == 0) return deadline != 0 && NowMs() >= deadline ? Woke::kDeadline : Woke::kHook;
  if (signal_at >= 0 && fds[signal_at].revents) {
    DrainSignalWake();
    return Woke::kSignal;
  }
  if (input_at >= 0 && fds[input_at].revents) return Woke::kInput;
  return Woke::kHook;
}

}  // namespace con
