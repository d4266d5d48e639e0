// Waiting for the terminal: one sleep in the kernel until a key, a signal, the idle hook's
// descriptor or the clock, and the millisecond clock itself.
#pragma once

#include <cstdint>

namespace con {

enum class Woke { kInput, kSignal, kHook, kDeadline };

// Runs nothing itself: sleeps until standard input is readable (when `input`), a signal has been
// noted, the idle hook's descriptor is readable, or the clock reaches `deadline` (0: none). An
// idle hook without a descriptor bounds the sleep to a few milliseconds, so that the caller runs
// it often enough.
Woke SleepUntil(bool input, std::uint64_t deadline);

std::uint64_t NowMs();

}  // namespace con
