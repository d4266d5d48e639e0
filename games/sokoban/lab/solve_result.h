// What a search of a Sokoban level is given and gives back: its bounds and its result. Shared by
// the solver and the prover and the searches they run.
#pragma once

#include <cstddef>
#include <string>

namespace sokoban {

enum class SolveStatus {
  kSolved,      // `moves` solves the level
  kNoSolution,  // the whole search space was explored: no sequence of moves solves it
  kNotProven,   // the node or time bound was reached first
};

// The bound that stopped a search before it was proven either way.
enum class SolveLimit {
  kNone,
  kPositions,  // max_nodes positions, or the memory one search may take
  kSeconds,
};

struct SolveLimits {
  std::size_t max_nodes = 2'000'000;  // positions expanded
  double max_seconds = 0;             // 0: no time bound
  // true: the solution with the fewest pushes. false: any solution, sought by heading for the
  // goals first, which finds one in a large open room long before the fewest are proven; the
  // search is as complete either way, so "no solution" means none.
  bool fewest = true;
  // The memory the positions of one solve may take, its searches side by side together; a search
  // that has used its share stops as at its bound of positions.
  std::size_t max_bytes = std::size_t{1} << 30;
};

// The memory the machine has free for new work (MemAvailable), in bytes; 0 when it cannot say.
std::size_t AvailableMemory();

struct SolveResult {
  SolveStatus status = SolveStatus::kNotProven;
  std::string moves;  // "w", "a", "s", "d" keys, pushes included
  int pushes = 0;     // the fewest any solution needs
  int bound = 0;      // the start's estimate: the pushes of the boxes' own shortest ways to goals
  std::size_t nodes = 0;
  SolveLimit limit = SolveLimit::kNone;  // what stopped a search that is not proven
};

}  // namespace sokoban
