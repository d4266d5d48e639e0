// The Sokoban level generator: rooms and corridors from a seed in the shape of a template, boxes
// pulled away from their goals, and the solver's figures as the proof and the measure of each
// level; edits refine the kept level and take away what of its outline plays no part.
//
// Pulling a box is a push played backwards, so every level made this way can be solved; the
// solver then finds how many pushes it really needs, and of all the tries the hardest is kept.
#include "games/sokoban/lab/generator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "games/sokoban/board.h"
#include "games/sokoban/lab/solver.h"
#include "games/sokoban/level_check.h"

namespace generator {
namespace {

// Draws from std::mt19937, whose sequence the C++ standard fixes for every library, through our
// own reduction to a range (the library's distributions may differ between versions).
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // 0 to n - 1 for n >= 1, by rejection so that every value is equally likely.
  int Below(int n) {
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t limit = range - range % static_cast<std::uint64_t>(n);
    std::uint64_t x = 0;
    do x = static_cast<std::uint64_t>(engine_()) & 0xFFFFFFFFu;
    while (x >= limit);
    return static_cast<int>(x % static_cast<std::uint64_t>(n));
  }
  int Between(int low, int high) { return low + Below(high - low + 1); }

 private:
  std::mt19937 engine_;
};

constexpr char kSolid = '#';
constexpr char kFloor = '.';

struct Map {
  int w = 0, h = 0;
  std::vector<char> cells;  // kSolid or kFloor, row by row
  int steps[4] = {};        // up, down, left, right as index changes

  Map(int width, int height) : w(width), h(height), cells(static_cast<std::size_t>(w * h), kSolid) {
    steps[0] = -w, steps[1] = w, steps[2] = -1, steps[3] = 1;
  }
  char& At(int i) { return cells[static_cast<std::size_t>(i)]; }
  bool Floor(int i) const { return cells[static_cast<std::size_t>(i)] == kFloor; }
  void Carve(int x0, int y0, int x1, int y1) {  // inclusive, kept inside the outer frame
    for (int y = std::max(1, y0); y <= std::min(h - 2, y1); ++y)
      for (int x = std::max(1, x0); x <= std::min(w - 2, x1); ++x) At(y * w + x) = kFloor;
  }
  // The floor cells reached from `from` without entering one that `blocked` marks.
  std::vector<int> Reach(int from, const std::vector<char>& blocked) const {
    std::vector<char> seen(cells.size(), 0);
    std::vector<int> queue{from};
    seen[static_cast<std::size_t>(from)] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head)
      for (int step : steps) {
        const int next = queue[head] + step;
        const auto n = static_cast<std::size_t>(next);
        if (!Floor(next) || blocked[n] || seen[n]) continue;
        seen[n] = 1;
        queue.push_back(next);
      }
    return queue;
  }
  // A shortest walk from `from` to `to` (both included) that avoids what `blocked` marks; empty
  // when there is none.
  std::vector<int> Path(int from, int to, const std::vector<char>& blocked) const {
    std::vector<int> came(cells.size(), -1);
    std::vector<int> queue{from};
    came[static_cast<std::size_t>(from)] = from;
    for (std::size_t head = 0; head < queue.size() && came[static_cast<std::size_t>(to)] < 0;
         ++head)
      for (int step : steps) {
        const int next = queue[head] + step;
        const auto n = static_cast<std::size_t>(next);
        if (!Floor(next) || blocked[n] || came[n] >= 0) continue;
        came[n] = queue[head];
        queue.push_back(next);
      }
    std::vector<int> path;
    if (came[static_cast<std::size_t>(to)] < 0) return path;
    for (int c = to; c != from; c = came[static_cast<std::size_t>(c)]) path.push_back(c);
    path.push_back(from);
    return path;
  }
  std::vector<int> FloorCells() const {
    std::vector<int> floor;
    for (int i = 0; i < w * h; ++i)
      if (Floor(i)) floor.push_back(i);
    return floor;
  }
};

struct Room {
  int x0, y0, x1, y1;
};

// A rectangle of the map that rooms are carved in, walls included.
struct Region {
  int x0, y0, x1, y1;
};

// One room of a rectangle and, half the time, a wing that makes it irregular, inside `in`.
Room CarveRoom(Map& map, const Region& in, Random& random, int max_w, int max_h) {
  const int span_w = in.x1 - in.x0 - 1, span_h = in.y1 - in.y0 - 1;
  max_w = std::min(max_w, span_w), max_h = std::min(max_h, span_h);
  const int rw = random.Between(std::min(3, max_w), max_w);
  const int rh = random.Between(std::min(3, max_h), max_h);
  const int x = random.Between(in.x0 + 1, in.x1 - rw), y = random.Between(in.y0 + 1, in.y1 - rh);
  const Room room{x, y, x + rw - 1, y + rh - 1};
  map.Carve(room.x0, room.y0, room.x1, room.y1);
  if (random.Below(2) == 1) {
    const int ww = random.Between(2, std::max(2, rw - 1)),
              wh = random.Between(2, std::max(2, rh - 1));
    const int wx = std::max(in.x0 + 1, random.Between(x - ww + 1, x + rw - 1)),
              wy = std::max(in.y0 + 1, random.Between(y - wh + 1, y + rh - 1));
    map.Carve(wx, wy, std::min(in.x1 - 1, wx + ww - 1), std::min(in.y1 - 1, wy + wh - 1));
  }
  return room;
}

// Rooms in `in`, each joined to the one before by a corridor that bends once.
void CarveRooms(Map& map, const Region& in, int count, Random& random, std::vector<Room>& rooms) {
  int last_x = 0, last_y = 0;
  for (int r = 0; r < count; ++r) {
    const Room room = CarveRoom(map, in, random, 10, 7);
    rooms.push_back(room);
    const int cx = random.Between(room.x0, room.x1), cy = random.Between(room.y0, room.y1);
    if (r > 0) {
      if (random.Below(2) == 0) {
        map.Carve(std::min(last_x, cx), last_y, std::max(last_x, cx), last_y);
        map.Carve(cx, std::min(last_y, cy), cx, std::max(last_y, cy));
      } else {
        map.Carve(last_x, std::min(last_y, cy), last_x, std::max(last_y, cy));
        map.Carve(std::min(last_x, cx), cy, std::max(last_x, cx), cy);
      }
    }
    last_x = cx, last_y = cy;
  }
}

