// The search for any solution that proves a level solvable.
//
// Best first by the cheapest matching of boxes to goals (the pushes still to make), the deeper of
// two equal positions first. A position is the box cells plus the top-left cell of the player's
// area; the transposition table keys it by Zobrist hashing of the boxes and that cell, and keeps
// the cells to compare, so no two positions are ever taken for one. Cut: pushes onto squares from
// which no goal can be reached, boxes frozen off a goal (walls, dead squares and other frozen
// boxes on both axes), positions that no matching of boxes to goals can finish, pushes after
// which the pushed box and the boxes nearest it cannot reach goals even alone, and every push
// but those into a PI-corral when there is one. A box pushed into a tunnel is pushed on through
// it in one move: no solution needs it left inside.
//
// Four such searches run side by side (Prove): three with the goal room macro, which takes a box
// from the room's entrance to its goal in the order found backwards from the solved level (one
// of them weighing that order and the pushes made, one taking positions in turn from classes of
// progress: goals filled in order, goals filled out of it, areas the floor is cut into); and the
// plain one, whose exhaustion alone says that there is no solution, since the macro commits a
// box.
#include "games/sokoban/lab/prover.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>

#include "games/sokoban/lab/class_queues.h"
#include "games/sokoban/lab/group_search.h"
#include "games/sokoban/lab/meeting.h"
#include "games/sokoban/lab/pull_search.h"

namespace sokoban::prover {
namespace {

using level::kEmpty;
using level::kFar;
using level::kKeys;
using level::Level;

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::uint64_t PositionHash(const Cell* boxes, std::size_t n, Cell norm) {
  std::uint64_t h = Mix(norm + 0x10000ull);
  for (std::size_t i = 0; i < n; ++i) h ^= Mix(boxes[i]);
  return h;
}

// The order in which goals can be filled, found backwards from the solved level: with every
// goal holding a box, the boxes that can be pulled off their goals out to the other squares
// (the other boxes standing still) are the last to be filled, layer 0; without them, the next
// layer; and so on. Returns for each cell the layer of its goal counted the other way round (the
// first to fill is 0), -1 off the goals; every goal has layer 0 when the order does not matter,
// or when the deadline passes first.
std::vector<int> FillingLayers(const Level& lv, const Deadline& deadline) {
  const std::size_t size = lv.box_ok.size();
  std::vector<int> layer(size, -1);
  std::vector<Cell> filled;
  for (std::size_t c = 0; c < size; ++c)
    if (lv.target[c]) filled.push_back(static_cast<Cell>(c));
  std::vector<std::uint8_t> occupied(size, 0);
  std::vector<std::uint32_t> visited(size * 4, 0);  // box cell and the side the player stands
  std::uint32_t stamp = 0;
  // The player's area among the occupied cells and the box, from `from`.
  auto area = [&](int from, int box, std::vector<std::uint8_t>& in) {
    std::fill(in.begin(), in.end(), 0);
    std::vector<int> todo{from};
    in[from] = 1;
    for (std::size_t head = 0; head < todo.size(); ++head)
      for (int d = 0; d < 4; ++d) {
        const int next = todo[head] + lv.step[d];
        if (!lv.player_ok[next] || occupied[next] || next == box || in[next]) continue;
        in[next] = 1;
        todo.push_back(next);
      }
  };
  // Whether the box on goal `g` can be pulled to a square off the goals.
  auto pullable = [&](int g) {
    ++stamp;
    std::vector<std::pair<int, int>> todo;  // box cell, a cell of the player's
    std::vector<std::uint8_t> in(size);
    area(lv.player, g, in);
    for (int d = 0; d < 4; ++d)
      if (in[g + lv.step[d]]) todo.push_back({g, g + lv.step[d]});
    for (std::size_t head = 0; head < todo.size() && head < 4000; ++head) {
      const auto [box, player] = todo[head];
      area(player, box, in);
      for (int d = 0; d < 4; ++d) {
        const int stand = box + lv.step[d], back = stand + lv.step[d];
        if (!in[stand] || !lv.player_ok[back] || occupied[back] || !lv.box_ok[stand]) continue;
        if (!lv.target[stand]) return true;
        std::uint32_t& mark = visited[static_cast<std::size_t>(stand) * 4 + d];
        if (mark == stamp) continue;
        mark = stamp;
        todo.push_back({stand, back});
      }
    }
    return false;
  };
  int layers = 0;
  while (!filled.empty()) {
    for (Cell g : filled) occupied[g] = 1;
    std::vector<Cell> out, kept;
    for (Cell g : filled) {
      if (deadline.Passed()) {
        for (int& l : layer) l = std::min(l, 0);
        return layer;
      }
      occupied[g] = 0;
      (pullable(g) ? out : kept).push_back(g);
      occupied[g] = 1;
    }
    for (Cell g : filled) occupied[g] = 0;
    if (out.empty()) break;
    for (Cell g : out) layer[g] = layers;
    ++layers;
    filled.swap(kept);
  }
  for (Cell g : filled) layer[g] = layers;  // never pulled out: first to fill
  for (int& l : layer)
    if (l >= 0) l = layers - l;
  return layer;
}

// How one search of the portfolio goes.
struct Strategy {
  int weight = 0;           // 0: the estimate alone; else weight x estimate + pushes made
  bool room_macro = false;  // a box at the goal room's entrance goes to its goal in one move
  int early_penalty = 8;    // pushes added to the estimate for each goal filled out of order
  const std::atomic<bool>* stop = nullptr;  // set when another search of the portfolio is done
  bool features = false;  // take positions in turn from the classes of their features
  bool patterns = true;   // a push is tried on the boxes around it alone: hopeless there, here too
};

class Prover {
 public:
  // Searches with the level's boxes, or with `boxes` of them (the others taken away).
  Prover(const Level& lv, const SolveLimits& limits, Known* known, const Strategy& strategy,
         std::size_t boxes = 0)
      : strategy_(strategy),
        lv_(lv),
        limits_(limits),
        deadline_(limits.max_seconds),
        known_(known),
        n_(boxes ? boxes : lv.boxes.size()),
        size_(lv.box_ok.size()),
        box_(size_, 0),
        in_area_(size_, 0),
        flood_(lv),
        areas_(lv),
        freeze_(lv),
        zobrist_(size_),
        table_(1 << 10, kEmpty),
        matching_(lv) {
    for (std::size_t c = 0; c < size_; ++c) zobrist_[c] = Mix(c);
    std::size_t goals = 0;
    for (std::uint8_t t : lv.target) goals += t != 0;
    all_goals_needed_ = goals == n_;
    // The order of the goals takes a search of its own: only for the searches that use it.
    if (strategy_.early_penalty > 0 || strategy_.room_macro || strategy_.features) {
      fill_layer_ = FillingLayers(lv, deadline_);
      for (std::size_t c = 0; c < size_; ++c)
        if (fill_layer_[c] >= 0) goals_.push_back(static_cast<Cell>(c));
    }
    if (strategy_.room_macro) FindRoom();
    if (strategy_.patterns) groups_ = std::make_unique<GroupSearch>(lv);
    per_position_ = n_ * sizeof(Cell) + 40;
    // Its share of the solve's memory: past it, it stops as at its bound of positions.
    max_positions_ = limits.max_bytes / kSearches / per_position_;
  }

