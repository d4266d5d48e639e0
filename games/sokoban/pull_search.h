// The search backwards from the solved level: the boxes pulled off their goals until they stand
// where the level starts them. Where the order in which a goal room must be filled is what makes a
// level hard, taking the boxes out of it is easy: the prover runs this beside its searches forward.
#pragma once

#include <atomic>
#include <vector>

#include "games/sokoban/solver.h"
#include "games/sokoban/solver_level.h"

namespace sokoban::prover {

// Searches backwards for a solution from the boxes (sorted) and the player's cell, and gives it
// as keys forward. Only for a level with as many targets as boxes (else there is no one solved
// position to start from): kNotProven otherwise, as when a bound is reached or `stop` is set.
// Never kNoSolution: the cuts backwards are not those the proof of no solution takes.
SolveResult PullSearch(const level::Level& lv, const std::vector<level::Cell>& boxes,
                       level::Cell player, const SolveLimits& limits,
                       const std::atomic<bool>* stop = nullptr);

}  // namespace sokoban::prover