// Where a try's goals go: `goal_rooms` lists rectangles of the map, `shares` how many goals each
// gets (the rest go anywhere); with `lead`, a box pulled off a goal of a room is led away from it.
struct Plan {
  std::vector<Room> goal_rooms;
  std::vector<int> shares;
  bool lead = false;  // boxes are led away from their goal's room while they are pulled
};

// Rooms of one or two overlapping rectangles joined by corridors, then a few pillars where they
// keep the floor in one piece; half the time the goals gather in one room.
void RoomsLayout(const Options& o, Random& random, Map& map, Plan& plan) {
  std::vector<Room> rooms;
  CarveRooms(map, {0, 0, o.width - 1, o.height - 1}, o.rooms, random, rooms);
  std::vector<int> floor = map.FloorCells();
  const std::vector<char> none(map.cells.size(), 0);
  const int pillars = random.Between(0, static_cast<int>(floor.size()) / 10);
  for (int p = 0; p < pillars; ++p) {
    floor = map.FloorCells();
    const int cell = floor[static_cast<std::size_t>(random.Below(static_cast<int>(floor.size())))];
    map.At(cell) = kSolid;
    const int start = cell == floor.front() ? floor[1] : floor.front();
    if (map.Reach(start, none).size() + 1 != floor.size()) map.At(cell) = kFloor;
  }
  if (random.Below(2) == 0) {
    plan.goal_rooms.push_back(rooms[static_cast<std::size_t>(random.Below(o.rooms))]);
    plan.shares.push_back(o.boxes);
  }
}

// The rooms along three sides and, on the fourth, a store three or four rows deep, twice as large
// as the goals it holds, behind one door; a corridor leads from the door to the rooms.
bool StoreLayout(const Options& o, Random& random, Map& map, Plan& plan) {
  const int side = random.Below(4);  // the store's side: top, bottom, left, right
  const bool across = side < 2;      // the store runs across the map
  const int depth = random.Between(3, 4);
  const int length = (o.boxes * 2 + depth - 1) / depth;
  const int along = across ? o.width - 2 : o.height - 2;
  if (length < 2 || length > along || depth + 5 > (across ? o.height : o.width)) return false;
  Region in{0, 0, o.width - 1, o.height - 1};
  if (side == 0) in.y0 = depth + 1;
  if (side == 1) in.y1 = o.height - 2 - depth;
  if (side == 2) in.x0 = depth + 1;
  if (side == 3) in.x1 = o.width - 2 - depth;
  std::vector<Room> rooms;
  CarveRooms(map, in, o.rooms, random, rooms);
  const int offset = random.Between(1, along - length + 1);
  Room store{};
  if (across) {
    store.x0 = offset, store.x1 = offset + length - 1;
    store.y0 = side == 0 ? 1 : o.height - 1 - depth, store.y1 = store.y0 + depth - 1;
  } else {
    store.y0 = offset, store.y1 = offset + length - 1;
    store.x0 = side == 2 ? 1 : o.width - 1 - depth, store.x1 = store.x0 + depth - 1;
  }
  map.Carve(store.x0, store.y0, store.x1, store.y1);
  // The door, on the store's inner side, and a corridor on from it until it meets the rooms.
  const int at = random.Between(0, length - 1);
  int x = across ? store.x0 + at : side == 2 ? store.x1 + 1 : store.x0 - 1;
  int y = across ? (side == 0 ? store.y1 + 1 : store.y0 - 1) : store.y0 + at;
  const int dx = side == 2 ? 1 : side == 3 ? -1 : 0, dy = side == 0 ? 1 : side == 1 ? -1 : 0;
  for (bool first = true; x > 0 && y > 0 && x < o.width - 1 && y < o.height - 1;
       x += dx, y += dy, first = false) {
    if (!first && map.Floor(y * o.width + x)) break;
    map.At(y * o.width + x) = kFloor;
  }
  if (x <= 0 || y <= 0 || x >= o.width - 1 || y >= o.height - 1) return false;
  plan.goal_rooms.push_back(store);
  plan.shares.push_back(o.boxes);
  plan.lead = true;
  return true;
}

// Two rooms side by side, the wall between them one or two squares thick, and a door through it
// where both rooms reach; each room holds half the goals.
bool TradeLayout(const Options& o, Random& random, Map& map, Plan& plan) {
  const bool across = random.Below(2) == 0;  // the rooms side by side from left to right
  const int size = across ? o.width : o.height;
  const int thick = random.Between(1, 2);
  if (size < 2 * 4 + thick + 2) return false;
  const int split = random.Between(4, size - 5 - thick);  // the first wall square between them
  Region first{0, 0, o.width - 1, o.height - 1}, second = first;
  if (across)
    first.x1 = split, second.x0 = split + thick - 1;
  else
    first.y1 = split, second.y0 = split + thick - 1;
  const int max_w = across ? 10 : o.width - 2, max_h = across ? o.height - 2 : 7;
  // Each room reaches the wall between them, so that the door is short.
  Room a = CarveRoom(map, first, random, max_w, max_h);
  Room b = CarveRoom(map, second, random, max_w, max_h);
  if (across)
    map.Carve(a.x1, a.y0, split - 1, a.y1), map.Carve(split + thick, b.y0, b.x0, b.y1),
        a.x1 = split - 1, b.x0 = split + thick;
  else
    map.Carve(a.x0, a.y1, a.x1, split - 1), map.Carve(b.x0, split + thick, b.x1, b.y0),
        a.y1 = split - 1, b.y0 = split + thick;
  const int low = across ? std::max(a.y0, b.y0) : std::max(a.x0, b.x0);
  const int high = across ? std::min(a.y1, b.y1) : std::min(a.x1, b.x1);
  if (low > high) return false;
  const int door = random.Between(low, high);
  if (across)
    map.Carve(split, door, split + thick - 1, door);
  else
    map.Carve(door, split, door, split + thick - 1);
  plan.goal_rooms = {a, b};
  plan.shares = {o.boxes / 2, o.boxes - o.boxes / 2};
  plan.lead = true;
  return true;
}

