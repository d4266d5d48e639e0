// The search backwards from the solved level.
//
// A position is the sorted box cells and the top-left cell of the player's area, as forwards. A
// pull takes a box one square towards the player, who steps back one square: the push forwards
// that undoes it. The search starts from the solved level with the player in each area a last
// push can leave him in, and heads best first for the start's boxes by the cheapest matching of
// boxes to the squares the level starts them on (the pulls from a square to another are the
// pushes from the other back to it); it ends at the start itself, its boxes and the player's area.
// Cut: a box pulled where no push from a start square could have brought it.
#include "games/sokoban/lab/pull_search.h"

#include <algorithm>
#include <cstdint>

#include "games/sokoban/lab/class_queues.h"
#include "games/sokoban/lab/deadline.h"
#include "games/sokoban/lab/shares.h"

namespace sokoban::prover {
namespace {

using level::Cell;
using level::kEmpty;
using level::kFar;
using level::Level;

// The level seen backwards: the start's box squares are the targets, and the distance of a
// square to a target is the pushes that take a box from the target there.
Level Backwards(const Level& lv, const std::vector<Cell>& start) {
  Level rv = lv;
  const std::size_t size = lv.box_ok.size();
  rv.target.assign(size, 0);
  for (Cell b : start) rv.target[b] = 1;
  auto push = [&](std::vector<int>& dist, std::vector<Cell> queue) {
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const Cell from = queue[head];
      if (!lv.player_ok[from]) continue;  // the player would be lost there
      for (int d = 0; d < 4; ++d) {
        const int to = from + lv.step[d], behind = from - lv.step[d];
        if (!lv.box_ok[to] || !lv.player_ok[behind] || dist[to] >= 0) continue;
        dist[to] = dist[from] + 1;
        queue.push_back(static_cast<Cell>(to));
      }
    }
  };
  rv.distance.assign(size, -1);
  for (Cell b : start) rv.distance[b] = 0;
  push(rv.distance, start);
  rv.goals = 0;
  rv.costs.clear();
  if (start.size() <= level::kMatched) {
    std::vector<std::vector<int>> per_target;
    for (Cell s : start) {
      std::vector<int> dist(size, -1);
      dist[s] = 0;
      push(dist, {s});
      per_target.push_back(std::move(dist));
    }
    level::SetCosts(rv, per_target);
  }
  return rv;
}

}  // namespace

class Puller {
 public:
  Puller(const Level& lv, const std::vector<Cell>& start, Cell player, const SolveLimits& limits,
         const std::atomic<bool>* stop, bool classes, Meeting* meeting)
      : lv_(lv),
        rv_(Backwards(lv, start)),
        limits_(limits),
        stop_(stop),
        deadline_(limits.max_seconds),
        n_(start.size()),
        start_(start),
        start_player_(player),
        box_(lv.box_ok.size(), 0),
        in_area_(lv.box_ok.size(), 0),
        flood_(lv),
        matching_(rv_),
        table_(1 << 12, kEmpty),
        open_(classes),
        meeting_(meeting) {
    per_position_ = Bytes(n_, meeting != nullptr);
    max_positions_ = limits.max_bytes / kSearches / per_position_;
  }

  // The memory a position takes, its copy in a meeting too when it publishes them.
  static std::size_t Bytes(std::size_t boxes, bool published) {
    return boxes * sizeof(Cell) + 24 + (published ? Meeting::PositionBytes(boxes) : 0);
  }