  SolveResult Run(const std::vector<Cell>& start, Cell player) {
    SolveResult result;
    if (Loose(start.data()) == 0) {
      result.status = SolveStatus::kSolved;
      return result;
    }
    const int first = Estimate(start.data());
    result.bound = first;
    for (Cell b : start) box_[b] = 1;
    bool frozen = false;
    for (Cell b : start) frozen = frozen || FrozenOffGoal(b);
    const Cell norm = Reach(player);
    for (Cell b : start) box_[b] = 0;
    if (first >= kFar || frozen || (known_ && known_->dead.Contains(start.data(), norm))) {
      result.status = SolveStatus::kNoSolution;
      return result;
    }
    if (known_ && known_->solvable.Contains(start.data(), norm)) {
      result.status = SolveStatus::kSolved;
      return result;
    }
    start_ = start;
    start_player_ = player;
    Insert(start.data(), norm, kEmpty, 0, 0, 0);
    Open(start.data(), {Priority(first, 0), 0, 0});

    std::vector<Cell> boxes(n_), child(n_);
    Entry entry{};
    while (open_.Next(entry)) {
      const std::uint32_t node = entry.node;
      if (++result.nodes > limits_.max_nodes || norm_.size() > max_positions_)
        return NotProven(result, SolveLimit::kPositions);
      if (strategy_.stop && strategy_.stop->load(std::memory_order_relaxed))
        return NotProven(result, SolveLimit::kNone);
      std::copy_n(&pool_[node * n_], n_, boxes.begin());
      if (Expand(node, entry.g, boxes, child))
        return met_ ? NotProven(result, SolveLimit::kNone) : Found(result);
      // Only after a position's work, so that any bound sees the start's pushes tried; early by
      // the time the searches will take to give back what they kept, if each kept as much.
      if (deadline_.Near(kFreeSecondsPerByte * kSearches * per_position_ * norm_.size()))
        return NotProven(result, SolveLimit::kSeconds);
    }
    // A macro that moved a box to its goal in the room left other ways out: not proven.
    if (committed_) return NotProven(result, SolveLimit::kNone);
    result.status = SolveStatus::kNoSolution;
    if (known_)  // every position this search met is as hopeless
      for (std::uint32_t id = 0; id < norm_.size(); ++id)
        known_->dead.Add(&pool_[id * n_], norm_[id]);
    return result;
  }

 private:
  struct Entry {
    int h, g;
    std::uint32_t node;
    // Lowest estimate first; among equals the deeper one, which is nearer a solution.
    bool operator<(const Entry& o) const { return h != o.h ? h > o.h : g < o.g; }
  };