// One room round a block of wall, two to four squares each way, that stands free or joins the
// room's wall on one side; the goals on one side of the block.
bool HallLayout(const Options& o, Random& random, Map& map, Plan& plan) {
  const int bw = random.Between(2, 4), bh = random.Between(1, 3);
  if (o.width < bw + 6 || o.height < bh + 6) return false;
  Region in{0, 0, o.width - 1, o.height - 1};
  const Room room = CarveRoom(map, in, random, o.width - 2, o.height - 2);
  if (room.x1 - room.x0 + 1 < bw + 4 || room.y1 - room.y0 + 1 < bh + 4) return false;
  const int bx = random.Between(room.x0 + 2, room.x1 - 1 - bw),
            by = random.Between(room.y0 + 2, room.y1 - 1 - bh);
  for (int y = by; y < by + bh; ++y)
    for (int x = bx; x < bx + bw; ++x) map.At(y * o.width + x) = kSolid;
  // Joined to the wall above or below half the time: a room round a tongue of wall.
  if (random.Below(2) == 0) {
    const bool up = random.Below(2) == 0;
    for (int y = up ? room.y0 - 1 : by + bh; up ? y < by : y <= room.y1 + 1; ++y)
      for (int x = bx; x < bx + bw; ++x) map.At(y * o.width + x) = kSolid;
  }
  const int goal_side = random.Below(2);
  Room goals = room;
  if (goal_side == 0)
    goals.x1 = bx - 1;
  else
    goals.x0 = bx + bw;
  plan.goal_rooms.push_back(goals);
  plan.shares.push_back(o.boxes);
  plan.lead = true;
  return true;
}

// Whether a tile is an open square, one a player or a box can stand on.
bool Open(char tile) {
  return tile == '.' || tile == '+' || tile == '*' || tile == 'x' || tile == 'o' || tile == 'O';
}

// Frame, and the walls it had to add inside the outline where no open square is near.
std::vector<std::string> FrameCounting(const std::vector<std::string>& rows, int& filled) {
  filled = 0;
  const int h = static_cast<int>(rows.size()) + 2;
  int w = 0;
  for (const std::string& row : rows) w = std::max(w, static_cast<int>(row.size()) + 2);
  auto open = [&](int x, int y) {
    if (y < 1 || y > h - 2) return false;
    const std::string& row = rows[static_cast<std::size_t>(y - 1)];
    return x >= 1 && x <= static_cast<int>(row.size()) &&
           Open(row[static_cast<std::size_t>(x - 1)]);
  };
  std::vector<std::string> grid(static_cast<std::size_t>(h),
                                std::string(static_cast<std::size_t>(w), ' '));
  auto at = [&](int x, int y) -> char& {
    return grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (open(x, y)) {
        at(x, y) = rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
        continue;
      }
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (open(x + dx, y + dy)) at(x, y) = '#';
    }
  // Blanks that the outside cannot reach without crossing a wall are walls too.
  std::vector<char> outside(static_cast<std::size_t>(w * h), 0);
  std::vector<int> todo;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) todo.push_back(y * w + x);
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % w, y = i / w;
    if (outside[static_cast<std::size_t>(i)] || at(x, y) != ' ') continue;
    outside[static_cast<std::size_t>(i)] = 1;
    if (x > 0) todo.push_back(i - 1);
    if (x < w - 1) todo.push_back(i + 1);
    if (y > 0) todo.push_back(i - w);
    if (y < h - 1) todo.push_back(i + w);
  }
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (at(x, y) == ' ' && !outside[static_cast<std::size_t>(y * w + x)])
        at(x, y) = '#', ++filled;
      if (at(x, y) != ' ')
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  if (x1 < 0) return {};
  const std::string blank(static_cast<std::size_t>(x1 - x0 + 4), ' ');
  std::vector<std::string> framed{blank};
  for (int y = y0; y <= y1; ++y)
    framed.push_back("  " +
                     grid[static_cast<std::size_t>(y)].substr(
                         static_cast<std::size_t>(x0), static_cast<std::size_t>(x1 - x0 + 1)) +
                     " ");
  framed.push_back(blank);
  return framed;
}

// Floor a try needs: a cell for each box and its goal, and two to move in.
int MinimumFloor(int boxes) {
  return boxes * 2 + 2;
}

// The floor cells of a try and what stands on them, with the cells the level's own solution (the
// pulls played forwards) walks or pushes over.
struct Stage {
  Map map;
  Plan plan;
  std::vector<int> floor;
  std::vector<char> box, goal, used;
  std::vector<int> home;  // per cell with a box: the room of its goal, -1 for none
  int player = 0;
};

bool InRoom(const Room& room, int cell, int w) {
  const int x = cell % w, y = cell / w;
  return x >= room.x0 && x <= room.x1 && y >= room.y0 && y <= room.y1;
}

