// A Sokoban solver: proves a level solvable under the game's own rules and gives the moves as keys.
#pragma once

#include <cstddef>
#include <vector>

#include "games/grid/level_check.h"
#include "games/sokoban/board.h"
#include "games/sokoban/lab/solve_result.h"

namespace sokoban {

// Solves the board as the game sees it after a load: the player is the last one in reading order
// within row count by width, and the level is solved when no box stands off a goal in that area.
// Cells outside the grid, the void, other player cells and characters outside the tile alphabet
// are walls.
SolveResult Solve(const Board& board, const SolveLimits& limits = {});

// What makes a level hard to think through, measured on the solution that Solve finds.
struct Figures {
  SolveResult solve;
  // Solution steps at which some push leads into a position with no solution that the solver's
  // plain cuts do not see at once: not a box on a square from which no goal can be reached (a
  // corner, a wall with no goal along it), not a box frozen in a 2 x 2 block. Traps a player
  // must see coming.
  int trap_steps = 0;
  // Those of them at which a push onto a goal is such a trap: goals that must be filled in order.
  int goal_order_steps = 0;
  // Pushes whose outcome the bound left open (neither solved nor proven hopeless): not traps.
  int undecided = 0;
  int switches = 0;     // pushes of another box than the push before
  int longest_run = 0;  // the most pushes of one box in one direction one after another
};

// The defaults are the bounds of the figures the README gives for the shipped levels.
struct MeasureLimits {
  SolveLimits solve;                 // for the level itself
  std::size_t trap_nodes = 200'000;  // for each position a push leads into
};

// Solves the level and, when solved, measures it; the figures past `solve` are 0 otherwise. A
// time bound (`solve.max_seconds`) bounds the whole measure: pushes whose probe it cut short are
// counted as undecided.
Figures Measure(const Board& board, const MeasureLimits& limits = {});

// A cause that makes the level hopeless from the start and has a place, for the level's author:
// loose boxes that can never reach a goal (in a corner, along a wall with no goal, frozen in a
// 2 x 2 block), or a player whose area touches no box.
struct Hopeless {
  std::vector<grid::Cell> stuck_boxes;
  bool player_shut_in = false;
  grid::Cell player;
};
Hopeless FindHopeless(const Board& board);

}  // namespace sokoban
