// The moment a search bound by time must stop: the searches ask it at every position, their inner
// searches too, so a bound holds to within one position's work.
#pragma once

#include <algorithm>
#include <chrono>

namespace sokoban {

class Deadline {
 public:
  Deadline() = default;  // no bound
  // `seconds` from now; 0 or less: no bound. Past a century it is as good as none.
  explicit Deadline(double seconds)
      : bound_(seconds > 0),
        at_(std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::min(seconds, 3.2e9)))) {}
  bool Passed() const { return bound_ && std::chrono::steady_clock::now() >= at_; }
  // Whether it is less than `seconds` away: time kept back for work after the search, as giving
  // back what it kept.
  bool Near(double seconds) const {
    return bound_ && std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds)) >=
                         at_;
  }

 private:
  bool bound_ = false;
  std::chrono::steady_clock::time_point at_{};
};

}  // namespace sokoban