  std::size_t Loose(const Cell* boxes) const {
    std::size_t loose = 0;
    for (std::size_t i = 0; i < n_; ++i) loose += !lv_.target[boxes[i]];
    return loose;
  }

  bool Alive(int c) const { return lv_.distance[c] >= 0; }

  int Priority(int h, int g) const { return strategy_.weight ? strategy_.weight * h + g : h; }

  // The goal room: the smallest area holding every goal that the player, from the start, enters
  // only through one square or two side by side, its entrance. None when the player starts
  // inside or there is none.
  void FindRoom() {
    std::vector<std::uint8_t> reached(size_);
    std::size_t best = size_;
    auto usable = [&](std::size_t c) {
      return c < size_ && lv_.player_ok[c] && !lv_.target[c] && c != lv_.player;
    };
    for (std::size_t e = 0; e < size_; ++e) {
      if (!usable(e)) continue;
      if (deadline_.Passed()) return;
      for (std::size_t f : {e, e + 1, e + static_cast<std::size_t>(lv_.cols)}) {
        if (!usable(f)) continue;
        std::fill(reached.begin(), reached.end(), 0);
        std::vector<std::size_t> todo{lv_.player};
        reached[lv_.player] = 1, reached[e] = 1, reached[f] = 1;
        bool goal = false;
        for (std::size_t head = 0; head < todo.size() && !goal; ++head)
          for (int d = 0; d < 4; ++d) {
            const std::size_t next = todo[head] + lv_.step[d];
            if (!lv_.box_ok[next] || reached[next]) continue;
            reached[next] = 1;
            goal = goal || lv_.target[next];
            todo.push_back(next);
          }
        if (goal) continue;
        std::size_t room = 0;
        for (std::size_t c = 0; c < size_; ++c) room += lv_.box_ok[c] && !reached[c];
        if (room >= best) continue;
        best = room;
        entrance_.assign(size_, 0);
        entrance_[e] = entrance_[f] = 1;
        in_room_.assign(size_, 0);
        for (std::size_t c = 0; c < size_; ++c) in_room_[c] = lv_.box_ok[c] && !reached[c];
      }
    }
  }

  // With a box just pushed onto the entrance (box_ marks all boxes, the player at `player`): the
  // pushes that take it to the room's next goal in the filling order, when every box in the room
  // stands on a goal; empty when there are none.
  std::vector<std::pair<Cell, int>> IntoRoom(Cell box, Cell player) {
    int target = -1;
    for (Cell g : goals_) {
      if (!in_room_[g]) continue;
      if (box_[g]) continue;
      if (target < 0 || fill_layer_[g] < fill_layer_[target]) target = g;
    }
    for (std::size_t c = 0; c < size_; ++c)
      if (in_room_[c] && box_[c] && !lv_.target[c]) return {};
    if (target < 0) return {};
    // Breadth first over the box's cell and the side the player pushed it from.
    struct State {
      Cell box, player;
      std::int32_t parent;
      std::int8_t dir;
    };
    std::vector<State> states{{box, player, -1, -1}};
    std::vector<std::uint8_t> seen(size_ * 4, 0);
    box_[box] = 0;
    std::vector<std::pair<Cell, int>> path;
    for (std::size_t head = 0; head < states.size() && path.empty(); ++head) {
      const State st = states[head];
      box_[st.box] = 1;
      Reach(st.player);
      box_[st.box] = 0;
      for (int d = 0; d < 4; ++d) {
        const int s = lv_.step[d], to = st.box + s;
        if (!flood_.Reached(static_cast<Cell>(st.box - s)) || !lv_.box_ok[to] || box_[to] ||
            !Alive(to))
          continue;
        if (!in_room_[to] || seen[static_cast<std::size_t>(to) * 4 + d]) continue;
        seen[static_cast<std::size_t>(to) * 4 + d] = 1;
        states.push_back({static_cast<Cell>(to), st.box, static_cast<std::int32_t>(head),
                          static_cast<std::int8_t>(d)});
        if (to != target) continue;
        for (std::int32_t k = static_cast<std::int32_t>(states.size() - 1); states[k].parent >= 0;
             k = states[k].parent)
          path.push_back({states[states[k].parent].box, states[k].dir});
        std::reverse(path.begin(), path.end());
        break;
      }
    }
    box_[box] = 1;
    return path;
  }

  // The matching's pushes still to make, and a penalty for each goal filled before one that
  // must be filled first: the search heads for the goals in an order that can finish.
  int Estimate(const Cell* boxes) {
    const int h = matching_.Estimate(boxes, n_);
    if (h >= kFar || strategy_.early_penalty == 0) return h;
    for (std::size_t i = 0; i < n_; ++i) box_[boxes[i]] += 2;
    int first_empty = kFar;
    for (Cell g : goals_)
      if (!(box_[g] & 2)) first_empty = std::min(first_empty, fill_layer_[g]);
    int early = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      box_[boxes[i]] -= 2;
      early += fill_layer_[boxes[i]] > first_empty;
    }
    return h + strategy_.early_penalty * early;
  }