// Goals on the floor, as many in each of the plan's rooms as it says and the rest anywhere; the
// boxes start on them and the player anywhere else.
void PlaceGoals(const Options& o, Random& random, Stage& s) {
  const std::size_t size = s.map.cells.size();
  s.box.assign(size, 0), s.goal.assign(size, 0), s.used.assign(size, 0), s.home.assign(size, -1);
  int placed = 0;
  auto place = [&](std::vector<int>& choice, int room) {
    const auto pick = static_cast<std::size_t>(random.Below(static_cast<int>(choice.size())));
    const auto cell = static_cast<std::size_t>(choice[pick]);
    s.goal[cell] = s.box[cell] = s.used[cell] = 1;
    s.home[cell] = room;
    choice.erase(choice.begin() + static_cast<std::ptrdiff_t>(pick));
    ++placed;
  };
  for (std::size_t r = 0; r < s.plan.goal_rooms.size(); ++r) {
    std::vector<int> choice;
    for (int cell : s.floor)
      if (!s.goal[static_cast<std::size_t>(cell)] && InRoom(s.plan.goal_rooms[r], cell, s.map.w))
        choice.push_back(cell);
    for (int g = 0; g < s.plan.shares[r] && !choice.empty(); ++g)
      place(choice, static_cast<int>(r));
  }
  std::vector<int> choice;
  for (int cell : s.floor)
    if (!s.goal[static_cast<std::size_t>(cell)]) choice.push_back(cell);
  while (placed < o.boxes) place(choice, -1);
  // Where boxes are led out of rooms, the player starts outside them if there is floor there.
  std::vector<int> free, outside;
  for (int cell : s.floor) {
    if (s.box[static_cast<std::size_t>(cell)]) continue;
    free.push_back(cell);
    bool in = false;
    for (const Room& room : s.plan.goal_rooms) in = in || InRoom(room, cell, s.map.w);
    if (!in) outside.push_back(cell);
  }
  if (s.plan.lead && !outside.empty()) free = outside;
  s.player = free[static_cast<std::size_t>(random.Below(static_cast<int>(free.size())))];
}

void MarkWalk(Stage& s, int from, int to) {
  for (int c : s.map.Path(from, to, s.box)) s.used[static_cast<std::size_t>(c)] = 1;
}

// Walking distances on the floor from the cells of a room, boxes aside.
std::vector<int> DistanceFrom(const Map& map, const Room& room) {
  std::vector<int> distance(map.cells.size(), -1);
  std::vector<int> queue;
  for (int cell = 0; cell < map.w * map.h; ++cell)
    if (map.Floor(cell) && InRoom(room, cell, map.w)) {
      distance[static_cast<std::size_t>(cell)] = 0;
      queue.push_back(cell);
    }
  for (std::size_t head = 0; head < queue.size(); ++head)
    for (int step : map.steps) {
      const int next = queue[head] + step;
      if (!map.Floor(next) || distance[static_cast<std::size_t>(next)] >= 0) continue;
      distance[static_cast<std::size_t>(next)] =
          distance[static_cast<std::size_t>(queue[head])] + 1;
      queue.push_back(next);
    }
  return distance;
}

// Where one box can be pulled to while the other boxes stand still, from the player's square:
// a search over the box's square and the side of it the player stands on. `reached[c]` is set for
// each square the box can be brought to.
class BoxPulls {
 public:
  BoxPulls(const Stage& s, int box) : s_(s), box_(box), came_(s.map.cells.size() * 4, kUnseen) {
    for (int c : s.map.Reach(s.player, s.box)) Sides(box, c, -2);
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const int state = queue_[head], b = state / 4, d = state % 4;
      const int player = b + s.map.steps[d], back = player + s.map.steps[d];
      std::vector<char> others = s.box;
      others[static_cast<std::size_t>(box)] = 0, others[static_cast<std::size_t>(b)] = 1;
      for (int c : s.map.Reach(player, others)) Sides(b, c, state);
      others[static_cast<std::size_t>(b)] = 0;
      if (s.map.Floor(back) && !others[static_cast<std::size_t>(back)])
        Visit(player * 4 + d, state);
    }
  }
  // The squares the box can be brought to, other than its own.
  std::vector<int> Squares() const {
    std::vector<int> squares;
    for (std::size_t c = 0; c < came_.size() / 4; ++c) {
      bool any = false;
      for (int d = 0; d < 4; ++d)
        any = any || came_[c * 4 + static_cast<std::size_t>(d)] != kUnseen;
      if (any && static_cast<int>(c) != box_) squares.push_back(static_cast<int>(c));
    }
    return squares;
  }
  // Where the player stands at the end of Way(square).
  int Player(int square) const {
    const int state = Way(square).back();
    return state / 4 + s_.map.steps[state % 4];
  }
  // The states from the start to one with the box on `square`, first to last.
  std::vector<int> Way(int square) const {
    int state = -1;
    for (int d = 0; d < 4 && state < 0; ++d)
      if (came_[static_cast<std::size_t>(square * 4 + d)] != kUnseen) state = square * 4 + d;
    std::vector<int> way;
    for (; state >= 0; state = came_[static_cast<std::size_t>(state)]) way.push_back(state);
    std::reverse(way.begin(), way.end());
    return way;
  }

 private:
  static constexpr int kUnseen = -3;
  // The player at `c` beside the box at `b` stands on one of its sides.
  void Sides(int b, int c, int from) {
    for (int d = 0; d < 4; ++d)
      if (b + s_.map.steps[d] == c) Visit(b * 4 + d, from);
  }
  void Visit(int state, int from) {
    int& came = came_[static_cast<std::size_t>(state)];
    if (came != kUnseen) return;
    came = from < 0 ? -1 : from;
    queue_.push_back(state);
  }

  const Stage& s_;
  int box_;
  std::vector<int> came_;  // per state: the state before it, -1 for a start
  std::vector<int> queue_;
};

