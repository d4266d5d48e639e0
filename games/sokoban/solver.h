// A Sokoban solver: proves a level solvable under the game's own rules and gives the moves as keys.
#pragma once

#include <cstddef>
#include <string>

#include "games/sokoban/board.h"

namespace sokoban {

enum class SolveStatus {
  kSolved,      // `moves` solves the level
  kNoSolution,  // the whole search space was explored: no sequence of moves solves it
  kNotProven,   // the node or time bound was reached first
};

struct SolveLimits {
  std::size_t max_nodes = 2'000'000;  // positions expanded
  double max_seconds = 0;             // 0: no time bound
};

struct SolveResult {
  SolveStatus status = SolveStatus::kNotProven;
  std::string moves;  // "w", "a", "s", "d" keys, pushes included
  int pushes = 0;     // the fewest any solution needs
  int bound = 0;      // the start's estimate: the pushes of the boxes' own shortest ways to goals
  std::size_t nodes = 0;
};

// Solves the board as the game sees it after a load: the player is the last one in reading order
// within row count by width, and the level is solved when no box stands off a goal in that area.
// Cells outside the grid, the void, other player cells and characters outside the tile alphabet
// are walls.
SolveResult Solve(const Board& board, const SolveLimits& limits = {});

}  // namespace sokoban
