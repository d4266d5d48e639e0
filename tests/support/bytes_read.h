// How many bytes this process has read so far (/proc/self/io's rchar), so that a test can bound
// the work a reader does on a huge file rather than the time it takes.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace test {

inline std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// The bytes `body` reads, less what the looks at /proc/self/io add themselves (a few hundred).
template <typename Body>
std::uint64_t BytesReadBy(Body body) {
  const std::uint64_t before = BytesRead();
  body();
  return BytesRead() - before;
}

}  // namespace test
