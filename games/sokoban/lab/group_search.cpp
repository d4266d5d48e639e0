// The search of a few boxes alone in a window of the floor around them.
//
// Why "trapped" here is true of the level: take any solution of the level and keep only these
// boxes' pushes while they are in the window. The other boxes gone, every walk of the player is
// still open; a walk that leaves the window and comes back is the outside's one step from any of
// its border squares to another; a box's pushes after it first leaves the window are dropped,
// which frees squares and blocks none. So each solution of the level gives a way out here, and
// where there is none, the level has no solution from that position. The cuts (dead squares,
// frozen boxes off targets, boxes no matching can bring to goals) hold of any box set, so of
// this one too.
#include "games/sokoban/lab/group_search.h"

#include <algorithm>

namespace sokoban::prover {

GroupSearch::GroupSearch(const level::Level& lv)
    : lv_(lv),
      freeze_(lv),
      matching_(lv),
      box_(lv.box_ok.size(), 0),
      window_(lv.box_ok.size(), 0),
      seen_(lv.box_ok.size(), 0),
      area_(lv.box_ok.size(), 0) {}

std::size_t GroupSearch::Hash::operator()(const Node& n) const {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (Cell c : n) h = (h ^ c) * 0x100000001B3ull, h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

void GroupSearch::SetWindow(const std::vector<Cell>& group) {
  r0_ = c0_ = 1 << 30, r1_ = c1_ = -1;
  for (Cell b : group) {
    r0_ = std::min(r0_, b / lv_.cols), r1_ = std::max(r1_, b / lv_.cols);
    c0_ = std::min(c0_, b % lv_.cols), c1_ = std::max(c1_, b % lv_.cols);
  }
  // Inside the level's wall margin.
  r0_ = std::max(1, r0_ - kMargin), r1_ = std::min(lv_.rows - 2, r1_ + kMargin);
  c0_ = std::max(1, c0_ - kMargin), c1_ = std::min(lv_.cols - 2, c1_ + kMargin);
  ++window_stamp_;
  border_.clear();
  for (int r = r0_; r <= r1_; ++r)
    for (int c = c0_; c <= c1_; ++c) window_[r * lv_.cols + c] = window_stamp_;
  for (int r = r0_; r <= r1_; ++r)
    for (int c = c0_; c <= c1_; ++c) {
      const int cell = r * lv_.cols + c;
      if (!lv_.player_ok[cell]) continue;
      for (int d = 0; d < 4; ++d) {
        const int next = cell + lv_.step[d];
        if (!InWindow(next) && lv_.player_ok[next]) {
          border_.push_back(static_cast<Cell>(cell));
          break;
        }
      }
    }
}

Cell GroupSearch::Flood(Cell from) {
  ++seen_stamp_;
  outside_ = false;
  queue_.assign(1, from);
  seen_[from] = seen_stamp_;
  Cell top = from;
  auto add = [&](Cell c) {
    if (box_[c] || seen_[c] == seen_stamp_) return;
    seen_[c] = seen_stamp_;
    queue_.push_back(c);
  };
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    const Cell c = queue_[head];
    top = std::min(top, c);
    for (int d = 0; d < 4; ++d) {
      const int next = c + lv_.step[d];
      if (!lv_.player_ok[next]) continue;
      if (InWindow(next)) {
        add(static_cast<Cell>(next));
      } else if (!outside_) {  // out of the window: back in at any of its border squares
        outside_ = true;
        for (Cell b : border_) add(b);
      }
    }
  }
  return top;
}

int GroupSearch::Estimate(const Node& node) const {
  int h = 0;
  for (std::size_t i = 0; i < kMaxBoxes && node[i] != kNone; ++i) {
    const int r = node[i] / lv_.cols, c = node[i] % lv_.cols;
    if (!lv_.target[node[i]]) h += 1 + std::min({r - r0_, r1_ - r, c - c0_, c1_ - c});
  }
  return h;
}

bool GroupSearch::Trapped(const std::vector<Cell>& group, Cell player, const Deadline& deadline) {
  if (group.empty() || group.size() > kMaxBoxes) return false;
  SetWindow(group);
  Node start;
  start.fill(kNone);
  std::copy(group.begin(), group.end(), start.begin());
  for (Cell b : group) box_[b] = 1;
  start[kMaxBoxes] = Flood(player);
  for (Cell b : group) box_[b] = 0;
  if (const auto known = known_.find(start); known != known_.end()) return known->second;
  const bool trapped = Search(start, deadline);
  if (!deadline.Passed() && known_.size() < (std::size_t{1} << 20)) known_.emplace(start, trapped);
  return trapped;
}

bool GroupSearch::Search(const Node& start, const Deadline& deadline) {
  nodes_.assign(1, start);
  met_.clear();
  met_.insert(start);
  open_ = {};
  open_.push({Estimate(start), 0});
  std::vector<Cell> child;
  for (std::size_t expanded = 0; !open_.empty(); ++expanded) {
    if (expanded >= kMaxNodes || deadline.Passed()) return false;
    const Node node = nodes_[open_.top().id];
    open_.pop();
    std::size_t count = 0;
    while (count < kMaxBoxes && node[count] != kNone) box_[node[count++]] = 1;
    Flood(node[kMaxBoxes]);
    ++area_stamp_;
    for (Cell c : queue_) area_[c] = area_stamp_;
    const bool outside = outside_;
    bool found = false;
    for (std::size_t i = 0; i < count && !found; ++i) {
      const Cell b = node[i];
      for (int d = 0; d < 4 && !found; ++d) {
        const int s = lv_.step[d], behind = b - s, to = b + s;
        const bool reached =
            InWindow(behind) ? area_[behind] == area_stamp_ : outside && lv_.player_ok[behind];
        if (!reached || !lv_.box_ok[to] || box_[to] || lv_.distance[to] < 0) continue;
        const bool out = !InWindow(to);  // the box is free: taken away
        child.clear();
        for (std::size_t k = 0; k < count; ++k)
          if (k != i) child.push_back(node[k]);
        if (!out) child.push_back(static_cast<Cell>(to));
        std::sort(child.begin(), child.end());
        bool solved = true;
        for (Cell c : child) solved = solved && lv_.target[c];
        if (solved) {
          found = true;
          break;
        }
        // A player pushed out of the searched area is lost, which only a last push may do.
        if (!lv_.player_ok[b]) continue;
        box_[b] = 0;
        if (!out) box_[to] = 1;
        bool hopeless = !out && freeze_.OffGoal(box_, static_cast<Cell>(to));
        hopeless = hopeless || matching_.Estimate(child.data(), child.size()) >= level::kFar;
        Node next;
        next.fill(kNone);
        std::copy(child.begin(), child.end(), next.begin());
        if (!hopeless) next[kMaxBoxes] = Flood(b);
        if (!out) box_[to] = 0;
        box_[b] = 1;
        if (hopeless || !met_.insert(next).second) continue;
        nodes_.push_back(next);
        open_.push({Estimate(next), static_cast<std::uint32_t>(nodes_.size() - 1)});
      }
    }
    for (std::size_t k = 0; k < count; ++k) box_[node[k]] = 0;
    if (found) return false;
  }
  return true;
}

}  // namespace sokoban::prover