  // Cells on both sides across direction d are walls for a box: along them the box can only go on.
  bool Tunnel(int c, int d) const {
    const int across = d < 2 ? 1 : lv_.cols;
    return !lv_.box_ok[c - across] && !lv_.box_ok[c + across];
  }

  // The boxes whose pushes are searched (box_ and in_area_ set): all of them, unless an area the
  // player cannot reach is a PI-corral. Its boxes are those beside it; until one of them moves,
  // none of the other pushes can open it. It is one when no box of it could ever be pushed
  // otherwise than into it (the player never stands inside, and a push along its side would need
  // a free square that is not a wall, a dead square or another of its boxes), when the player can
  // make now every push into it there is, and when it has work in it (a goal free, or one of its
  // boxes off a goal). Then a solution needs one of those pushes before any push of its boxes,
  // and making it first loses none: it only frees a square outside. So only the pushes into the
  // corral with the fewest of them are searched.
  const std::vector<std::uint8_t>& Corral(const std::vector<Cell>& boxes) {
    allowed_.assign(n_, 1);
    if (corral_.size() < size_) corral_.assign(size_, 0);
    const std::uint32_t first = corral_stamp_ + 1;
    std::size_t best_pushes = n_ * 4 + 1;
    std::uint32_t best = 0;
    for (std::size_t start = 0; start < size_; ++start) {
      if (!lv_.player_ok[start] || box_[start] || in_area_[start] == area_mark_ ||
          corral_[start] >= first)
        continue;
      const std::uint32_t id = ++corral_stamp_;
      bool work = false;
      areas_.Fill(box_, static_cast<Cell>(start));
      for (Cell c : areas_.Area()) {
        corral_[c] = id;
        work = work || (lv_.target[c] && all_goals_needed_);
      }
      auto beside = [&](int b) {
        if (b < 0 || static_cast<std::size_t>(b) >= size_ || !box_[b]) return false;
        for (int d = 0; d < 4; ++d)
          if (corral_[b + lv_.step[d]] == id) return true;
        return false;
      };
      bool pi = true;
      std::size_t pushes = 0;
      for (std::size_t i = 0; i < n_ && pi; ++i) {
        const Cell b = boxes[i];
        if (!beside(b)) continue;
        work = work || !lv_.target[b];
        for (int d = 0; d < 4 && pi; ++d) {
          const int s = lv_.step[d], to = b + s, behind = b - s;
          if (!lv_.player_ok[behind] || corral_[behind] == id || beside(behind)) continue;
          if (!lv_.box_ok[to] || !Alive(to) || beside(to)) continue;
          if (corral_[to] != id) {
            pi = false;  // a push along it, if not now, once other boxes have moved
          } else if (in_area_[behind] == area_mark_) {
            ++pushes;
          } else {
            pi = false;  // a push into it that the player cannot make from here
          }
        }
      }
      if (pi && work && pushes > 0 && pushes < best_pushes) best_pushes = pushes, best = id;
    }
    if (best == 0) return allowed_;
    for (std::size_t i = 0; i < n_; ++i) {
      bool by = false;
      for (int d = 0; d < 4; ++d) by = by || corral_[boxes[i] + lv_.step[d]] == best;
      allowed_[i] = by;
    }
    return allowed_;
  }

