// The search backwards from the solved level: the boxes pulled off their goals until they stand
// where the level starts them. Where the order in which a goal room must be filled is what makes a
// level hard, taking the boxes out of it is easy: the prover runs this beside its searches forward.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/sokoban/lab/meeting.h"
#include "games/sokoban/lab/solve_result.h"
#include "games/sokoban/lab/solver_level.h"

namespace sokoban::prover {

class Puller;

// Searches backwards for a solution from the boxes (sorted) and the player's cell. Only for a
// level with as many targets as boxes (else there is no one solved position to start from):
// kNotProven otherwise, as when a bound is reached or `stop` is set. Never kNoSolution: the cuts
// backwards are not those the proof of no solution takes. With `classes`, it takes positions in
// turn from classes of progress (boxes on their start squares, boxes still on goals, areas of the
// floor), as the search forwards by classes does; with a `meeting`, it publishes every position it
// meets there.
class PullSearch {
 public:
  PullSearch(const level::Level& lv, const std::vector<level::Cell>& boxes, level::Cell player,
             const SolveLimits& limits, const std::atomic<bool>* stop = nullptr,
             bool classes = false, Meeting* meeting = nullptr);
  ~PullSearch();

  // The solution as keys forwards, from the start.
  SolveResult Run();
  // After Run: the keys that take the position it knows as `id`, the player at `player` in its
  // area, to the solved level, and the pushes they make.
  std::string KeysBack(std::uint32_t id, level::Cell player, int& pushes);
  // The positions it may keep with `limits`, publishing them in a meeting.
  static std::size_t Positions(std::size_t boxes, const SolveLimits& limits);

 private:
  std::unique_ptr<Puller> impl_;
};

// One search backwards, greedy, with no meeting.
SolveResult SearchBackwards(const level::Level& lv, const std::vector<level::Cell>& boxes,
                            level::Cell player, const SolveLimits& limits);

}  // namespace sokoban::prover
