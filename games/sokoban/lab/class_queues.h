// The open positions of a best-first search: one queue, or a queue for each class of positions
// taken in turn, so that every kind of progress is pursued at once and no single estimate can
// lead the search into one blind alley for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

namespace sokoban::prover {

// `Entry` is ordered as std::priority_queue wants: the best is the greatest.
template <class Entry>
class ClassQueues {
 public:
  explicit ClassQueues(bool classes) : classes_on_(classes) {}

  // Whether positions are taken by classes: only then does Push need the class.
  bool classes() const { return classes_on_; }

  // Adds a position to expand: to the one queue, or to the queue of its class `key`.
  void Push(const Entry& entry, std::uint32_t key) {
    if (!classes_on_) {
      open_.push(entry);
      return;
    }
    auto [it, added] = class_of_.try_emplace(key, classes_.size());
    if (added) classes_.emplace_back();
    classes_[it->second].push(entry);
  }

  // The next position to expand: the best of the one queue, or the best of the next class in
  // turn that has any. False when none is left.
  bool Next(Entry& entry) {
    if (!classes_on_) {
      if (open_.empty()) return false;
      entry = open_.top();
      open_.pop();
      return true;
    }
    for (std::size_t tried = 0; tried < classes_.size(); ++tried) {
      if (turn_ >= classes_.size()) turn_ = 0;
      auto& queue = classes_[turn_++];
      if (queue.empty()) continue;
      entry = queue.top();
      queue.pop();
      return true;
    }
    return false;
  }

 private:
  const bool classes_on_;
  std::priority_queue<Entry> open_;
  std::vector<std::priority_queue<Entry>> classes_;
  std::unordered_map<std::uint32_t, std::size_t> class_of_;
  std::size_t turn_ = 0;
};

}  // namespace sokoban::prover