// Boxes pulled off their goals by a player who walks between pulls: each time one box, carried
// by pulls to another square it can reach, `pulls` times for each box. Half the time the box is
// one that stands on a goal, when one can move (one left there may never need to); where the plan
// leads them, two moves in three of the rest take a box further from its goal's room when one
// can. While a box stands on a goal, the moves go on, up to twice as many.
void PullBoxes(const Options& o, Random& random, Stage& s) {
  const Map& map = s.map;
  std::vector<std::vector<int>> away;
  if (s.plan.lead)
    for (const Room& room : s.plan.goal_rooms) away.push_back(DistanceFrom(map, room));
  const int rounds = o.boxes * o.pulls;
  for (int round = 0; round < 2 * rounds; ++round) {
    std::vector<int> boxes, on_goals;
    for (int b = 0; b < map.w * map.h; ++b)
      if (s.box[static_cast<std::size_t>(b)]) {
        boxes.push_back(b);
        if (s.goal[static_cast<std::size_t>(b)]) on_goals.push_back(b);
      }
    if (round >= rounds && on_goals.empty()) break;
    // The first box of the pick, from a random one on, that can move at all; then of all boxes.
    const bool goals_first = !on_goals.empty() && random.Below(2) == 0;
    int box = -1;
    std::vector<int> squares;
    std::unique_ptr<BoxPulls> pulls;
    for (const std::vector<int>* pick : {goals_first ? &on_goals : &boxes, &boxes}) {
      const int first = random.Below(static_cast<int>(pick->size()));
      for (std::size_t i = 0; i < pick->size() && squares.empty(); ++i) {
        box = (*pick)[(static_cast<std::size_t>(first) + i) % pick->size()];
        pulls = std::make_unique<BoxPulls>(s, box);
        squares = pulls->Squares();
      }
      if (!squares.empty()) break;
    }
    if (squares.empty()) break;
    const int home = s.home[static_cast<std::size_t>(box)];
    if (home >= 0 && !away.empty() && random.Below(3) < 2) {
      const std::vector<int>& from = away[static_cast<std::size_t>(home)];
      std::vector<int> further;
      for (int c : squares)
        if (from[static_cast<std::size_t>(c)] > from[static_cast<std::size_t>(box)])
          further.push_back(c);
      if (!further.empty()) squares = further;
    }
    // Of those, the ones that leave the player the most room, or nearly: a player shut in among
    // boxes would end the pulls.
    std::vector<std::size_t> room(squares.size());
    std::size_t most = 0;
    for (std::size_t i = 0; i < squares.size(); ++i) {
      const int stand = pulls->Player(squares[i]);
      std::vector<char> after = s.box;
      after[static_cast<std::size_t>(box)] = 0, after[static_cast<std::size_t>(squares[i])] = 1;
      room[i] = map.Reach(stand, after).size();
      most = std::max(most, room[i]);
    }
    std::vector<int> roomy;
    for (std::size_t i = 0; i < squares.size(); ++i)
      if (room[i] * 4 >= most * 3) roomy.push_back(squares[i]);
    const int to = roomy[static_cast<std::size_t>(random.Below(static_cast<int>(roomy.size())))];
    // Played out: the walks to each side of the box and the pulls, the squares marked as used.
    // The walk before the first pull comes after the last push: the solution never makes it.
    int b = box;
    for (int state : pulls->Way(to)) {
      const int d = state % 4, at = state / 4, stand = at + map.steps[d];
      if (at != b) {
        s.box[static_cast<std::size_t>(b)] = 0, s.box[static_cast<std::size_t>(at)] = 1;
        s.home[static_cast<std::size_t>(at)] = home, s.home[static_cast<std::size_t>(b)] = -1;
        s.used[static_cast<std::size_t>(at)] = s.used[static_cast<std::size_t>(stand)] = 1;
        b = at;
      } else if (round > 0 || b != box) {
        MarkWalk(s, s.player, stand);
      }
      s.player = stand;
    }
  }
}

// The player starts anywhere in the area where the pulls left it; the solution walks from there.
void PickStart(Random& random, Stage& s) {
  const std::vector<int> reach = s.map.Reach(s.player, s.box);
  const int start = reach[static_cast<std::size_t>(random.Below(static_cast<int>(reach.size())))];
  MarkWalk(s, start, s.player);
  s.player = start;
}

// The map's floor with what stands on it, as rows for FindOutline and Frame.
std::vector<std::string> Picture(const Map& map, const std::vector<char>& box,
                                 const std::vector<char>& goal, int player) {
  std::vector<std::string> rows(static_cast<std::size_t>(map.h),
                                std::string(static_cast<std::size_t>(map.w), '#'));
  for (int i = 0; i < map.w * map.h; ++i) {
    if (!map.Floor(i)) continue;
    const auto n = static_cast<std::size_t>(i);
    const bool on_goal = goal[n] != 0;
    rows[static_cast<std::size_t>(i / map.w)][static_cast<std::size_t>(i % map.w)] =
        i == player ? (on_goal ? 'O' : 'o')
        : box[n]    ? (on_goal ? 'x' : '*')
        : on_goal   ? '+'
                    : '.';
  }
  return rows;
}

// Floor the solution never uses becomes wall, `trim` percent of it, square by square in a random
// order, each where it adds no stub, pillar or notch to the outline (while there is one): the
// solution still works and none shorter appears, but open space that only eased the puzzle is
// gone. Floor cut off from the player goes too.
void Trim(const Options& o, Random& random, Stage& s) {
  if (o.trim == 0) return;
  const std::size_t size = s.map.cells.size();
  std::vector<int> unused;
  for (int cell : s.floor)
    if (!s.used[static_cast<std::size_t>(cell)]) unused.push_back(cell);
  std::size_t noise = FindOutline(Picture(s.map, s.box, s.goal, s.player)).Count();
  for (int left = static_cast<int>(unused.size()) * o.trim / 100; left > 0; --left) {
    std::vector<int> order = unused;
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
    bool trimmed = false;
    for (int cell : order) {
      s.map.At(cell) = kSolid;
      const std::size_t now = FindOutline(Picture(s.map, s.box, s.goal, s.player)).Count();
      if (now <= noise) {
        noise = now, trimmed = true;
        unused.erase(std::find(unused.begin(), unused.end(), cell));
        break;
      }
      s.map.At(cell) = kFloor;
    }
    if (!trimmed) break;
  }
  const std::vector<char> none(size, 0);
  std::vector<char> kept(size, 0);
  for (int c : s.map.Reach(s.player, none)) kept[static_cast<std::size_t>(c)] = 1;
  for (int cell : s.floor)
    if (!kept[static_cast<std::size_t>(cell)]) s.map.At(cell) = kSolid;
}

