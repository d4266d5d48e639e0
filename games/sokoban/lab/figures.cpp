// The figures of a Sokoban level as a puzzle.
//
// The solution the figures that need one are counted on is fixed by the level alone: an A* over
// (pushes, box switches) in that order, so of the solutions with the fewest pushes it finds one
// that switches boxes least, the way a player moves one box until it is where it must be. A
// position there is the sorted boxes, the player's area (its top-left cell) and the cell of the
// box pushed last, since whether the next push switches depends on it.
#include "games/sokoban/lab/figures.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "games/sokoban/lab/deadline.h"
#include "games/sokoban/lab/prover.h"
#include "games/sokoban/lab/solver_level.h"

namespace sokoban {
namespace {

using level::Cell;
using level::kFar;
using level::kKeys;
using level::Level;

// A push costs this much and a switch one more: no solution switches as often as this.
constexpr long kPush = 1 << 12;

// The moves of one position that the plain cuts leave, and the walks between pushes.
class Moves {
 public:
  explicit Moves(const Level& lv)
      : lv_(lv), box_(lv.box_ok.size(), 0), in_area_(lv.box_ok.size(), 0), flood_(lv) {}

  void Place(const std::vector<Cell>& boxes, bool on) {
    for (Cell b : boxes) box_[b] = on;
  }

  // The player's area from `from` among the boxes placed, as its top-left cell; `area` gets it.
  Cell Reach(Cell from, std::vector<Cell>* area) {
    const Cell top = flood_.Fill(box_, from);
    if (area) *area = flood_.Area();
    return top;
  }

  // Every push from the position that the plain cuts leave: `visit(i, d, boxes after, area
  // after, solved)` with the box's index in `boxes` and the direction.
  template <class Visit>
  void Pushes(const std::vector<Cell>& boxes, Cell player, Visit&& visit) {
    Place(boxes, true);
    std::vector<Cell> area;
    Reach(player, &area);
    for (Cell c : area) in_area_[c] = 1;
    std::vector<Cell> child;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Cell b = boxes[i];
      for (int d = 0; d < 4; ++d) {
        const int behind = b - lv_.step[d], to = b + lv_.step[d];
        if (!in_area_[behind] || !lv_.box_ok[to] || box_[to] || lv_.distance[to] < 0) continue;
        child = boxes;
        child[i] = static_cast<Cell>(to);
        std::sort(child.begin(), child.end());
        bool solved = true;
        for (Cell c : child) solved = solved && lv_.target[c];
        // A player pushed out of the searched area is lost, which only a last push may do.
        if (!lv_.player_ok[b] && !solved) continue;
        box_[b] = 0, box_[to] = 1;
        const bool frozen = !solved && Frozen(static_cast<Cell>(to));
        const Cell norm = frozen ? 0 : Reach(b, nullptr);
        box_[b] = 1, box_[to] = 0;
        if (!frozen) visit(i, d, child, norm, solved);
      }
    }
    for (Cell c : area) in_area_[c] = 0;
    Place(boxes, false);
  }

  // The keys of a shortest walk from `from` to `to` among the boxes placed.
  std::string Walk(Cell from, Cell to) { return flood_.Walk(box_, from, to); }

 private:
  bool Frozen(Cell cell) const { return level::Frozen(lv_, box_, cell); }