  SolveResult Run() {
    SolveResult result;
    std::vector<Cell> goals;
    for (std::size_t c = 0; c < lv_.target.size(); ++c)
      if (lv_.target[c]) goals.push_back(static_cast<Cell>(c));
    if (goals.size() != n_ || n_ == 0) return result;
    if (goals == start_) {
      result.status = SolveStatus::kSolved;
      return result;
    }
    for (Cell b : start_) box_[b] = 1;
    start_norm_ = flood_.Fill(box_, start_player_);
    for (Cell b : start_) box_[b] = 0;
    // The solved level, the player in each area beside a box that a last push can leave him in.
    for (Cell g : goals) box_[g] = 1;
    const int h = matching_.Estimate(goals.data(), n_);
    std::vector<Cell> roots;
    for (Cell g : goals)
      for (int d = 0; d < 4; ++d) {
        const Cell c = static_cast<Cell>(g + lv_.step[d]);
        if (!lv_.player_ok[c] || box_[c]) continue;
        const Cell norm = flood_.Fill(box_, c);
        if (std::find(roots.begin(), roots.end(), norm) != roots.end()) continue;
        roots.push_back(norm);
        const std::uint32_t id = Insert(goals.data(), norm, kEmpty, 0, 0);
        if (h < kFar) Open(goals.data(), {h, 0, id});
      }
    for (Cell g : goals) box_[g] = 0;
    std::vector<Cell> boxes(n_), child(n_);
    Entry entry{};
    while (open_.Next(entry)) {
      if (++result.nodes > limits_.max_nodes || norm_.size() > max_positions_) {
        result.limit = SolveLimit::kPositions;
        return result;
      }
      if (stop_ && stop_->load(std::memory_order_relaxed)) return result;
      std::copy_n(&pool_[entry.node * n_], n_, boxes.begin());
      if (Expand(entry, boxes, child)) {
        result.status = SolveStatus::kSolved;
        result.moves = KeysBack(found_, start_player_, result.pushes);
        return result;
      }
      // Early by the time the searches will take to give back what they kept, as forwards.
      if (deadline_.Near(kFreeSecondsPerByte * kSearches * per_position_ * norm_.size())) {
        result.limit = SolveLimit::kSeconds;
        return result;
      }
    }
    return result;
  }

  // The keys from the position known as `id`, the player at `player`, to the solved level; the
  // pushes they make in `pushes`.
  std::string KeysBack(std::uint32_t id, Cell player, int& pushes) {
    std::string keys;
    for (std::size_t i = 0; i < n_; ++i) box_[pool_[id * n_ + i]] = 1;
    pushes = 0;
    for (std::uint32_t n = id; parent_[n] != kEmpty; n = parent_[n]) {
      // Backwards the box went from from_[n] a step in dir_[n]; forwards it comes back.
      const int d = dir_[n], s = lv_.step[d];
      const Cell at = static_cast<Cell>(from_[n] + s), behind = static_cast<Cell>(at + s);
      keys += flood_.Walk(box_, player, behind);
      keys += level::kKeys[d ^ 1];
      box_[at] = 0, box_[from_[n]] = 1;
      player = at;
      ++pushes;
    }
    std::fill(box_.begin(), box_.end(), 0);
    return keys;
  }

 private:
  struct Entry {
    int h, g;
    std::uint32_t node;
    bool operator<(const Entry& o) const { return h != o.h ? h > o.h : g < o.g; }
  };

  // Every pull from the position; true when one reaches the start (found_ is set).
  bool Expand(const Entry& entry, const std::vector<Cell>& boxes, std::vector<Cell>& child) {
    for (Cell b : boxes) box_[b] = 1;
    flood_.Fill(box_, norm_[entry.node]);
    ++mark_;
    for (Cell c : flood_.Area()) in_area_[c] = mark_;
    bool found = false;
    for (std::size_t i = 0; i < n_ && !found; ++i) {
      const Cell b = boxes[i];
      for (int d = 0; d < 4 && !found; ++d) {
        const int s = lv_.step[d], to = b + s, back = to + s;
        if (in_area_[to] != mark_ || !lv_.player_ok[back] || box_[back]) continue;
        if (rv_.distance[to] < 0) continue;  // no push from a start square brings a box there
        child = boxes;
        child[i] = static_cast<Cell>(to);
        std::sort(child.begin(), child.end());
        box_[b] = 0, box_[to] = 1;
        const Cell norm = flood_.Fill(box_, static_cast<Cell>(back));
        box_[b] = 1, box_[to] = 0;
        const std::size_t before = norm_.size();
        const std::uint32_t id =
            Insert(child.data(), norm, entry.node, b, static_cast<std::uint8_t>(d));
        if (id != before) continue;
        if (norm == start_norm_ && child == start_) {
          found_ = id;
          found = true;
          break;
        }
        const int h = matching_.Estimate(child.data(), n_);
        if (h < kFar) Open(child.data(), {h, entry.g + 1, id});
      }
    }
    for (Cell b : boxes) box_[b] = 0;
    return found;
  }

  // A position to expand: to the one queue, or with classes to its class's.
  void Open(const Cell* boxes, const Entry& entry) {
    open_.Push(entry, open_.classes() ? Class(boxes) : 0);
  }