  // Pushes every box the player's area borders; true when one solves the level (found_ is set).
  bool Expand(std::uint32_t node, int g, const std::vector<Cell>& boxes, std::vector<Cell>& child) {
    for (Cell b : boxes) box_[b] = 1;
    Reach(norm_[node]);
    ++area_mark_;
    for (Cell c : flood_.Area()) in_area_[c] = area_mark_;
    const std::vector<std::uint8_t>& allowed = Corral(boxes);
    bool solved = false;
    for (std::size_t i = 0; i < n_ && !solved; ++i) {
      if (!allowed[i]) continue;
      const Cell b = boxes[i];
      for (int d = 0; d < 4 && !solved; ++d) {
        const int s = lv_.step[d];
        if (in_area_[b - s] != area_mark_) continue;
        int to = b + s;
        if (!lv_.box_ok[to] || box_[to] || !Alive(to)) continue;
        int at = b, pushes = 1;
        // A box in a tunnel, not on a goal, with the tunnel going on: push it on.
        while (!lv_.target[to] && lv_.player_ok[to] && lv_.box_ok[to + s] && !box_[to + s] &&
               Alive(to + s) && Tunnel(to, d) && Tunnel(to + s, d)) {
          at = to, to += s, ++pushes;
        }
        box_[b] = 0, box_[to] = 1;
        std::vector<std::pair<Cell, int>> macro;
        if (!entrance_.empty() && entrance_[to])
          macro = IntoRoom(static_cast<Cell>(to), static_cast<Cell>(at));
        if (!macro.empty()) {
          committed_ = true;
          std::vector<std::pair<Cell, int>> all;
          for (int k = 0, c = b; k < pushes; ++k, c += s) all.push_back({static_cast<Cell>(c), d});
          all.insert(all.end(), macro.begin(), macro.end());
          box_[to] = 0;
          to = macro.back().first + lv_.step[macro.back().second];
          at = macro.back().first;
          box_[to] = 1;
          pushes = static_cast<int>(all.size());
          pending_macro_ = std::move(all);
        } else {
          pending_macro_.clear();
        }
        child = boxes;
        child[i] = static_cast<Cell>(to);
        std::sort(child.begin(), child.end());
        const bool done = Loose(child.data()) == 0;
        // A player pushed out of the searched area is lost, which only a last push may do.
        const bool kept = done || (lv_.player_ok[at] && !FrozenOffGoal(static_cast<Cell>(to)));
        if (kept) {
          const Cell norm = done                           ? static_cast<Cell>(at)
                            : pushes == 1 && macro.empty() ? NormAfterPush(norm_[node], b, to)
                                                           : Reach(static_cast<Cell>(at));
          if (done) {
            Insert(child.data(), norm, node, b, static_cast<std::uint8_t>(d),
                   static_cast<std::uint8_t>(std::min(pushes, 255)));
            found_ = static_cast<std::uint32_t>(norm_.size() - 1);
            solved = true;
          } else {
            Visit(child, norm, node, b, d, pushes, g, static_cast<Cell>(to), static_cast<Cell>(at));
            solved = found_ != kEmpty || met_;
          }
        }
        box_[to] = 0, box_[b] = 1;
      }
    }
    for (Cell b : boxes) box_[b] = 0;
    return solved;
  }

  // The player's area after one push of the box at `b` to `to` (box_ as after it, in_area_ the
  // area before it, `norm` its top-left cell), as its top-left cell. Where the push changes the
  // area only by the two squares, that is found from the squares around them alone: `to` leaves
  // the area without cutting it in two (its free neighbours hang together around it), and `b`
  // joins it without opening another area (its free neighbours are all in it). Else a flood.
  Cell NormAfterPush(Cell norm, Cell b, int to) {
    auto free = [&](int c) { return lv_.player_ok[c] && !box_[c]; };
    bool local = to != norm;
    for (int d = 0; d < 4 && local; ++d) {
      const int next = b + lv_.step[d];
      local = next == to || !free(next) || in_area_[next] == area_mark_;
    }
    if (local && in_area_[to] == area_mark_) {
      // Around `to` in turn; each run of free squares hangs together. One run at most that
      // holds a side square: `to` cut nothing.
      const int w = lv_.cols;
      const int ring[8] = {to - w, to - w + 1, to + 1, to + w + 1,
                           to + w, to + w - 1, to - 1, to - w - 1};
      int start = 0;  // a square that is not free, so that no run wraps round
      while (start < 8 && free(ring[start])) ++start;
      int runs = start == 8;
      bool in_run = false, side = false;
      for (int k = 1; k <= 8 && start < 8; ++k) {  // ends on ring[start]: every run is closed
        const int i = (start + k) % 8;
        if (free(ring[i])) {
          in_run = true;
          side = side || i % 2 == 0;
        } else if (in_run) {
          runs += side;
          in_run = side = false;
        }
      }
      local = runs <= 1;
    }
    return local ? std::min(norm, b) : Reach(b);
  }

  void Visit(const std::vector<Cell>& child, Cell norm, std::uint32_t parent, Cell from, int d,
             int pushes, int g, Cell to, Cell at) {
    if (known_ && known_->dead.Contains(child.data(), norm)) return;
    const std::size_t before = norm_.size();
    const std::uint32_t id = Insert(child.data(), norm, parent, from, static_cast<std::uint8_t>(d),
                                    static_cast<std::uint8_t>(std::min(pushes, 255)));
    if (id != before) return;  // met before: a search for any solution never comes back
    for (std::size_t side = 0; side < meetings_.size(); ++side) {  // met backwards too
      const std::uint32_t back = meetings_[side]->Find(child.data(), norm);
      if (back == kEmpty) continue;
      rendezvous_->Meet({index_, side, id, back});
      met_ = true;
      return;
    }
    if (known_ && known_->solvable.Contains(child.data(), norm)) {
      found_ = id, via_known_ = true;
      return;
    }
    const int h = Estimate(child.data());
    if (h >= kFar) return;  // no matching of boxes to goals can finish
    if (strategy_.patterns && Trapped(to, at)) return;
    Open(child.data(), {Priority(h, g + pushes), g + pushes, id});
  }

