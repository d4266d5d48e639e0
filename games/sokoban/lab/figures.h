// The figures of a Sokoban level as a puzzle, measured on the level rather than on whichever
// solution a search happens to find: the fewest pushes against their lower bound, the search a
// plain A* needs, the traps and the floor per box.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "games/sokoban/board.h"
#include "games/sokoban/lab/solver.h"

namespace sokoban {

struct LevelFigures {
  SolveStatus status = SolveStatus::kNotProven;  // of the plain A* for the fewest pushes
  SolveLimit limit = SolveLimit::kNone;          // what stopped it, when not proven
  int pushes = 0;                                // the fewest pushes that solve the level
  int lower_bound = 0;  // the cheapest matching of boxes to goals by push distance, at the start
  std::size_t positions = 0;  // positions that plain A* (with that bound) expanded
  int floor = 0;              // squares the player or a box can ever stand on
  int boxes = 0;
  // Counted on one fixed solution: of those with the fewest pushes, one with the fewest box
  // switches (the first that the search for it meets). Its keys, for a player to replay.
  std::string moves;
  int switches = 0;     // pushes of another box than the push before
  int longest_run = 0;  // the most pushes of one box in one direction one after another
  int boxes_moved = 0;  // boxes it pushes at least once: the others only stand in the way
  // Distinct pushes (a box's square and a direction) that lead from a position of that solution
  // into one with no solution that the plain cuts do not see: not a box on a square from which
  // no goal can be reached, not a box frozen in a 2 x 2 block.
  int traps = 0;
  int undecided = 0;  // pushes whose probe the bound left open: not counted as traps
  bool cut = false;   // the measure ended after the plain A* (LevelLimits::go_on)

  int Excess() const { return pushes - lower_bound; }
  // Floor squares per box, in tenths, rounded down.
  int FloorPerBoxTenths() const { return boxes > 0 ? floor * 10 / boxes : 0; }
};

struct LevelLimits {
  SolveLimits solve;                 // for each of the two searches for the fewest pushes
  std::size_t trap_nodes = 200'000;  // prover positions for each push tried off the solution
  // When given, asked once the plain A* has solved the level, with the figures known by then
  // (the pushes, the bound, the positions, the boxes, the floor): false ends the measure there,
  // with `cut` set and the figures of the fixed solution left at 0.
  std::function<bool(const LevelFigures&)> go_on;
};

// Measures the board as the game sees it after a load. Figures past `status` are 0 unless it is
// kSolved. A time bound (`solve.max_seconds`) bounds the whole measure; pushes whose probe it cut
// short count as undecided.
LevelFigures MeasureLevel(const Board& board, const LevelLimits& limits = {});

// "8.5" for 85 tenths.
std::string Tenths(int tenths);

}  // namespace sokoban
