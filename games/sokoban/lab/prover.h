// The search for any solution that proves a level solvable, with the cuts and macro moves that
// real levels need; used by Solve when the fewest pushes are not asked, and by Measure's probes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "games/sokoban/lab/shares.h"
#include "games/sokoban/lab/solve_result.h"
#include "games/sokoban/lab/solver_level.h"

namespace sokoban::prover {

using level::Cell;

// Positions kept exactly (boxes and the player's area as its top-left cell).
class PositionSet {
 public:
  explicit PositionSet(std::size_t boxes) : n_(boxes), table_(1 << 12, level::kEmpty) {}
  bool Contains(const Cell* boxes, Cell norm) const;
  void Add(const Cell* boxes, Cell norm);
  std::size_t size() const { return norm_.size(); }

 private:
  std::size_t Slot(const Cell* boxes, Cell norm) const;
  void Grow();

  std::size_t n_;
  std::vector<std::uint32_t> table_;
  std::vector<Cell> pool_, norm_;
};

// What searches on one level have learnt: positions with no solution, and positions on a
// solution found.
struct Known {
  explicit Known(std::size_t boxes) : dead(boxes), solvable(boxes) {}
  PositionSet dead, solvable;
};

// Searches for any solution from the boxes (sorted) and the player's cell. "No solution" only
// when every position reachable under the cuts was explored; the cuts and macros never lose the
// last solution. With `known`, a position known dead is skipped and one known solvable ends the
// search as solved (with no moves then); an exhaustive search adds every position it met to the
// dead, a solution every position on its way to the solvable.
SolveResult Prove(const level::Level& lv, const std::vector<Cell>& boxes, Cell player,
                  const SolveLimits& limits, Known* known = nullptr);

}  // namespace sokoban::prover