  // Whether the box just pushed to `to` (box_ marks the boxes, the player at `at`) and the boxes
  // nearest it, searched alone in a window of the floor around them, can never all reach goals:
  // then neither can they with the other boxes, and the position is hopeless too.
  bool Trapped(Cell to, Cell at) {
    constexpr int kReach = 2;
    constexpr std::size_t kGroup = GroupSearch::kMaxBoxes;
    const int row = to / lv_.cols, col = to % lv_.cols;
    std::vector<std::pair<int, Cell>> near;
    for (int r = std::max(0, row - kReach); r <= row + kReach; ++r)
      for (int c = std::max(0, col - kReach); c <= col + kReach && c < lv_.cols; ++c) {
        const int cell = r * lv_.cols + c;
        if (static_cast<std::size_t>(cell) >= size_ || cell == to || !box_[cell]) continue;
        near.push_back({std::abs(r - row) + std::abs(c - col), static_cast<Cell>(cell)});
      }
    std::sort(near.begin(), near.end());
    std::vector<Cell> group{to};
    for (std::size_t k = 0; k < near.size() && group.size() < kGroup; ++k)
      group.push_back(near[k].second);
    bool loose = false;
    for (Cell b : group) loose = loose || !lv_.target[b];
    if (!loose) return false;
    std::sort(group.begin(), group.end());
    return groups_->Trapped(group, at, deadline_);
  }

  // Adds a position to be expanded: to the one queue, or to the queue of its class of features.
  void Open(const Cell* boxes, const Entry& entry) {
    open_.Push(entry, open_.classes() ? Features(boxes) : 0);
  }

  // A position's class: the goals filled in an order that can finish (every goal of the
  // earlier layers full), the goals filled out of that order, and the number of areas the boxes
  // cut the floor into.
  std::uint32_t Features(const Cell* boxes) {
    if (mark_.size() < size_) mark_.assign(size_, 0);
    for (std::size_t i = 0; i < n_; ++i) mark_[boxes[i]] = 1;
    int first_empty = kFar;
    for (Cell g : goals_)
      if (!mark_[g]) first_empty = std::min(first_empty, fill_layer_[g]);
    std::uint32_t packed = 0, early = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      const int layer = fill_layer_[boxes[i]];
      if (layer < 0) continue;
      (layer > first_empty ? early : packed) += 1;
    }
    ++region_stamp_;
    if (region_.size() < size_) region_.assign(size_, 0);
    std::uint32_t areas = 0;
    for (std::size_t c = 0; c < size_; ++c) {
      if (!lv_.player_ok[c] || mark_[c] || region_[c] == region_stamp_) continue;
      ++areas;
      areas_.Fill(mark_, static_cast<Cell>(c));
      for (Cell a : areas_.Area()) region_[a] = region_stamp_;
    }
    for (std::size_t i = 0; i < n_; ++i) mark_[boxes[i]] = 0;
    return packed << 16 | std::min<std::uint32_t>(early, 255) << 8 |
           std::min<std::uint32_t>(areas, 255);
  }

  // Whether the box at `cell` can never move again and it, or a frozen box beside it, stands
  // off a goal.
  bool FrozenOffGoal(Cell cell) { return freeze_.OffGoal(box_, cell); }

  // The player's area from `from` among the boxes (its cells in flood_), and its top-left cell.
  Cell Reach(Cell from) { return flood_.Fill(box_, from); }