// One try: a layout, goals, boxes pulled off them, the start, the trim, the frame. No rows when
// the layout has too little floor for the boxes (`too_small` is then set), or walls would fill
// much more than the floor's border, or the template found no room for its shape.
std::vector<std::string> MakeLevel(const Options& o, Random& random, bool& too_small) {
  Stage s{Map(o.width, o.height), {}, {}, {}, {}, {}, {}, 0};
  bool shaped = true;
  switch (o.shape) {
    case Template::kRooms:
      RoomsLayout(o, random, s.map, s.plan);
      break;
    case Template::kStore:
      shaped = StoreLayout(o, random, s.map, s.plan);
      break;
    case Template::kTrade:
      shaped = TradeLayout(o, random, s.map, s.plan);
      break;
    case Template::kHall:
      shaped = HallLayout(o, random, s.map, s.plan);
      break;
  }
  s.floor = s.map.FloorCells();
  too_small = static_cast<int>(s.floor.size()) < MinimumFloor(o.boxes);
  if (too_small || !shaped) return {};
  // Floor in more than one piece (a template's block can cut it) leaves the player a part.
  const std::vector<char> none(s.map.cells.size(), 0);
  if (s.map.Reach(s.floor.front(), none).size() != s.floor.size()) return {};
  PlaceGoals(o, random, s);
  PullBoxes(o, random, s);
  PickStart(random, s);
  Trim(o, random, s);
  // A box that never moved may have been walled off with the floor round it.
  for (int cell : s.floor)
    if (s.box[static_cast<std::size_t>(cell)] && !s.map.Floor(cell)) return {};
  int filled = 0, floor = 0;
  const std::vector<std::string> rows =
      FrameCounting(Picture(s.map, s.box, s.goal, s.player), filled);
  for (int i = 0; i < o.width * o.height; ++i) floor += s.map.Floor(i);
  // Corridors that close a wide loop would leave a slab of wall inside it: no level.
  if (filled * 10 > floor) return {};
  return rows;
}

bool WholeNumber(const char* text, std::uint64_t high, std::uint64_t& value) {
  if (*text == '\0') return false;
  value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    if (value > high) return false;
  }
  return true;
}

}  // namespace

Outline FindOutline(const std::vector<std::string>& rows) {
  Outline outline;
  const int h = static_cast<int>(rows.size());
  auto tile = [&](int r, int c) {
    if (r < 0 || r >= h) return ' ';
    const std::string& row = rows[static_cast<std::size_t>(r)];
    return c >= 0 && c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : ' ';
  };
  auto open_sides = [&](int r, int c) {
    return Open(tile(r - 1, c)) + Open(tile(r + 1, c)) + Open(tile(r, c - 1)) +
           Open(tile(r, c + 1));
  };
  auto wall_sides = [&](int r, int c) {
    return (tile(r - 1, c) == '#') + (tile(r + 1, c) == '#') + (tile(r, c - 1) == '#') +
           (tile(r, c + 1) == '#');
  };
  std::vector<std::vector<char>> seen(rows.size());
  for (int r = 0; r < h; ++r) seen[static_cast<std::size_t>(r)].assign(rows[r].size(), 0);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c) {
      const char t = tile(r, c);
      if (t == '#' && open_sides(r, c) >= 3) outline.stubs.push_back({r, c});
      if (t == '.' && wall_sides(r, c) >= 3) outline.notches.push_back({r, c});
      if (t != '#' || seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
      // The walls joined to this one, side by side or corner to corner, and whether any of them
      // meets the void or the file's edge: then they are the outline, else a pillar.
      std::vector<Outline::Spot> group{{r, c}};
      seen[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = 1;
      bool outer = false;
      for (std::size_t head = 0; head < group.size(); ++head)
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int nr = group[head].row + dr, nc = group[head].col + dc;
            const char n = tile(nr, nc);
            if (n == ' ') outer = true;
            if (n != '#' || seen[static_cast<std::size_t>(nr)][static_cast<std::size_t>(nc)])
              continue;
            seen[static_cast<std::size_t>(nr)][static_cast<std::size_t>(nc)] = 1;
            group.push_back({nr, nc});
          }
      if (!outer) outline.pillars.push_back(group);
    }
  return outline;
}

std::vector<std::string> Frame(const std::vector<std::string>& rows) {
  int filled = 0;
  return FrameCounting(rows, filled);
}

bool NoEasier(const sokoban::LevelFigures& figures, const sokoban::LevelFigures& than) {
  return figures.status == sokoban::SolveStatus::kSolved && figures.pushes >= than.pushes &&
         figures.positions >= than.positions;
}

std::vector<std::string> WithoutPiece(std::vector<std::string> rows, const Outline& outline,
                                      std::size_t piece) {
  auto at = [&](const Outline::Spot& s) -> char& {
    return rows[static_cast<std::size_t>(s.row)][static_cast<std::size_t>(s.col)];
  };
  if (piece < outline.stubs.size()) {
    at(outline.stubs[piece]) = '.';
  } else if ((piece -= outline.stubs.size()) < outline.notches.size()) {
    at(outline.notches[piece]) = '#';
  } else {
    for (const Outline::Spot& s : outline.pillars[piece - outline.notches.size()]) at(s) = '.';
  }
  return Frame(rows);
}

const std::vector<Bound>& Bounds() {
  static const std::vector<Bound> bounds = {
      // The level file adds two blank columns on the left and one on the right, and a blank
      // first and last row, to the map.
      {"--width", &Options::width, 5, sokoban::kMaxLevelCols - 3},
      {"--height", &Options::height, 5, sokoban::kMaxLevelRows - 2},
      {"--rooms", &Options::rooms, 1, 8},
      {"--boxes", &Options::boxes, 1, 12},
      {"--min-pushes", &Options::min_pushes, 0, 999},
      {"--max-run", &Options::max_run, 1, 99},
      {"--min-switches", &Options::min_switches, 0, 999},
      {"--min-excess", &Options::min_excess, 0, 999},
      {"--min-traps", &Options::min_traps, 0, 999},
      {"--max-floor", &Options::max_floor, 1, 99},
      {"--min-positions", &Options::min_positions, 0, 20'000'000},
      {"--pulls", &Options::pulls, 1, 30},
      {"--tries", &Options::tries, 1, 200},
      {"--max-nodes", &Options::max_nodes, 1, 20'000'000},
      {"--trap-nodes", &Options::trap_nodes, 1, 1'000'000},
      {"--trim", &Options::trim, 0, 100},
      {"--refine", &Options::refine, 0, 5000},
      {"--seconds", &Options::seconds, 1, 36000},
  };
  return bounds;
}