  const Level& lv_;
  std::vector<std::uint8_t> box_;
  std::vector<std::uint8_t> in_area_;  // the player's area in the position being expanded
  level::Flood flood_;
};

struct Push {
  Cell from;
  int dir;
};

// The solution with the fewest pushes (`pushes`, proven already) and of those the fewest switches.
// Empty when a bound stopped it.
std::vector<Push> FewestSwitches(const Level& lv, int pushes, const SolveLimits& limits,
                                 std::size_t& nodes) {
  const std::size_t n = lv.boxes.size();
  Moves board(lv);
  level::Matching matching(lv);
  struct Node {
    std::uint32_t parent;
    Cell from;
    std::uint8_t dir;
    long cost;
  };
  std::vector<Node> nodes_of;
  std::vector<Cell> pool;  // per node: n boxes, the area, the last box
  std::unordered_map<std::string, std::uint32_t> index;
  auto key = [&](const std::vector<Cell>& boxes, Cell norm, Cell last) {
    std::string k(reinterpret_cast<const char*>(boxes.data()), n * sizeof(Cell));
    k.append(reinterpret_cast<const char*>(&norm), sizeof norm);
    k.append(reinterpret_cast<const char*>(&last), sizeof last);
    return k;
  };
  struct Entry {
    long f, cost;
    std::uint32_t node;
    bool operator<(const Entry& o) const { return f != o.f ? f > o.f : cost < o.cost; }
  };
  std::priority_queue<Entry> open;
  auto add = [&](const std::vector<Cell>& boxes, Cell norm, Cell last, std::uint32_t parent,
                 Cell from, int dir, long cost) {
    const int h = matching.Estimate(boxes.data(), n);
    if (h >= kFar || cost / kPush + h > pushes) return;
    // Every box off its goal but the one pushed last needs a switch to it.
    long switches = 0;
    for (Cell b : boxes) switches += !lv.target[b] && b != last;
    const auto [it, fresh] = index.emplace(key(boxes, norm, last), nodes_of.size());
    if (!fresh) {
      Node& known = nodes_of[it->second];
      if (known.cost <= cost) return;
      known = {parent, from, static_cast<std::uint8_t>(dir), cost};
    } else {
      nodes_of.push_back({parent, from, static_cast<std::uint8_t>(dir), cost});
      pool.insert(pool.end(), boxes.begin(), boxes.end());
      pool.push_back(norm);
      pool.push_back(last);
    }
    open.push({cost + h * kPush + switches, cost, it->second});
  };
  board.Place(lv.boxes, true);
  const Cell start_area = board.Reach(lv.player, nullptr);
  board.Place(lv.boxes, false);
  add(lv.boxes, start_area, 0, 0, 0, 0, 0);
  const Deadline deadline(limits.max_seconds);
  std::vector<Cell> boxes(n);
  while (!open.empty()) {
    const Entry e = open.top();
    open.pop();
    const std::uint32_t id = e.node;
    if (e.cost > nodes_of[id].cost) continue;
    const Cell* at = &pool[id * (n + 2)];
    std::copy_n(at, n, boxes.begin());
    const Cell norm = at[n], last = at[n + 1];
    bool solved = true;
    for (Cell b : boxes) solved = solved && lv.target[b];
    if (solved) {
      std::vector<Push> path;
      for (std::uint32_t k = id; k != 0; k = nodes_of[k].parent)
        path.push_back({nodes_of[k].from, nodes_of[k].dir});
      std::reverse(path.begin(), path.end());
      return path;
    }
    if (++nodes > limits.max_nodes || (nodes > 1 && deadline.Passed())) return {};
    const long cost = e.cost;
    board.Pushes(boxes, norm,
                 [&](std::size_t i, int d, const std::vector<Cell>& child, Cell child_norm, bool) {
                   const Cell from = boxes[i];
                   const Cell to = static_cast<Cell>(from + lv.step[d]);
                   const long step = kPush + (last != 0 && last != from ? 1 : 0);
                   add(child, child_norm, to, id, from, d, cost + step);
                 });
  }
  return {};
}

}  // namespace

