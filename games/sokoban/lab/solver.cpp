// A Sokoban solver: proves a level solvable under the game's own rules and gives the moves as keys.
//
// A* over pushes, so the solution found has the fewest pushes. A position is the sorted box cells
// plus the top-left cell the player can reach (so positions that differ only in where the player
// stands within one area are one). The estimate is the cheapest matching of boxes to goals by
// their push distances, which never overstates and falls by at most one per push. Squares from
// which a box can never reach a goal, positions no matching can finish, and boxes frozen in a
// 2 x 2 block off a goal are cut. A search for any solution is the prover's (prover.h); so are
// the searches that try the pushes off a solution for traps, which share what they learn.
#include "games/sokoban/lab/solver.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <queue>
#include <vector>

#include "games/sokoban/lab/deadline.h"
#include "games/sokoban/lab/prover.h"
#include "games/sokoban/lab/solver_level.h"

namespace sokoban {
namespace {

using level::Cell;
using level::kEmpty;
using level::kFar;
using level::kKeys;
using level::Level;
using level::MakeLevel;

std::uint64_t HashPosition(const Cell* boxes, std::size_t n, Cell norm) {
  std::uint64_t h = 1469598103934665603ull ^ norm;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ boxes[i]) * 1099511628211ull;
  return h ^ (h >> 29);
}

class Search {
 public:
  Search(const Level& lv, const SolveLimits& limits)
      : lv_(lv),
        limits_(limits),
        n_(lv.boxes.size()),
        box_(lv.box_ok.size(), 0),
        in_area_(lv.box_ok.size(), 0),
        flood_(lv),
        table_(1 << 16, kEmpty),
        matching_(lv),
        child_(lv.boxes.size()) {}

  // Searches from the boxes (sorted) and the player's cell.
  SolveResult Run(const std::vector<Cell>& start, Cell player) {
    SolveResult result;
    if (Solved(start)) {
      result.status = SolveStatus::kSolved;
      return result;
    }
    const int first = Estimate(start);
    result.bound = first;
    if (first >= kFar) {
      result.status = SolveStatus::kNoSolution;
      return result;
    }
    start_ = start;
    start_player_ = player;
    for (Cell b : start) box_[b] = 1;
    Insert(start, Reach(player, nullptr), kEmpty, 0, 0, 0);
    h_[0] = first;
    for (Cell b : start) box_[b] = 0;
    open_.push({Priority(0, first), 0, 0});

    const Deadline deadline(limits_.max_seconds);
    std::vector<Cell> boxes(n_);
    while (!open_.empty()) {
      const Entry entry = open_.top();
      open_.pop();
      const std::uint32_t node = entry.node;
      if (entry.g > g_[node]) continue;  // reached by fewer pushes since
      std::copy_n(&pool_[node * n_], n_, boxes.begin());
      if (Solved(boxes)) return Found(result, node);
      if (++result.nodes > limits_.max_nodes) return NotProven(result, SolveLimit::kPositions);
      // Not before the start's pushes are tried, so that any bound lets a one-push level solve.
      if (result.nodes > 1 && deadline.Passed()) return NotProven(result, SolveLimit::kSeconds);
      Expand(boxes, norm_[node],
             [&](const std::vector<Cell>& child, Cell norm, Cell from, int d, bool solved) {
               const int g = entry.g + 1;
               const std::uint32_t before = static_cast<std::uint32_t>(norm_.size());
               const std::uint32_t id =
                   Insert(child, norm, node, from, static_cast<std::uint8_t>(d), g);
               if (id != before) {
                 // Seen already, by as few pushes; a search for any solution never comes back.
                 if (g >= g_[id] || !limits_.fewest) return;
                 g_[id] = g, parent_[id] = node, from_[id] = from,
                 dir_[id] = static_cast<std::uint8_t>(d);
               } else {
                 h_[id] = solved ? 0 : Estimate(child);
               }
               if (h_[id] >= kFar) return;  // no matching of boxes to goals can finish
               open_.push({Priority(g, h_[id]), g, id});
             });
    }
    result.status = SolveStatus::kNoSolution;
    return result;
  }

  // The pushes of the solution found last, from the start: the box's cell and the direction.
  std::vector<std::pair<Cell, int>> Pushes() const {
    std::vector<std::pair<Cell, int>> pushes;
    for (std::uint32_t n = found_; n != 0 && n != kEmpty; n = parent_[n])
      pushes.push_back({from_[n], dir_[n]});
    std::reverse(pushes.begin(), pushes.end());
    return pushes;
  }