  // A position's class: the boxes on the squares the level starts them on, the boxes still on
  // goals, and the areas the boxes cut the floor into.
  std::uint32_t Class(const Cell* boxes) {
    std::uint32_t placed = 0, packed = 0, areas = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      placed += rv_.target[boxes[i]];
      packed += lv_.target[boxes[i]];
      marks_[boxes[i]] = 1;
    }
    ++region_stamp_;
    for (std::size_t c = 0; c < lv_.box_ok.size(); ++c) {
      if (!lv_.player_ok[c] || marks_[c] || region_[c] == region_stamp_) continue;
      ++areas;
      areas_.Fill(marks_, static_cast<Cell>(c));
      for (Cell a : areas_.Area()) region_[a] = region_stamp_;
    }
    for (std::size_t i = 0; i < n_; ++i) marks_[boxes[i]] = 0;
    return placed << 16 | std::min<std::uint32_t>(packed, 255) << 8 |
           std::min<std::uint32_t>(areas, 255);
  }

  std::uint64_t Hash(const Cell* boxes, Cell norm) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ norm;
    for (std::size_t i = 0; i < n_; ++i) h = (h ^ boxes[i]) * 0x100000001B3ull, h ^= h >> 31;
    return h;
  }

  std::uint32_t Insert(const Cell* boxes, Cell norm, std::uint32_t parent, Cell from,
                       std::uint8_t dir) {
    if (norm_.size() * 2 >= table_.size()) Grow();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = Hash(boxes, norm) & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t id = table_[slot];
      if (id == kEmpty) {
        const auto added = static_cast<std::uint32_t>(norm_.size());
        table_[slot] = added;
        pool_.insert(pool_.end(), boxes, boxes + n_);
        norm_.push_back(norm);
        parent_.push_back(parent);
        from_.push_back(from);
        dir_.push_back(dir);
        if (meeting_) meeting_->Add(boxes, norm, added);
        return added;
      }
      if (norm_[id] == norm && std::equal(boxes, boxes + n_, &pool_[id * n_])) return id;
    }
  }

  void Grow() {
    table_.assign(table_.size() * 2, kEmpty);
    const std::size_t mask = table_.size() - 1;
    for (std::uint32_t id = 0; id < norm_.size(); ++id) {
      std::size_t slot = Hash(&pool_[id * n_], norm_[id]) & mask;
      while (table_[slot] != kEmpty) slot = (slot + 1) & mask;
      table_[slot] = id;
    }
  }

  const Level& lv_;
  const Level rv_;
  const SolveLimits& limits_;
  const std::atomic<bool>* stop_;
  const Deadline deadline_;
  const std::size_t n_;
  const std::vector<Cell> start_;
  const Cell start_player_;
  Cell start_norm_ = 0;
  std::vector<std::uint8_t> box_;
  std::vector<std::uint32_t> in_area_;
  std::uint32_t mark_ = 0;
  level::Flood flood_;
  level::Matching matching_;
  std::vector<std::uint32_t> table_;
  std::vector<Cell> pool_, norm_, from_;
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint8_t> dir_;
  ClassQueues<Entry> open_;
  Meeting* const meeting_;
  level::Flood areas_{lv_};
  std::vector<std::uint32_t> region_ = std::vector<std::uint32_t>(lv_.box_ok.size(), 0);
  std::uint32_t region_stamp_ = 0;
  std::vector<std::uint8_t> marks_ = std::vector<std::uint8_t>(lv_.box_ok.size(), 0);
  std::size_t max_positions_ = 0;
  std::size_t per_position_ = 0;
  std::uint32_t found_ = kEmpty;
};

PullSearch::PullSearch(const Level& lv, const std::vector<Cell>& boxes, Cell player,
                       const SolveLimits& limits, const std::atomic<bool>* stop, bool classes,
                       Meeting* meeting)
    : impl_(std::make_unique<Puller>(lv, boxes, player, limits, stop, classes, meeting)) {}

PullSearch::~PullSearch() = default;

SolveResult PullSearch::Run() {
  return impl_->Run();
}

std::string PullSearch::KeysBack(std::uint32_t id, Cell player, int& pushes) {
  return impl_->KeysBack(id, player, pushes);
}

std::size_t PullSearch::Positions(std::size_t boxes, const SolveLimits& limits) {
  return limits.max_bytes / kSearches / Puller::Bytes(boxes, true);
}

SolveResult SearchBackwards(const Level& lv, const std::vector<Cell>& boxes, Cell player,
                            const SolveLimits& limits) {
  return PullSearch(lv, boxes, player, limits).Run();
}

}  // namespace sokoban::prover
