// The level as both Sokoban searches see it: a local grid with a wall margin, the squares a box
// may stand on, the targets, the push distances to them, and the cheapest matching of boxes to
// goals as an estimate of the pushes still to make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "games/sokoban/board.h"

namespace sokoban::level {

using Cell = std::uint16_t;
constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
constexpr char kKeys[4] = {'w', 's', 'a', 'd'};
constexpr int kFar = 1 << 20;         // no push ever brings the box there
constexpr std::size_t kMatched = 64;  // more goals than this: the nearest goal is the estimate

// The level on a local grid with a wall margin, so no neighbour lookup ever leaves it.
struct Level {
  int cols = 0, rows = 0;
  int step[4] = {};
  std::vector<std::uint8_t> player_ok;  // the player may stand here and still be found
  std::vector<std::uint8_t> box_ok;     // a box may stand here
  std::vector<std::uint8_t> target;     // a box here does not count as loose
  std::vector<int> distance;            // pushes to the nearest target, -1 if none ever
  // With kMatched targets or fewer: the pushes from each cell to each target (kFar if none), by
  // cell and then target, so that a box's costs lie side by side; `goals` of them a cell.
  std::size_t goals = 0;
  std::vector<int> costs;
  std::vector<Cell> boxes;  // sorted
  Cell player = 0;
  int r0 = 0, c0 = 0;  // the board's row and column of local cell (1, 1)
};

// The board as the game sees it after a load, the player at `player`: cells outside the grid,
// the void, other player cells and characters outside the tile alphabet are walls.
Level MakeLevel(const Board& board, const Player& player);

// Fills `lv.costs` from one table of pushes a target, from each cell (-1 where none).
void SetCosts(Level& lv, const std::vector<std::vector<int>>& per_target);

// A box at `cell` (`box[c]` set: a box there) that fills a 2 x 2 block of walls and boxes can
// never move again, nor can the other boxes of that block: true when a box of it is off a target.
bool Frozen(const Level& lv, const std::vector<std::uint8_t>& box, Cell cell);

// Whether a box can never move again, seen from the walls, the dead squares and the boxes around
// it that cannot move either, on both axes (a 2 x 2 block is one case of it). Keeps its work
// arrays between calls.
class FreezeTest {
 public:
  explicit FreezeTest(const Level& lv)
      : lv_(lv), wall_(lv.box_ok.size(), 0), cluster_(wall_.size()) {}
  // Whether the box at `cell` (`box[c]` set: a box there) can never move again and it, or a box
  // frozen with it, stands off a target.
  bool OffGoal(const std::vector<std::uint8_t>& box, Cell cell);

 private:
  bool Stuck(Cell cell);
  bool AxisStuck(int c, int s);

  const Level& lv_;
  const std::vector<std::uint8_t>* box_ = nullptr;
  std::vector<std::uint8_t> wall_;  // cells counted as walls while their box is tried
  std::vector<std::uint32_t> cluster_;
  std::uint32_t stamp_ = 0;
};

// The player's walks among the boxes: the cells a flood from one cell reaches (its area) and a
// shortest walk to one of them. Keeps its work arrays between calls.
class Flood {
 public:
  explicit Flood(const Level& lv) : lv_(lv), seen_(lv.box_ok.size(), 0), came_(lv.box_ok.size()) {}
  // Floods from `from` among the boxes (`box[c]` set: a box there) and returns the area's top-left
  // cell; with `to`, stops once that cell is reached. Area() holds the cells reached.
  Cell Fill(const std::vector<std::uint8_t>& box, Cell from, int to = -1);
  const std::vector<Cell>& Area() const { return queue_; }
  bool Reached(Cell c) const { return seen_[c] == stamp_; }
  // The keys of a shortest walk from `from` to `to` among the boxes ("" when `to` is `from`);
  // `to` must be reachable.
  std::string Walk(const std::vector<std::uint8_t>& box, Cell from, Cell to);

 private:
  const Level& lv_;
  std::vector<std::uint32_t> seen_;
  std::vector<int> came_;
  std::uint32_t stamp_ = 0;
  std::vector<Cell> queue_;
};

// The fewest pushes that could finish: each box to its own goal, the cheapest such matching
// (the Hungarian method over push distances); kFar or more when no matching can finish. Keeps
// its work arrays between calls.
class Matching {
 public:
  explicit Matching(const Level& lv) : lv_(lv) {}
  int Estimate(const Cell* boxes, std::size_t n);

 private:
  const Level& lv_;
  std::vector<int> u_, v_, low_;
  std::vector<std::size_t> match_, way_;
  std::vector<std::uint8_t> used_;
};

}  // namespace sokoban::level