const std::vector<std::string>& TemplateNames() {
  static const std::vector<std::string> names = {"rooms", "store", "trade", "hall"};
  return names;
}

std::string Usage() {
  std::string usage = "usage: lumano-generate [--template";
  for (const std::string& name : TemplateNames())
    usage += (&name == &TemplateNames().front() ? " " : "|") + name;
  usage += "]";
  for (const Bound& b : Bounds())
    usage += " [" + std::string(b.name) + " " + std::to_string(b.low) + "-" +
             std::to_string(b.high) + "]";
  return usage +
         " SEED\n       lumano-generate [--max-nodes N] [--trap-nodes N] [--seconds S] --measure "
         "FILE\n       lumano-generate --help";
}

int MostBoxes(int width, int height) {
  return std::max(0, ((width - 2) * (height - 2) - MinimumFloor(0)) / 2);
}

Command ParseArguments(int argc, const char* const* argv, Options& options, std::string& error) {
  const bool measure = std::find_if(argv + 1, argv + argc, [](const char* a) {
                         return std::string(a) == "--measure";
                       }) != argv + argc;
  // A measure has no time bound of its own unless one is given, and the bounds of the figures
  // the README gives for the shipped levels.
  if (measure) {
    const sokoban::LevelLimits figures_limits;
    options.seconds = 0;
    options.max_nodes = static_cast<int>(figures_limits.solve.max_nodes);
    options.trap_nodes = static_cast<int>(figures_limits.trap_nodes);
  }
  bool seeded = false;
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") return Command::kHelp;
    if (arg == "--measure") {
      if (!options.measure.empty() || i + 1 >= argc) {
        error = "--measure takes one level file";
        return Command::kWrong;
      }
      options.measure = argv[++i];
      continue;
    }
    if (arg == "--template") {
      std::string names;
      for (const std::string& name : TemplateNames())
        names += (names.empty() ? "" : &name == &TemplateNames().back() ? " or " : ", ") + name;
      if (measure) {
        error = "--measure takes --max-nodes, --trap-nodes and --seconds, not --template";
        return Command::kWrong;
      }
      if (std::find(given.begin(), given.end(), arg) != given.end()) {
        error = "--template given twice";
        return Command::kWrong;
      }
      given.push_back(arg);
      const auto name = i + 1 < argc ? std::find(TemplateNames().begin(), TemplateNames().end(),
                                                 std::string(argv[i + 1]))
                                     : TemplateNames().end();
      if (name == TemplateNames().end()) {
        error = "--template takes " + names +
                (i + 1 < argc ? ", not \"" + std::string(argv[i + 1]) + "\"" : std::string());
        return Command::kWrong;
      }
      options.shape = static_cast<Template>(name - TemplateNames().begin());
      ++i;
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      const auto bound = std::find_if(Bounds().begin(), Bounds().end(),
                                      [&](const Bound& b) { return arg == b.name; });
      if (bound == Bounds().end()) {
        error = "unknown option " + arg;
        return Command::kWrong;
      }
      if (measure && bound->field != &Options::max_nodes && bound->field != &Options::trap_nodes &&
          bound->field != &Options::seconds) {
        error = "--measure takes --max-nodes, --trap-nodes and --seconds, not " + arg;
        return Command::kWrong;
      }
      if (std::find(given.begin(), given.end(), arg) != given.end()) {
        error = arg + " given twice";
        return Command::kWrong;
      }
      given.push_back(arg);
      const std::string range = std::to_string(bound->low) + " to " + std::to_string(bound->high);
      std::uint64_t value = 0;
      if (i + 1 >= argc) {
        error = arg + " needs a whole number from " + range;
        return Command::kWrong;
      }
      if (!WholeNumber(argv[++i], static_cast<std::uint64_t>(bound->high), value) ||
          value < static_cast<std::uint64_t>(bound->low)) {
        error = arg + " takes a whole number from " + range + ", not \"" + argv[i] + "\"";
        return Command::kWrong;
      }
      options.*(bound->field) = static_cast<int>(value);
    } else if (measure) {
      error = "--measure takes one level file and nothing else, not \"" + arg + "\"";
      return Command::kWrong;
    } else {
      std::uint64_t value = 0;
      if (seeded || !WholeNumber(argv[i], 0xFFFFFFFFu, value)) {
        error = "one seed, a whole number from 0 to 4294967295, not \"" + arg + "\"";
        return Command::kWrong;
      }
      options.seed = static_cast<std::uint32_t>(value);
      seeded = true;
    }
  }
  if (measure) return Command::kMeasure;
  if (!seeded) {
    error = "the seed is missing: a whole number from 0 to 4294967295";
    return Command::kWrong;
  }
  const int most = MostBoxes(options.width, options.height);
  if (options.boxes > most) {
    error = "a " + std::to_string(options.width) + " x " + std::to_string(options.height) +
            " map has room for " +
            (most == 1 ? std::string("1 box") : std::to_string(most) + " boxes") + ", not " +
            std::to_string(options.boxes);
    return Command::kWrong;
  }
  return Command::kGenerate;
}

namespace {

// Whether the figures a plain A* gives keep the options' bounds on them.
bool WithinBounds(const Options& options, const sokoban::LevelFigures& f) {
  return f.status == sokoban::SolveStatus::kSolved && f.pushes >= options.min_pushes &&
         f.Excess() >= options.min_excess && f.floor <= options.max_floor * f.boxes &&
         f.positions >= static_cast<std::size_t>(options.min_positions);
}

// Whether a measured try counts at all under the options' bounds.
bool Counts(const Options& options, const sokoban::LevelFigures& f) {
  return WithinBounds(options, f) && !f.cut && f.longest_run <= options.max_run &&
         f.switches >= options.min_switches && f.traps >= options.min_traps &&
         f.boxes_moved == f.boxes;
}

}  // namespace

int Score(const sokoban::LevelFigures& f) {
  int bits = 0;
  for (std::size_t n = f.positions; n > 1; n /= 2) ++bits;
  return 8 * f.Excess() + 4 * f.traps + 4 * bits;
}

