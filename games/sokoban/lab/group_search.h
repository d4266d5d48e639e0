// Whether a few boxes close together are trapped: searched alone in a window of the floor around
// them, they can never all reach goals. For the prover's cut of hopeless positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "games/sokoban/lab/deadline.h"
#include "games/sokoban/lab/solver_level.h"

namespace sokoban::prover {

using level::Cell;

class GroupSearch {
 public:
  static constexpr std::size_t kMaxBoxes = 4;
  // Squares of floor around the boxes' own rectangle that the window takes in.
  static constexpr int kMargin = 3;
  // Positions one search may expand; one that reaches it says nothing.
  static constexpr std::size_t kMaxNodes = 300;

  explicit GroupSearch(const level::Level& lv);

  // True when the boxes `group` (sorted, 1 to kMaxBoxes of them), the player at `player` beside
  // them, can never all stand on targets, even with every other box taken away. The search is a
  // relaxation, so that "trapped" is always true of the level itself: it stays inside a window
  // of the floor around the boxes, where a box pushed out of the window is free (it is taken
  // away), and the player, once out of the window, may come back in anywhere. False when a way
  // out is found, and when the deadline or the bound of positions comes first. Each group and
  // area of the player is searched once.
  bool Trapped(const std::vector<Cell>& group, Cell player, const Deadline& deadline);

 private:
  // A position: the boxes still in the window (sorted, then kNone for those taken away) and, last,
  // the player's area as its top-left cell.
  static constexpr Cell kNone = 0xFFFF;
  using Node = std::array<Cell, kMaxBoxes + 1>;
  struct Hash {
    std::size_t operator()(const Node& n) const;
  };
  struct Open {
    int h;
    std::uint32_t id;
    bool operator<(const Open& o) const { return h != o.h ? h > o.h : id > o.id; }
  };

  void SetWindow(const std::vector<Cell>& group);
  bool InWindow(int c) const { return window_[c] == window_stamp_; }
  // Floods the player's area from `from` among box_ in the window (its cells get seen_stamp_;
  // outside_ says whether it reaches out of the window) and returns its top-left cell.
  Cell Flood(Cell from);
  // Boxes off targets, each counted with its distance to the window's edge: the fewer, the
  // nearer a way out.
  int Estimate(const Node& node) const;
  bool Search(const Node& start, const Deadline& deadline);

  const level::Level& lv_;
  level::FreezeTest freeze_;
  level::Matching matching_;
  std::vector<std::uint8_t> box_;
  std::vector<std::uint32_t> window_, seen_, area_;
  std::uint32_t window_stamp_ = 0, seen_stamp_ = 0, area_stamp_ = 0;
  bool outside_ = false;
  int r0_ = 0, r1_ = 0, c0_ = 0, c1_ = 0;  // the window's rows and columns, inclusive
  std::vector<Cell> border_;               // the window's cells beside floor outside it
  std::vector<Cell> queue_;
  std::vector<Node> nodes_;
  std::unordered_set<Node, Hash> met_;
  std::priority_queue<Open> open_;
  std::unordered_map<Node, bool, Hash> known_;  // by the start's position
};

}  // namespace sokoban::prover
