// Where the searches forwards meet the search backwards: the positions the search backwards has
// met, published as it meets them for the searches forwards, on threads of their own, to look up.
// A position met from both sides is a solution: the way forwards to it, then the way backwards
// from it to the solved level, undone.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "games/sokoban/lab/solver_level.h"

namespace sokoban::prover {

class Meeting {
 public:
  // Room for `capacity` positions of `boxes` boxes; one thread adds, any may look up.
  Meeting(std::size_t boxes, std::size_t capacity);
  // The memory one position takes.
  static std::size_t PositionBytes(std::size_t boxes) {
    return (boxes + 1) * sizeof(level::Cell) + sizeof(std::uint32_t) * 3;
  }

  // Adds a position (boxes sorted, the player's area as its top-left cell) with the id the search
  // backwards knows it by; nothing once full. Only ever from one thread.
  void Add(const level::Cell* boxes, level::Cell norm, std::uint32_t id);
  // The id of a position added, or level::kEmpty. From any thread.
  std::uint32_t Find(const level::Cell* boxes, level::Cell norm) const;

 private:
  std::uint64_t Hash(const level::Cell* boxes, level::Cell norm) const;
  std::atomic_ref<std::uint32_t> Slot(std::size_t k) const {
    return std::atomic_ref<std::uint32_t>(slots_[k]);
  }

  // Memory from calloc: the system gives its pages as they are first written, so a large meeting
  // that is little used costs little.
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  template <class T>
  static std::unique_ptr<T[], Free> Zeroed(std::size_t count);

  const std::size_t n_, capacity_;
  std::unique_ptr<level::Cell[], Free> pool_;     // each position's boxes, then its area's cell
  std::unique_ptr<std::uint32_t[], Free> ids_;    // the search backwards' id of each
  std::unique_ptr<std::uint32_t[], Free> slots_;  // index into pool_ + 1, 0: empty (atomic_ref)
  std::size_t mask_ = 0;
  std::atomic<std::size_t> count_{0};
};

// Where and how the sides first met: the search forwards (its place in the portfolio and its id
// of the position), and the search backwards (its place and its id).
struct Met {
  std::size_t forwards = 0, backwards = 0;
  std::uint32_t forwards_id = 0, backwards_id = 0;
};

// The first meeting of the searches, kept for after they end.
class Rendezvous {
 public:
  // True for the first meeting only.
  bool Meet(const Met& met);
  bool met() const { return met_.load(std::memory_order_acquire); }
  const Met& first() const { return first_; }

 private:
  std::atomic<bool> met_{false};
  std::mutex meet_;
  Met first_;
};

}  // namespace sokoban::prover