  // Every push from the position (boxes sorted, the player anywhere in his area) that the cuts
  // leave: none onto a square from which no goal can be reached, none that freezes a box off a
  // goal in a 2 x 2 block, none that pushes the player out of the searched area but the last.
  // `visit` gets the boxes after the push (sorted), the player's area as its top-left cell, the
  // pushed box's cell, the direction and whether the level is then solved.
  template <class Visit>
  void Expand(const std::vector<Cell>& boxes, Cell player, Visit&& visit) {
    std::vector<Cell> area;
    for (Cell b : boxes) box_[b] = 1;
    Reach(player, &area);
    for (Cell c : area) in_area_[c] = 1;
    for (std::size_t i = 0; i < n_; ++i) {
      const Cell b = boxes[i];
      for (int d = 0; d < 4; ++d) {
        const int behind = b - lv_.step[d], to = b + lv_.step[d];
        if (!in_area_[behind] || !lv_.box_ok[to] || box_[to]) continue;
        if (lv_.distance[to] < 0) continue;
        child_ = boxes;
        child_[i] = static_cast<Cell>(to);
        std::sort(child_.begin(), child_.end());
        const bool solved = Solved(child_);
        // A player pushed out of the searched area is lost, which only a last push may do.
        if (!lv_.player_ok[b] && !solved) continue;
        box_[b] = 0, box_[to] = 1;
        const bool frozen = !solved && Frozen(static_cast<Cell>(to));
        const Cell norm = frozen ? 0 : Reach(b, nullptr);
        box_[b] = 1, box_[to] = 0;
        if (frozen) continue;
        visit(child_, norm, b, d, solved);
      }
    }
    for (Cell b : boxes) box_[b] = 0;
    for (Cell c : area) in_area_[c] = 0;
  }

  // Whether any matching of boxes to goals is left: false when it cannot finish.
  bool Hopeful(const std::vector<Cell>& boxes) { return Estimate(boxes) < kFar; }

  // The player's area from `from` among the boxes, as its top-left cell.
  Cell Area(const std::vector<Cell>& boxes, Cell from) {
    for (Cell b : boxes) box_[b] = 1;
    const Cell top = Reach(from, nullptr);
    for (Cell b : boxes) box_[b] = 0;
    return top;
  }

  // Whether the player's area from `from` borders a box.
  bool TouchesABox(const std::vector<Cell>& boxes, Cell from) {
    std::vector<Cell> area;
    for (Cell b : boxes) box_[b] = 1;
    Reach(from, &area);
    bool touches = false;
    for (Cell c : area)
      for (int d = 0; d < 4; ++d) touches = touches || box_[c + lv_.step[d]];
    for (Cell b : boxes) box_[b] = 0;
    return touches;
  }

  // Whether the box at `cell` stands in a 2 x 2 block of walls and boxes with one off a goal.
  bool FrozenAt(const std::vector<Cell>& boxes, Cell cell) {
    for (Cell b : boxes) box_[b] = 1;
    const bool frozen = Frozen(cell);
    for (Cell b : boxes) box_[b] = 0;
    return frozen;
  }

 private:
  struct Entry {
    int f, g;
    std::uint32_t node;
    // Lowest estimate first; among equals the deeper one, which is nearer a solution.
    bool operator<(const Entry& o) const { return f != o.f ? f > o.f : g < o.g; }
  };

  // For the fewest pushes, pushes made and still to make; for any solution, only those to make.
  int Priority(int g, int h) const { return limits_.fewest ? g + h : h; }

  SolveResult Found(SolveResult result, std::uint32_t id) {
    found_ = id;
    result.status = SolveStatus::kSolved;
    result.pushes = g_[id];
    result.moves = Moves(id);
    return result;
  }

  static SolveResult NotProven(SolveResult result, SolveLimit limit) {
    result.status = SolveStatus::kNotProven;
    result.limit = limit;
    return result;
  }

  bool Solved(const std::vector<Cell>& boxes) const {
    for (Cell b : boxes)
      if (!lv_.target[b]) return false;
    return true;
  }

  // The fewest pushes that could finish (kFar or more when no matching can finish).
  int Estimate(const std::vector<Cell>& boxes) { return matching_.Estimate(boxes.data(), n_); }

  // A box just pushed to `cell` that fills a 2 x 2 block of walls and boxes can never move again,
  // nor can the other boxes of that block; a box of it off a target ends the search there.
  bool Frozen(Cell cell) const { return level::Frozen(lv_, box_, cell); }

  // The player's area from `from` (into `area` if given) and its top-left cell.
  Cell Reach(Cell from, std::vector<Cell>* area) {
    const Cell top = flood_.Fill(box_, from);
    if (area) *area = flood_.Area();
    return top;
  }

  std::size_t Hash(const Cell* boxes, Cell norm) const {
    return static_cast<std::size_t>(HashPosition(boxes, n_, norm));
  }