namespace {

// A tile as what stands on a square (nothing, a box or the player) and whether it is a goal.
char Tile(char what, bool goal) {
  if (what == 'o') return goal ? 'O' : 'o';
  if (what == '*') return goal ? 'x' : '*';
  return goal ? '+' : '.';
}
char What(char tile) {
  return tile == 'o' || tile == 'O' ? 'o' : tile == '*' || tile == 'x' ? '*' : '.';
}
bool Goal(char tile) {
  return tile == '+' || tile == 'x' || tile == 'O';
}

// One random edit of a level's rows: a wall beside an open square made floor, a floor square
// made wall, a box or a goal moved one square onto an open square, or the player moved to
// another square; then framed again. The result may be no level or not solvable; the caller
// checks and measures it.
std::vector<std::string> Edit(std::vector<std::string> rows, Random& random) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.back().size());
  auto at = [&](int y, int x) -> char& {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  const int dy[4] = {-1, 1, 0, 0}, dx[4] = {0, 0, -1, 1};
  const int kind = random.Below(8);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int y = random.Between(1, h - 2), x = random.Between(1, w - 2);
    char& cell = at(y, x);
    const int d = random.Below(4);
    char& next = at(y + dy[d], x + dx[d]);
    if (kind < 2 && cell == '#' && Open(next)) {
      cell = '.';
      return Frame(rows);
    }
    if (kind >= 2 && kind < 4 && cell == '.') {
      cell = '#';
      return Frame(rows);
    }
    if (kind >= 4 && kind < 6 && What(cell) == '*' && Open(next) && What(next) == '.') {
      next = Tile('*', Goal(next)), cell = Tile('.', Goal(cell));
      return rows;
    }
    if (kind == 6 && Goal(cell) && Open(next) && !Goal(next)) {
      next = Tile(What(next), true), cell = Tile(What(cell), false);
      return rows;
    }
    if (kind == 7 && What(cell) == 'o') {
      const int ty = random.Between(1, h - 2), tx = random.Between(1, w - 2);
      char& to = at(ty, tx);
      if (!Open(to) || What(to) != '.') continue;
      to = Tile('o', Goal(to)), cell = Tile('.', Goal(cell));
      return rows;
    }
  }
  return rows;
}

}  // namespace

Level Generate(const Options& options) {
  Random random(options.seed);
  Level best;
  int best_score = -1;
  const auto start = std::chrono::steady_clock::now();
  auto spent = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  Level none;
  none.out_of_time = true;
  bool any_room = false;
  // The node bounds decide which tries and edits count; the time bound only ends them all, so
  // that a slower machine gives the same level or none.
  bool late = false;
  // A level whose A* figures already break a bound needs no fixed solution: the measure stops
  // there, which changes no outcome.
  auto measure = [&](const std::vector<std::string>& rows) {
    sokoban::LevelLimits limits;
    limits.solve.max_nodes = static_cast<std::size_t>(options.max_nodes);
    limits.solve.max_seconds = std::max(0.001, options.seconds - spent());
    limits.trap_nodes = static_cast<std::size_t>(options.trap_nodes);
    limits.go_on = [&](const sokoban::LevelFigures& f) { return WithinBounds(options, f); };
    const sokoban::LevelFigures figures =
        sokoban::MeasureLevel(sokoban::BoardFromRows(rows), limits);
    late = (figures.status == sokoban::SolveStatus::kNotProven || figures.undecided > 0) &&
           spent() >= options.seconds;
    return figures;
  };
  // Edits and pieces of outline taken away must keep the map within the options' size.
  auto fits = [&](const std::vector<std::string>& rows) {
    return !rows.empty() && static_cast<int>(rows.size()) <= options.height + 2 &&
           static_cast<int>(rows.back().size()) <= options.width + 3 &&
           sokoban::CheckLevel(rows).empty();
  };
  for (int t = 1; t <= options.tries; ++t) {
    if (spent() >= options.seconds) return none;
    bool too_small = false;
    const std::vector<std::string> rows = MakeLevel(options, random, too_small);
    any_room = any_room || !too_small;
    if (rows.empty()) continue;
    const sokoban::LevelFigures figures = measure(rows);
    if (late) return none;
    if (!Counts(options, figures)) continue;
    // What makes a level hard to think through, not long to play: pushes no box's own shortest
    // way explains, traps to see, and the search it takes.
    const int score = Score(figures);
    if (score <= best_score) continue;
    best_score = score;
    best = {rows, figures.pushes, figures, t, 0, 0, score, false, false};
  }
  best.no_room = !any_room;
  if (best.pushes < 0) return best;
  std::size_t noise = FindOutline(best.rows).Count();
  for (int e = 0; e < options.refine; ++e) {
    if (spent() >= options.seconds) return none;
    const std::vector<std::string> rows = Edit(best.rows, random);
    if (rows == best.rows || !fits(rows)) continue;
    const std::size_t edited_noise = FindOutline(rows).Count();
    if (edited_noise > noise) continue;
    const sokoban::LevelFigures figures = measure(rows);
    if (late) return none;
    if (!Counts(options, figures) || Score(figures) < best_score) continue;
    best_score = Score(figures);
    noise = edited_noise;
    best.rows = rows, best.pushes = figures.pushes, best.figures = figures;
    best.score = best_score, ++best.edits;
  }
  // Every stub, pillar and notch that plays no part goes: each taken away in turn, from the top
  // left, when the level still counts and is no easier without it.
  for (std::size_t piece = 0;;) {
    const Outline outline = FindOutline(best.rows);
    if (piece >= outline.Count()) break;
    const std::vector<std::string> rows = WithoutPiece(best.rows, outline, piece);
    ++piece;
    if (spent() >= options.seconds) return none;
    if (!fits(rows)) continue;
    const sokoban::LevelFigures figures = measure(rows);
    if (late) return none;
    if (!Counts(options, figures) || !NoEasier(figures, best.figures)) continue;
    best.rows = rows, best.pushes = figures.pushes, best.figures = figures;
    best.score = best_score = Score(figures), ++best.cleaned;
    piece = 0;
  }
  best.rows = sokoban::PadShownCells(std::move(best.rows));
  return best;
}

}  // namespace generator