std::string Tenths(int tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

LevelFigures MeasureLevel(const Board& board, const LevelLimits& limits) {
  const auto started = std::chrono::steady_clock::now();
  auto time_left = [&] {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
    return limits.solve.max_seconds - spent.count();
  };
  LevelFigures f;
  SolveLimits plain = limits.solve;
  plain.fewest = true;
  const SolveResult astar = Solve(board, plain);
  f.status = astar.status;
  f.limit = astar.limit;
  f.pushes = astar.pushes;
  f.lower_bound = astar.bound;
  f.positions = astar.nodes;
  Player player;
  if (f.status != SolveStatus::kSolved || !FindPlayer(board, player)) return f;
  const Level lv = level::MakeLevel(board, player);
  f.boxes = static_cast<int>(lv.boxes.size());
  {
    Moves empty(lv);
    std::vector<Cell> area;
    empty.Reach(lv.player, &area);
    f.floor = static_cast<int>(area.size());
  }
  if (f.pushes == 0) return f;
  if (limits.go_on && !limits.go_on(f)) {
    f.cut = true;
    return f;
  }

  SolveLimits second = plain;
  if (second.max_seconds > 0) second.max_seconds = std::max(0.001, time_left());
  std::size_t nodes = 0;
  const std::vector<Push> path = FewestSwitches(lv, f.pushes, second, nodes);
  if (path.empty()) {
    f.status = SolveStatus::kNotProven;
    f.limit = nodes > second.max_nodes ? SolveLimit::kPositions : SolveLimit::kSeconds;
    return f;
  }

  // The positions before each push, the keys, and the figures of the order of pushes.
  Moves walker(lv);
  std::vector<std::vector<Cell>> before;
  std::vector<Cell> standing;
  std::vector<Cell> boxes = lv.boxes;
  Cell at = lv.player;
  int run = 0;
  // Which box stands on each cell, by its place in the start's list, and which have moved.
  std::vector<int> owner(lv.box_ok.size(), -1);
  for (std::size_t b = 0; b < lv.boxes.size(); ++b) owner[lv.boxes[b]] = static_cast<int>(b);
  std::vector<char> moved(lv.boxes.size(), 0);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto [from, d] = path[i];
    const int id = owner[from];
    owner[from] = -1, owner[from + lv.step[d]] = id;
    f.boxes_moved += !moved[static_cast<std::size_t>(id)];
    moved[static_cast<std::size_t>(id)] = 1;
    before.push_back(boxes);
    standing.push_back(at);
    const bool same_box = i > 0 && from == path[i - 1].from + lv.step[path[i - 1].dir];
    if (i > 0 && !same_box) ++f.switches;
    run = same_box && d == path[i - 1].dir ? run + 1 : 1;
    f.longest_run = std::max(f.longest_run, run);
    walker.Place(boxes, true);
    f.moves += walker.Walk(at, static_cast<Cell>(from - lv.step[d]));
    walker.Place(boxes, false);
    f.moves += kKeys[d];
    *std::find(boxes.begin(), boxes.end(), from) = static_cast<Cell>(from + lv.step[d]);
    std::sort(boxes.begin(), boxes.end());
    at = from;
  }

  // Each push off the solution that the plain cuts allow, probed once by its box and direction;
  // what the probes learn is shared, and the solution's own positions are known solvable.
  Moves expand(lv);
  level::Matching matching(lv);
  prover::Known known(lv.boxes.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    expand.Place(before[i], true);
    known.solvable.Add(before[i].data(), expand.Reach(standing[i], nullptr));
    expand.Place(before[i], false);
  }
  SolveLimits probe;
  probe.max_nodes = limits.trap_nodes;
  probe.fewest = false;
  std::set<std::pair<int, int>> tried;
  for (std::size_t i = 0; i < before.size(); ++i) {
    struct Child {
      Cell from;
      int dir;
      std::vector<Cell> boxes;
      Cell norm;
    };
    std::vector<Child> children;
    expand.Pushes(
        before[i], standing[i],
        [&](std::size_t b, int d, const std::vector<Cell>& child, Cell norm, bool solved) {
          const Cell from = before[i][b];
          if (solved || (from == path[i].from && d == path[i].dir)) return;
          children.push_back({from, d, child, norm});
        });
    for (const Child& c : children) {
      if (tried.count({c.from, c.dir})) continue;
      SolveStatus status = SolveStatus::kNoSolution;
      if (matching.Estimate(c.boxes.data(), c.boxes.size()) < kFar) {
        if (limits.solve.max_seconds > 0) {
          probe.max_seconds = time_left();
          if (probe.max_seconds <= 0) {
            ++f.undecided;
            continue;
          }
        }
        status = prover::Prove(lv, c.boxes, c.norm, probe, &known).status;
      }
      if (status == SolveStatus::kNotProven) {
        ++f.undecided;
        continue;
      }
      // Solvable here may still be a trap from another position of the solution: only a dead
      // push is settled for good.
      if (status == SolveStatus::kNoSolution) {
        tried.insert({c.from, c.dir});
        ++f.traps;
      }
    }
  }
  return f;
}

}  // namespace sokoban