  std::uint64_t Key(const Cell* boxes, Cell norm) const {
    std::uint64_t h = zobrist_[norm] * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < n_; ++i) h ^= zobrist_[boxes[i]];
    return h;
  }

  bool Same(std::uint32_t id, std::uint64_t key, const Cell* boxes, Cell norm) const {
    return key_[id] == key && norm_[id] == norm && std::equal(boxes, boxes + n_, &pool_[id * n_]);
  }

  // The id of the position, adding it (with how it was reached) when it is new.
  std::uint32_t Insert(const Cell* boxes, Cell norm, std::uint32_t parent, Cell from,
                       std::uint8_t dir, std::uint8_t pushes) {
    if (norm_.size() * 2 >= table_.size()) Grow();
    const std::uint64_t key = Key(boxes, norm);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = key & mask;; slot = (slot + 1) & mask) {
      if (table_[slot] == kEmpty) {
        const auto id = static_cast<std::uint32_t>(norm_.size());
        table_[slot] = id;
        pool_.insert(pool_.end(), boxes, boxes + n_);
        norm_.push_back(norm);
        key_.push_back(key);
        parent_.push_back(parent);
        from_.push_back(from);
        dir_.push_back(dir);
        run_.push_back(pushes);
        if (!pending_macro_.empty()) macros_[id] = pending_macro_;
        return id;
      }
      if (Same(table_[slot], key, boxes, norm)) return table_[slot];
    }
  }

  void Grow() {
    std::vector<std::uint32_t> bigger(table_.size() * 2, kEmpty);
    const std::size_t mask = bigger.size() - 1;
    for (std::uint32_t id = 0; id < norm_.size(); ++id) {
      std::size_t slot = key_[id] & mask;
      while (bigger[slot] != kEmpty) slot = (slot + 1) & mask;
      bigger[slot] = id;
    }
    table_.swap(bigger);
  }

  static SolveResult NotProven(SolveResult result, SolveLimit limit) {
    result.status = SolveStatus::kNotProven;
    result.limit = limit;
    return result;
  }

  // The keys from the start to the solved position: for each move, a shortest walk to the cell
  // behind the box, then its pushes.
  SolveResult Found(SolveResult result) {
    if (known_) {
      known_->solvable.Add(&pool_[0], norm_[0]);
      for (std::uint32_t n = found_; n != 0; n = parent_[n])
        known_->solvable.Add(&pool_[n * n_], norm_[n]);
    }
    result.status = SolveStatus::kSolved;
    if (via_known_) return result;
    Cell player = 0;
    result.moves = KeysTo(found_, player, result.pushes);
    return result;
  }

 public:
  // The keys from the start to the position known as `node`: for each move, a shortest walk to
  // the cell behind the box, then its pushes. The player's cell after them in `player`, the
  // pushes in `pushes`.
  std::string KeysTo(std::uint32_t node, Cell& player, int& pushes) {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = node; n != 0; n = parent_[n]) chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    std::string keys;
    pushes = 0;
    for (Cell b : start_) box_[b] = 1;
    player = start_player_;
    for (std::uint32_t n : chain) {
      std::vector<std::pair<Cell, int>> moves;
      if (const auto macro = macros_.find(n); macro != macros_.end()) {
        moves = macro->second;
      } else {
        for (int k = 0, c = from_[n]; k < run_[n]; ++k, c += lv_.step[dir_[n]])
          moves.push_back({static_cast<Cell>(c), dir_[n]});
      }
      for (const auto& [box, d] : moves) {
        const int s = lv_.step[d];
        keys += flood_.Walk(box_, player, static_cast<Cell>(box - s));
        keys += kKeys[d];
        box_[box] = 0, box_[box + s] = 1;
        player = box;
        ++pushes;
      }
    }
    std::fill(box_.begin(), box_.end(), 0);
    return keys;
  }

  // Positions this search meets are looked up in each of `meetings`, and the first found there
  // kept in `rendezvous`, this search as the portfolio's `index`.
  void MeetAt(std::vector<const Meeting*> meetings, Rendezvous* rendezvous, std::size_t index) {
    meetings_ = std::move(meetings), rendezvous_ = rendezvous, index_ = index;
  }

 private:
  const Strategy strategy_;
  const Level& lv_;
  const SolveLimits& limits_;
  const Deadline deadline_;
  Known* known_;
  const std::size_t n_, size_;
  std::vector<std::uint8_t> box_;
  std::vector<std::uint32_t> in_area_;
  std::uint32_t area_mark_ = 0;
  level::Flood flood_;
  level::Flood areas_;  // Corral's and Features' floods of the floor
  level::FreezeTest freeze_;
  std::unique_ptr<GroupSearch> groups_;  // Trapped's searches
  std::vector<std::uint64_t> zobrist_;
  std::vector<std::uint32_t> table_;
  std::vector<Cell> pool_, norm_, from_;
  std::vector<std::uint64_t> key_;
  std::vector<std::uint32_t> parent_;
  std::vector<std::uint8_t> dir_, run_;
  std::unordered_map<std::uint32_t, std::vector<std::pair<Cell, int>>> macros_;  // by position
  std::vector<std::pair<Cell, int>> pending_macro_;  // the pushes of the move being added
  ClassQueues<Entry> open_{strategy_.features};      // with features: a queue for each class
  std::vector<std::uint32_t> region_;
  std::uint32_t region_stamp_ = 0;
  std::vector<std::uint8_t> mark_;
  std::vector<std::uint32_t> corral_;  // Corral's areas, numbered on from corral_stamp_
  std::uint32_t corral_stamp_ = 0;
  std::vector<std::uint8_t> allowed_;
  bool all_goals_needed_ = true;  // as many goals as boxes: a free goal is work to do  // the boxes
                                  // of the position whose features are taken
  level::Matching matching_;
  std::vector<Cell> start_;
  Cell start_player_ = 0;
  std::uint32_t found_ = kEmpty;
  std::vector<const Meeting*> meetings_;  // the searches backwards' positions, where it looks
  Rendezvous* rendezvous_ = nullptr;
  std::size_t index_ = 0;   // this search's place in the portfolio
  bool met_ = false;        // a position it met is in a meeting
  bool via_known_ = false;  // found_ is a position known solvable, not a solved one
  std::size_t max_positions_ = 0;
  std::size_t per_position_ = 0;        // the bytes a position kept takes
  std::vector<int> fill_layer_;         // FillingLayers
  std::vector<std::uint8_t> entrance_;  // the goal room's entrance squares, empty if none
  std::vector<std::uint8_t> in_room_;
  bool committed_ = false;  // a room macro was used: an exhaustive search proves nothing
  std::vector<Cell> goals_;
};

}  // namespace

