// The level as both Sokoban searches see it, and the matching estimate.
#include "games/sokoban/lab/solver_level.h"

#include <algorithm>
#include <limits>

namespace sokoban::level {
namespace {

// Takes in floor, goals and boxes but no player tile, so MakeLevel has to admit the chosen
// player's own cell separately; a player tile elsewhere stays a wall.
bool Walkable(char tile) {
  return tile == '.' || tile == '+' || tile == '*' || tile == 'x';
}

}  // namespace

Level MakeLevel(const Board& board, const Player& player) {
  auto is_player = [&](int r, int c) { return r == player.row && c == player.col; };
  // The bounds start inverted, so the first cell found sets both ends of each range.
  int r0 = kGridSize + 1, r1 = 0, c0 = kGridSize + 1, c1 = 0;
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c)
      if (Walkable(board.At(r, c)) || is_player(r, c)) {
        r0 = std::min(r0, r), r1 = std::max(r1, r);
        c0 = std::min(c0, c), c1 = std::max(c1, c);
      }
  Level lv;
  lv.r0 = r0, lv.c0 = c0;
  // The span is c1 - c0 + 1, plus one margin column on each side: columns 4 to 9 give 8, with the
  // level in local columns 1 to 6 and walls in 0 and 7.
  lv.cols = c1 - c0 + 3;
  lv.rows = r1 - r0 + 3;
  // Same order as kKeys, so one direction index serves for both the step and its key.
  lv.step[0] = -lv.cols, lv.step[1] = lv.cols, lv.step[2] = -1, lv.step[3] = 1;
  const std::size_t size = static_cast<std::size_t>(lv.cols * lv.rows);
  lv.player_ok.assign(size, 0);
  lv.box_ok.assign(size, 0);
  lv.target.assign(size, 0);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const Cell cell = static_cast<Cell>((r - r0 + 1) * lv.cols + (c - c0 + 1));
      const char tile = board.At(r, c);
      const bool counted = r <= board.row_count && c <= board.width;
      const bool here = is_player(r, c);
      if (!Walkable(tile) && !here) continue;
      lv.box_ok[cell] = 1;
      // Outside the searched area the next turn would not find the player again.
      lv.player_ok[cell] = counted;
      // A square outside the counted area is a target whatever its tile, since a box there is not
      // loose. An 'O' under the player is a goal too.
      lv.target[cell] = tile == '+' || tile == 'x' || (here && tile == 'O') || !counted;
      // The scan runs in rising cell order, which leaves `boxes` sorted without a sort.
      if (tile == '*' || tile == 'x') lv.boxes.push_back(cell);
      if (here) lv.player = cell;
    }
  }
  // Pull boxes back from every target: a square no pull reaches can never be left by a box.
  auto pull = [&](std::vector<int>& dist, std::vector<Cell> queue) {
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const Cell to = queue[head];
      for (int d = 0; d < 4; ++d) {
        const int from = to - lv.step[d], behind = from - lv.step[d];
        // Undoes a push in direction d: the box came from `from`, with the player on `behind`, and
        // the player ends on `from`. With step 1 and `to` 20, these are 19 and 18. Testing
        // box_ok[from] first matters: it rejects margin cells, whose `behind` could lie outside
        // the arrays.
        if (!lv.box_ok[from] || !lv.player_ok[from] || !lv.player_ok[behind]) continue;
        // Breadth first, so the first distance written is the smallest. Other boxes are ignored,
        // which can only make it too low.
        if (dist[from] >= 0) continue;
        dist[from] = dist[to] + 1;
        queue.push_back(static_cast<Cell>(from));
      }
    }
  };
  lv.distance.assign(size, -1);
  std::vector<Cell> targets;
  for (std::size_t i = 0; i < size; ++i)
    if (lv.target[i]) lv.distance[i] = 0, targets.push_back(static_cast<Cell>(i));
  // `pull` takes its queue by value, so `targets` is still just the targets for the loop below.
  pull(lv.distance, targets);
  // Past this limit `goals` stays 0, which makes Matching::Estimate add up nearest-goal distances
  // instead.
  if (targets.size() <= kMatched) {
    std::vector<std::vector<int>> per_target;
    for (Cell t : targets) {
      std::vector<int> dist(size, -1);
      dist[t] = 0;
      pull(dist, {t});
      per_target.push_back(std::move(dist));
    }
    SetCosts(lv, per_target);
  }
  return lv;
}