  bool Same(std::uint32_t id, const Cell* boxes, Cell norm) const {
    return norm_[id] == norm && std::equal(boxes, boxes + n_, &pool_[id * n_]);
  }

  // The id of the position, adding it (with how it was reached) when it is new.
  std::uint32_t Insert(const std::vector<Cell>& boxes, Cell norm, std::uint32_t parent, Cell from,
                       std::uint8_t dir, int g) {
    if (norm_.size() * 2 >= table_.size()) Grow();
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = Hash(boxes.data(), norm) & mask;; slot = (slot + 1) & mask) {
      if (table_[slot] == kEmpty) {
        const auto id = static_cast<std::uint32_t>(norm_.size());
        table_[slot] = id;
        pool_.insert(pool_.end(), boxes.begin(), boxes.end());
        norm_.push_back(norm);
        parent_.push_back(parent);
        from_.push_back(from);
        dir_.push_back(dir);
        g_.push_back(g);
        h_.push_back(0);
        return id;
      }
      if (Same(table_[slot], boxes.data(), norm)) return table_[slot];
    }
  }

  void Grow() {
    std::vector<std::uint32_t> bigger(table_.size() * 2, kEmpty);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t id = 0; id < norm_.size(); ++id) {
      std::size_t slot = Hash(&pool_[id * n_], norm_[id]) & mask;
      while (bigger[slot] != kEmpty) slot = (slot + 1) & mask;
      bigger[slot] = id;
    }
    table_.swap(bigger);
  }

  // The keys from the start to position `id`: for each push, a shortest walk to the cell behind
  // the box, then the push itself.
  std::string Moves(std::uint32_t id) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = id; n != 0; n = parent_[n]) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    std::string keys;
    for (Cell b : start_) box_[b] = 1;
    Cell player = start_player_;
    for (std::uint32_t n : chain) {
      const Cell b = from_[n];
      const int d = dir_[n];
      keys += flood_.Walk(box_, player, static_cast<Cell>(b - lv_.step[d]));
      keys += kKeys[d];
      box_[b] = 0, box_[b + lv_.step[d]] = 1;
      player = b;
    }
    for (std::size_t c = 0; c < box_.size(); ++c) box_[c] = 0;
    return keys;
  }

  const Level& lv_;
  const SolveLimits& limits_;
  const std::size_t n_;
  std::vector<std::uint8_t> box_;
  std::vector<std::uint8_t> in_area_;  // the player's area in the position being expanded
  level::Flood flood_;
  std::vector<std::uint32_t> table_;
  std::vector<Cell> pool_, norm_, from_;
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint8_t> dir_;
  std::vector<int> g_, h_;  // pushes from the start (the fewest found so far), and the estimate
  std::priority_queue<Entry> open_;
  level::Matching matching_;
  std::vector<Cell> child_;  // the boxes after a push, kept to reuse memory
  std::vector<Cell> start_;
  Cell start_player_ = 0;
  std::uint32_t found_ = kEmpty;  // the solved position, once found
};

// Where the pushes of a solution take the boxes: the position before each push, and the figures
// that come from the order of the pushes alone.
struct Replayed {
  std::vector<std::vector<Cell>> boxes;  // before push i, sorted
  std::vector<Cell> player;              // the player's cell before push i (the one it left)
  int switches = 0, longest_run = 0;
};

Replayed Replay(const Level& lv, const std::vector<std::pair<Cell, int>>& pushes) {
  Replayed r;
  std::vector<Cell> boxes = lv.boxes;
  Cell player = lv.player;
  int run = 0;
  for (std::size_t i = 0; i < pushes.size(); ++i) {
    const auto [from, d] = pushes[i];
    r.boxes.push_back(boxes);
    r.player.push_back(player);
    const bool same_box = i > 0 && from == pushes[i - 1].first + lv.step[pushes[i - 1].second];
    if (i > 0 && !same_box) ++r.switches;
    run = same_box && d == pushes[i - 1].second ? run + 1 : 1;
    r.longest_run = std::max(r.longest_run, run);
    *std::find(boxes.begin(), boxes.end(), from) = static_cast<Cell>(from + lv.step[d]);
    std::sort(boxes.begin(), boxes.end());
    player = from;
  }
  return r;
}

grid::Cell BoardCell(const Level& lv, Cell cell) {
  return {cell / lv.cols + lv.r0 - 1, cell % lv.cols + lv.c0 - 1};
}

}  // namespace