std::size_t PositionSet::Slot(const Cell* boxes, Cell norm) const {
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = PositionHash(boxes, n_, norm) & mask;
  while (table_[slot] != kEmpty) {
    const std::uint32_t id = table_[slot];
    if (norm_[id] == norm && std::equal(boxes, boxes + n_, &pool_[id * n_])) break;
    slot = (slot + 1) & mask;
  }
  return slot;
}

bool PositionSet::Contains(const Cell* boxes, Cell norm) const {
  return table_[Slot(boxes, norm)] != kEmpty;
}

void PositionSet::Add(const Cell* boxes, Cell norm) {
  if (norm_.size() * 2 >= table_.size()) Grow();
  const std::size_t slot = Slot(boxes, norm);
  if (table_[slot] != kEmpty) return;
  table_[slot] = static_cast<std::uint32_t>(norm_.size());
  pool_.insert(pool_.end(), boxes, boxes + n_);
  norm_.push_back(norm);
}

void PositionSet::Grow() {
  table_.assign(table_.size() * 2, kEmpty);
  const std::size_t mask = table_.size() - 1;
  for (std::uint32_t id = 0; id < norm_.size(); ++id) {
    std::size_t slot = PositionHash(&pool_[id * n_], n_, norm_[id]) & mask;
    while (table_[slot] != kEmpty) slot = (slot + 1) & mask;
    table_[slot] = id;
  }
}

SolveResult Prove(const Level& lv, const std::vector<Cell>& boxes, Cell player,
                  const SolveLimits& limits, Known* known) {
  // The probes of a measure: many small searches, plain, with what they learn shared, and no
  // group searches, which cost a small probe more than they save it.
  if (known)
    return Prover(lv, limits, known, {0, false, 8, nullptr, false, false}).Run(boxes, player);
  // Side by side, forwards: heading for the goals with the room macro, weighing the pushes still
  // to make against those made and minding the order of the goals; the same by classes of
  // progress in turn; and the plain search whose end is a proof that there is no solution.
  // Backwards from the solved level (pull_search.h): greedy, publishing the positions it meets,
  // where the searches forwards look theirs up; and by classes of progress. The first that is
  // done, or meets the other side, stops the others.
  std::atomic<bool> stop{false};
  const Strategy forwards[] = {
      {2, true, 8, &stop}, {0, true, 0, &stop, true}, {0, false, 8, &stop}};
  constexpr std::size_t kForwards = std::size(forwards), kPlain = 2;
  static_assert(kForwards + 2 == kSearches);
  std::size_t goals = 0;
  for (std::uint8_t t : lv.target) goals += t != 0;
  // Each search backwards publishes its positions in a meeting of its own.
  std::unique_ptr<Meeting> meetings[2];
  Rendezvous rendezvous;
  if (goals == boxes.size() && !boxes.empty())
    for (auto& m : meetings)
      m = std::make_unique<Meeting>(boxes.size(), PullSearch::Positions(boxes.size(), limits));
  std::unique_ptr<Prover> provers[kForwards];
  std::unique_ptr<PullSearch> backwards[2];
  SolveResult results[kSearches];
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < kSearches; ++k)
    threads.emplace_back([&, k] {
      if (k < kForwards) {
        provers[k] = std::make_unique<Prover>(lv, limits, nullptr, forwards[k]);
        if (meetings[0]) provers[k]->MeetAt({meetings[0].get(), meetings[1].get()}, &rendezvous, k);
        results[k] = provers[k]->Run(boxes, player);
      } else {
        const std::size_t side = k - kForwards;  // 0 greedy, 1 by classes
        backwards[side] = std::make_unique<PullSearch>(lv, boxes, player, limits, &stop, side == 1,
                                                       meetings[side].get());
        results[k] = backwards[side]->Run();
      }
      if (results[k].status != SolveStatus::kNotProven || rendezvous.met()) stop = true;
    });
  for (std::thread& t : threads) t.join();
  if (rendezvous.met()) {  // the way forwards to where they met, then back undone
    const Met& met = rendezvous.first();
    SolveResult& r = results[met.forwards];
    Cell at = 0;
    int there = 0, back = 0;
    r.moves = provers[met.forwards]->KeysTo(met.forwards_id, at, there);
    r.moves += backwards[met.backwards]->KeysBack(met.backwards_id, at, back);
    r.pushes = there + back;
    r.status = SolveStatus::kSolved;
  }
  // A solution found is the answer; else an end of any search but by a bound is a proof that
  // there is none (a search that committed a box by the room macro ends as not proven).
  SolveResult best = results[kPlain];
  std::size_t nodes = 0;
  for (const SolveResult& r : results) {
    nodes += r.nodes;
    if (r.status == SolveStatus::kSolved && best.status != SolveStatus::kSolved) best = r;
    if (r.status == SolveStatus::kNoSolution && best.status == SolveStatus::kNotProven) best = r;
    if (r.limit != SolveLimit::kNone && best.status == SolveStatus::kNotProven)
      best.limit = r.limit;
  }
  best.nodes = nodes;
  return best;
}

}  // namespace sokoban::prover
