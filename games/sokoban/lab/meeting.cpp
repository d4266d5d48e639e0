// Where the searches forwards meet the search backwards.
#include "games/sokoban/lab/meeting.h"

#include <new>

namespace sokoban::prover {

using level::Cell;

template <class T>
std::unique_ptr<T[], Meeting::Free> Meeting::Zeroed(std::size_t count) {
  void* p = std::calloc(count, sizeof(T));
  if (!p) throw std::bad_alloc();
  return std::unique_ptr<T[], Free>(static_cast<T*>(p));
}

// Slots hold an index plus one in 32 bits with 0 meaning empty, so the capacity is capped to keep
// k + 1 from wrapping.
Meeting::Meeting(std::size_t boxes, std::size_t capacity)
    : n_(boxes),
      capacity_(std::min<std::size_t>(capacity, 0xFFFFFFFEu)),
      pool_(Zeroed<Cell>(capacity_ * (boxes + 1) + 1)),
      ids_(Zeroed<std::uint32_t>(capacity_ + 1)) {
  // A power of two lets the mask replace a modulo; capacity 100 gives 256 slots. At most half ever
  // fill, so every probe reaches an empty slot.
  std::size_t slots = 16;
  while (slots < capacity_ * 2) slots <<= 1;
  slots_ = Zeroed<std::uint32_t>(slots);
  mask_ = slots - 1;
}

std::uint64_t Meeting::Hash(const Cell* boxes, Cell norm) const {
  std::uint64_t h = 0xCBF29CE484222325ull ^ norm;
  // Each step depends on the order of the boxes, so the same boxes in another order would hash
  // differently.
  for (std::size_t i = 0; i < n_; ++i) h = (h ^ boxes[i]) * 0x100000001B3ull, h ^= h >> 29;
  return h;
}

void Meeting::Add(const Cell* boxes, Cell norm, std::uint32_t id) {
  const std::size_t k = count_.load(std::memory_order_relaxed);
  if (k >= capacity_) return;
  Cell* at = &pool_[k * (n_ + 1)];
  std::copy(boxes, boxes + n_, at);
  at[n_] = norm;
  ids_[k] = id;
  // Duplicates aren't checked for: a repeated position takes another entry, and Find returns the
  // earlier one.
  std::size_t slot = Hash(boxes, norm) & mask_;
  while (Slot(slot).load(std::memory_order_relaxed) != 0) slot = (slot + 1) & mask_;
  // The position's cells are written before the slot that leads to them.
  Slot(slot).store(static_cast<std::uint32_t>(k + 1), std::memory_order_release);
  count_.store(k + 1, std::memory_order_relaxed);
}

std::uint32_t Meeting::Find(const Cell* boxes, Cell norm) const {
  for (std::size_t slot = Hash(boxes, norm) & mask_;; slot = (slot + 1) & mask_) {
    // Pairs with the release store in Add, making the cells and id behind a nonzero slot visible
    // here.
    const std::uint32_t v = Slot(slot).load(std::memory_order_acquire);
    if (v == 0) return level::kEmpty;
    const Cell* at = &pool_[(v - 1) * (n_ + 1)];
    if (at[n_] == norm && std::equal(boxes, boxes + n_, at)) return ids_[v - 1];
  }
}

bool Rendezvous::Meet(const Met& met) {
  const std::lock_guard<std::mutex> lock(meet_);
  if (met_.load(std::memory_order_relaxed)) return false;
  // Written before the flag's release store, so a thread that sees met() true can read first()
  // without the lock.
  first_ = met;
  met_.store(true, std::memory_order_release);
  return true;
}

}  // namespace sokoban::prover