void SetCosts(Level& lv, const std::vector<std::vector<int>>& per_target) {
  lv.goals = per_target.size();
  const std::size_t size = lv.box_ok.size();
  lv.costs.assign(size * lv.goals, kFar);
  // Turns the tables from target-first to cell-first: with 3 goals, cell 10 and target 2 land at
  // 10 * 3 + 2 = 32.
  for (std::size_t j = 0; j < lv.goals; ++j)
    for (std::size_t c = 0; c < size; ++c)
      if (per_target[j][c] >= 0) lv.costs[c * lv.goals + j] = per_target[j][c];
}

int Matching::Estimate(const Cell* boxes, std::size_t n) {
  if (lv_.goals == 0) {
    int sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (lv_.distance[boxes[i]] < 0) return kFar;  // a box that can reach no goal
      sum += lv_.distance[boxes[i]];
    }
    return sum;
  }
  const std::size_t m = lv_.goals;
  if (m < n) return kFar;
  // Rows are boxes, columns goals, both counted from 1; row 0 and column 0 are the method's.
  u_.assign(n + 1, 0), v_.assign(m + 1, 0), match_.assign(m + 1, 0), way_.assign(m + 1, 0);
  // Boxes join one at a time; each round finds the cheapest chain of reassignments that frees a
  // goal for the new box while those before it stay matched.
  for (std::size_t i = 1; i <= n; ++i) {
    match_[0] = i;
    std::size_t j0 = 0;
    low_.assign(m + 1, std::numeric_limits<int>::max());
    used_.assign(m + 1, 0);
    do {
      used_[j0] = 1;
      const std::size_t i0 = match_[j0];
      const int* row = &lv_.costs[boxes[i0 - 1] * m];
      int delta = std::numeric_limits<int>::max();
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= m; ++j) {
        if (used_[j]) continue;
        // The cost less both potentials; low_[j] keeps the least seen for goal j, and way_[j] the
        // column it was reached from.
        const int cost = row[j - 1] - u_[i0] - v_[j];
        if (cost < low_[j]) low_[j] = cost, way_[j] = j0;
        if (low_[j] < delta) delta = low_[j], j1 = j;
      }
      // Shifting by delta keeps matched pairs at reduced cost 0 and brings column j1 down to 0 as
      // well, so the chain can go on through it.
      for (std::size_t j = 0; j <= m; ++j) {
        if (used_[j]) {
          u_[match_[j]] += delta, v_[j] -= delta;
        } else {
          low_[j] -= delta;
        }
      }
      j0 = j1;
    } while (match_[j0] != 0);
    // A free goal was reached: go back along way_, handing each goal the box of the column before
    // it, until column 0 gives up the new box.
    do {
      const std::size_t j1 = way_[j0];
      match_[j0] = match_[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  int sum = 0;
  // Unreachable pairs cost kFar rather than being barred, so a matching is always found; the cap
  // turns one that uses such a pair into exactly kFar.
  for (std::size_t j = 1; j <= m; ++j)
    if (match_[j] != 0) sum = std::min(kFar, sum + lv_.costs[boxes[match_[j] - 1] * m + j - 1]);
  return sum;
}

Cell Flood::Fill(const std::vector<std::uint8_t>& box, Cell from, int to) {
  // A new stamp makes old marks in seen_ stale, so nothing needs clearing between floods.
  ++stamp_;
  queue_.assign(1, from);
  seen_[from] = stamp_;
  Cell top = from;
  for (std::size_t head = 0; head < queue_.size() && (to < 0 || seen_[to] != stamp_); ++head) {
    const Cell c = queue_[head];
    // The lowest index is the topmost row, then the leftmost column. After an early stop at `to`
    // it covers only the cells taken from the queue so far.
    top = std::min(top, c);
    for (int d = 0; d < 4; ++d) {
      const int next = c + lv_.step[d];
      if (!lv_.player_ok[next] || box[next] || seen_[next] == stamp_) continue;
      seen_[next] = stamp_;
      came_[next] = d;
      queue_.push_back(static_cast<Cell>(next));
    }
  }
  return top;
}

std::string Flood::Walk(const std::vector<std::uint8_t>& box, Cell from, Cell to) {
  Fill(box, from, to);
  std::string walk;
  // came_ holds the direction that entered each cell, so the keys come out last first: right then
  // down is collected as "sd" and returned as "ds".
  for (int c = to; c != from; c -= lv_.step[came_[c]]) walk += kKeys[came_[c]];
  return {walk.rbegin(), walk.rend()};
}

bool Frozen(const Level& lv, const std::vector<std::uint8_t>& box, Cell cell) {
  auto blocked = [&](int c) { return !lv.box_ok[c] || box[c]; };
  const int right = 1, down = lv.cols;
  for (int dx : {-right, 0})
    for (int dy : {-down, 0}) {
      // The top-left cell of each of the four blocks that contain `cell`: with 8 columns and cell
      // 20, these are 11, 19, 12 and 20.
      const int corner = cell + dx + dy;
      const int block[4] = {corner, corner + right, corner + down, corner + right + down};
      bool all = true, loose = false;
      for (int c : block) {
        all = all && blocked(c);
        // A block whose boxes all stand on targets is frozen too but may be part of a solution, so
        // it does not count.
        loose = loose || (box[c] && !lv.target[c]);
      }
      if (all && loose) return true;
    }
  return false;
}

bool FreezeTest::OffGoal(const std::vector<std::uint8_t>& box, Cell cell) {
  box_ = &box;
  if (!Stuck(cell)) return false;
  if (!lv_.target[cell]) return true;
  // On a target: the frozen boxes around it may not be.
  ++stamp_;
  std::vector<Cell> todo{cell};
  cluster_[cell] = stamp_;
  for (std::size_t head = 0; head < todo.size(); ++head) {
    for (int d = 0; d < 4; ++d) {
      const int next = todo[head] + lv_.step[d];
      if (!box[next] || cluster_[next] == stamp_) continue;
      cluster_[next] = stamp_;
      // Only stuck boxes pass the search on; a box that can still move ends that branch.
      if (!Stuck(static_cast<Cell>(next))) continue;
      if (!lv_.target[next]) return true;
      todo.push_back(static_cast<Cell>(next));
    }
  }
  return false;
}

// Whether the box at `cell` can never be pushed again, the cells marked in wall_ counted as
// walls: on each axis, a wall or a box that is stuck itself on one side, or dead squares on both.
bool FreezeTest::Stuck(Cell cell) {
  // Counting this box as a wall while its neighbours are tried ends the recursion: two adjacent
  // boxes would otherwise ask about each other forever.
  wall_[cell] = 1;
  const bool stuck = AxisStuck(cell, lv_.cols) && AxisStuck(cell, 1);
  wall_[cell] = 0;
  return stuck;
}

bool FreezeTest::AxisStuck(int c, int s) {
  const std::vector<std::uint8_t>& box = *box_;
  const int a = c - s, b = c + s;
  auto blocked = [&](int x) { return !lv_.box_ok[x] || wall_[x]; };
  if (blocked(a) || blocked(b)) return true;
  // A push towards b needs the player on a and a goal still reachable from b. Boxes on either side
  // are ignored here, as they might move away.
  const bool to_b = lv_.player_ok[a] && lv_.distance[b] >= 0;
  const bool to_a = lv_.player_ok[b] && lv_.distance[a] >= 0;
  if (!to_a && !to_b) return true;
  // One stuck neighbour is enough, because a push either way along the axis needs both cells: one
  // for the player, the other for the box. The recursion comes last, after the cheap tests.
  if (box[a] && Stuck(static_cast<Cell>(a))) return true;
  return box[b] && Stuck(static_cast<Cell>(b));
}

}  // namespace sokoban::level
