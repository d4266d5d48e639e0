// The tools' standard output: a write that failed (a full disk, a closed pipe) is said on standard
// error and ends the tool with status 1, never passed over as a success.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

inline const char*& OutputOwner() {
  static const char* name = "";
  return name;
}

inline void CheckOutputAtExit() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return;
  const int err = errno;
  std::fprintf(stderr, "%s: cannot write to standard output%s%s\n", OutputOwner(), err ? ": " : "",
               err ? std::strerror(err) : "");
  _exit(1);
}

// Called first in main: from then on, however the tool ends, its output is checked at the end.
inline void WatchOutput(const char* tool) {
  OutputOwner() = tool;
  std::atexit(CheckOutputAtExit);
}

}  // namespace tools