Figures Measure(const Board& board, const MeasureLimits& limits) {
  // A time bound is the whole measure's: the probes for traps get what the solve left of it.
  const auto started = std::chrono::steady_clock::now();
  auto time_left = [&] {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    return limits.solve.max_seconds - spent.count();
  };
  Figures figures;
  Player player;
  if (!FindPlayer(board, player)) {
    figures.solve = Solve(board, limits.solve);
    return figures;
  }
  const Level lv = MakeLevel(board, player);
  Search search(lv, limits.solve);
  figures.solve = search.Run(lv.boxes, lv.player);
  if (figures.solve.status != SolveStatus::kSolved) return figures;
  const Replayed path = Replay(lv, search.Pushes());
  figures.switches = path.switches;
  figures.longest_run = path.longest_run;
  SolveLimits probe_limits;
  probe_limits.max_nodes = limits.trap_nodes;
  probe_limits.fewest = false;
  Search expand(lv, probe_limits);
  prover::Known known(lv.boxes.size());
  for (std::size_t i = 0; i < path.boxes.size(); ++i)
    known.solvable.Add(path.boxes[i].data(), expand.Area(path.boxes[i], path.player[i]));
  for (std::size_t i = 0; i < path.boxes.size(); ++i) {
    // The solution's own next position is solvable; so is one that finishes the level.
    const std::vector<Cell>* next = i + 1 < path.boxes.size() ? &path.boxes[i + 1] : nullptr;
    const Cell next_area = next ? expand.Area(*next, path.player[i + 1]) : 0;
    bool trap = false, early_goal = false;
    struct Tried {
      std::vector<Cell> boxes;
      Cell norm;
      Cell from;
      int d;
    };
    std::vector<Tried> children;
    expand.Expand(path.boxes[i], path.player[i],
                  [&](const std::vector<Cell>& child, Cell norm, Cell from, int d, bool solved) {
                    if (solved || (next && child == *next && norm == next_area)) return;
                    children.push_back({child, norm, from, d});
                  });
    const Cell here = expand.Area(path.boxes[i], path.player[i]);
    for (const Tried& child : children) {
      SolveStatus status = SolveStatus::kNoSolution;
      // A push the player can undo at once leads back to the solution's own position.
      const int to = child.from + lv.step[child.d], beyond = to + lv.step[child.d];
      if (lv.player_ok[beyond] &&
          std::find(child.boxes.begin(), child.boxes.end(), beyond) == child.boxes.end() &&
          expand.Area(child.boxes, static_cast<Cell>(beyond)) == child.norm &&
          expand.Area(path.boxes[i], static_cast<Cell>(to)) == here) {
        known.solvable.Add(child.boxes.data(), child.norm);
        continue;
      }
      if (limits.solve.max_seconds > 0) {
        probe_limits.max_seconds = time_left();
        if (probe_limits.max_seconds <= 0) {
          ++figures.undecided;
          continue;
        }
      }
      if (expand.Hopeful(child.boxes))
        status = prover::Prove(lv, child.boxes, child.norm, probe_limits, &known).status;
      const bool dead = status == SolveStatus::kNoSolution;
      trap = trap || dead;
      early_goal = early_goal || (dead && lv.target[child.from + lv.step[child.d]]);
      figures.undecided += status == SolveStatus::kNotProven;
    }
    figures.trap_steps += trap;
    figures.goal_order_steps += early_goal;
  }
  return figures;
}

Hopeless FindHopeless(const Board& board) {
  Hopeless hopeless;
  Player player;
  if (!FindPlayer(board, player)) return hopeless;
  hopeless.player = {player.row, player.col};
  const Level lv = MakeLevel(board, player);
  SolveLimits limits;
  Search search(lv, limits);
  for (Cell b : lv.boxes)
    if (!lv.target[b] && (lv.distance[b] < 0 || search.FrozenAt(lv.boxes, b)))
      hopeless.stuck_boxes.push_back(BoardCell(lv, b));
  hopeless.player_shut_in = !lv.boxes.empty() && !search.TouchesABox(lv.boxes, lv.player);
  return hopeless;
}

std::size_t AvailableMemory() {
  std::FILE* info = std::fopen("/proc/meminfo", "r");
  if (!info) return 0;
  char line[128];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, info))
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  std::fclose(info);
  return static_cast<std::size_t>(kib) * 1024;
}

SolveResult Solve(const Board& board, const SolveLimits& limits) {
  Player player;
  if (!FindPlayer(board, player)) {
    // Nothing can move: the level is solved by its first turn or never.
    SolveResult result;
    result.status = CountLooseBoxes(board) == 0 ? SolveStatus::kSolved : SolveStatus::kNoSolution;
    return result;
  }
  const Level level = MakeLevel(board, player);
  if (!limits.fewest) return prover::Prove(level, level.boxes, level.player, limits);
  return Search(level, limits).Run(level.boxes, level.player);
}

}  // namespace sokoban
