// The Sokoban level generator: rooms and corridors from a seed, boxes pulled away from their goals,
// and the solver's fewest pushes as the proof and the measure of each level.
//
// Pulling a box is a push played backwards, so every level made this way can be solved; the
// solver then finds how many pushes it really needs, and of all the tries the hardest is kept.
#include "games/sokoban/lab/generator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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

// Rooms of one or two overlapping rectangles, each joined to the one before by a corridor that
// bends once, then a few pillars where they keep the floor in one piece.
Map Layout(const Options& o, Random& random, std::vector<Room>& rooms) {
  Map map(o.width, o.height);
  const int max_w = std::min(o.width - 2, 10), max_h = std::min(o.height - 2, 7);
  int last_x = 0, last_y = 0;
  for (int r = 0; r < o.rooms; ++r) {
    const int rw = random.Between(std::min(3, max_w), max_w);
    const int rh = random.Between(std::min(3, max_h), max_h);
    const int x = random.Between(1, o.width - 1 - rw), y = random.Between(1, o.height - 1 - rh);
    Room room{x, y, x + rw - 1, y + rh - 1};
    map.Carve(room.x0, room.y0, room.x1, room.y1);
    if (random.Below(2) == 1) {  // a wing that makes the room irregular
      const int ww = random.Between(2, std::max(2, rw - 1)),
                wh = random.Between(2, std::max(2, rh - 1));
      const int wx = random.Between(x - ww + 1, x + rw - 1),
                wy = random.Between(y - wh + 1, y + rh - 1);
      map.Carve(wx, wy, wx + ww - 1, wy + wh - 1);
    }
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
  return map;
}

// The level's file lines: walls round the floor, void outside them, a blank first row and two
// blank columns on the left; rows and columns of void alone are dropped. None (no rows) when
// walls would fill much more than the floor's border.
std::vector<std::string> Render(const Map& map, const std::vector<char>& box,
                                const std::vector<char>& goal, int player) {
  const int w = map.w, h = map.h;
  std::vector<std::string> grid(static_cast<std::size_t>(h),
                                std::string(static_cast<std::size_t>(w), ' '));
  auto at = [&](int x, int y) -> char& {
    return grid[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      const auto n = static_cast<std::size_t>(i);
      if (map.Floor(i)) {
        const bool on_goal = goal[n] != 0;
        at(x, y) = i == player ? (on_goal ? 'O' : 'o')
                   : box[n]    ? (on_goal ? 'x' : '*')
                   : on_goal   ? '+'
                               : '.';
        continue;
      }
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w && ny < h && map.Floor(ny * w + nx)) at(x, y) = '#';
        }
    }
  // Solid cells that the outside cannot reach without crossing a wall are walls too.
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
  int x0 = w, x1 = -1, y0 = h, y1 = -1, filled = 0, floor = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      floor += map.Floor(y * w + x);
      if (at(x, y) == ' ' && !outside[static_cast<std::size_t>(y * w + x)])
        at(x, y) = '#', ++filled;
      if (at(x, y) != ' ')
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  // Corridors that close a wide loop would leave a slab of wall inside it: no level.
  if (filled * 10 > floor) return {};
  std::vector<std::string> rows{std::string(static_cast<std::size_t>(x1 - x0 + 3), ' ')};
  for (int y = y0; y <= y1; ++y)
    rows.push_back("  " + grid[static_cast<std::size_t>(y)].substr(
                              static_cast<std::size_t>(x0), static_cast<std::size_t>(x1 - x0 + 1)));
  return rows;
}

// Floor a try needs: a cell for each box and its goal, and two to move in.
int MinimumFloor(int boxes) {
  return boxes * 2 + 2;
}

// The floor cells of a try and what stands on them, with the cells the level's own solution (the
// pulls played forwards) walks or pushes over.
struct Stage {
  Map map;
  std::vector<Room> rooms;
  std::vector<int> floor;
  std::vector<char> box, goal, used;
  int player = 0;
};

// Goals on the floor, gathered in one room half the time so that boxes travel between rooms; the
// boxes start on them and the player anywhere else.
void PlaceGoals(const Options& o, Random& random, Stage& s) {
  const std::size_t size = s.map.cells.size();
  s.box.assign(size, 0), s.goal.assign(size, 0), s.used.assign(size, 0);
  const Room& store =
      s.rooms[static_cast<std::size_t>(random.Below(static_cast<int>(s.rooms.size())))];
  std::vector<int> choice;
  if (random.Below(2) == 0)
    for (int cell : s.floor) {
      const int x = cell % s.map.w, y = cell / s.map.w;
      if (x >= store.x0 && x <= store.x1 && y >= store.y0 && y <= store.y1) choice.push_back(cell);
    }
  if (static_cast<int>(choice.size()) < o.boxes + 2) choice = s.floor;
  for (int b = 0; b < o.boxes; ++b) {
    const auto pick = static_cast<std::size_t>(random.Below(static_cast<int>(choice.size())));
    const auto cell = static_cast<std::size_t>(choice[pick]);
    s.goal[cell] = s.box[cell] = s.used[cell] = 1;
    choice.erase(choice.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  std::vector<int> free;
  for (int cell : s.floor)
    if (!s.box[static_cast<std::size_t>(cell)]) free.push_back(cell);
  s.player = free[static_cast<std::size_t>(random.Below(static_cast<int>(free.size())))];
}

void MarkWalk(Stage& s, int from, int to) {
  for (int c : s.map.Path(from, to, s.box)) s.used[static_cast<std::size_t>(c)] = 1;
}

// Boxes pulled off their goals in straight runs by a player who walks between pulls.
void PullBoxes(const Options& o, Random& random, Stage& s) {
  const Map& map = s.map;
  const std::size_t size = map.cells.size();
  auto is_free = [&](int i) { return map.Floor(i) && !s.box[static_cast<std::size_t>(i)]; };
  struct Pull {
    int box, dir;
  };
  for (int round = 0; round < o.boxes * o.pulls; ++round) {
    std::vector<char> in_reach(size, 0);
    for (int c : map.Reach(s.player, s.box)) in_reach[static_cast<std::size_t>(c)] = 1;
    std::vector<Pull> pulls;
    for (int b = 0; b < map.w * map.h; ++b) {
      if (!s.box[static_cast<std::size_t>(b)]) continue;
      for (int d = 0; d < 4; ++d) {
        const int stand = b + map.steps[d], back = stand + map.steps[d];
        if (map.Floor(stand) && in_reach[static_cast<std::size_t>(stand)] && is_free(back))
          pulls.push_back({b, d});
      }
    }
    if (pulls.empty()) break;
    const Pull pull = pulls[static_cast<std::size_t>(random.Below(static_cast<int>(pulls.size())))];
    const int step = map.steps[pull.dir];
    int b = pull.box;
    // The walk before the first pull comes after the last push: the solution never makes it.
    if (round > 0) MarkWalk(s, s.player, b + step);
    for (int run = random.Between(1, 8); run > 0 && is_free(b + 2 * step); --run) {
      s.box[static_cast<std::size_t>(b)] = 0;
      s.box[static_cast<std::size_t>(b + step)] = 1;
      b += step;
      s.player = b + step;
      s.used[static_cast<std::size_t>(b)] = s.used[static_cast<std::size_t>(s.player)] = 1;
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

// Floor the solution never uses becomes wall, as much of it as asked: the solution still works
// and none shorter appears, but open space that only eased the puzzle is gone. Floor cut off
// from the player goes too.
void Trim(const Options& o, Random& random, Stage& s) {
  if (o.trim == 0) return;
  const std::size_t size = s.map.cells.size();
  for (int cell : s.floor)
    if (!s.used[static_cast<std::size_t>(cell)] && random.Below(100) < o.trim)
      s.map.At(cell) = kSolid;
  const std::vector<char> none(size, 0);
  std::vector<char> kept(size, 0);
  for (int c : s.map.Reach(s.player, none)) kept[static_cast<std::size_t>(c)] = 1;
  for (int cell : s.floor)
    if (!kept[static_cast<std::size_t>(cell)]) s.map.At(cell) = kSolid;
}

// One try: a layout, goals, boxes pulled off them, the start, the trim. No rows when the layout
// has too little floor for the boxes (`too_small` is then set).
std::vector<std::string> MakeLevel(const Options& o, Random& random, bool& too_small) {
  Stage s{Map(o.width, o.height), {}, {}, {}, {}, {}, 0};
  s.map = Layout(o, random, s.rooms);
  s.floor = s.map.FloorCells();
  too_small = static_cast<int>(s.floor.size()) < MinimumFloor(o.boxes);
  if (too_small) return {};
  PlaceGoals(o, random, s);
  PullBoxes(o, random, s);
  PickStart(random, s);
  Trim(o, random, s);
  return Render(s.map, s.box, s.goal, s.player);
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

const std::vector<Bound>& Bounds() {
  static const std::vector<Bound> bounds = {
      // The level file adds two blank columns and a blank first row to the map.
      {"--width", &Options::width, 5, sokoban::kMaxLevelCols - 2},
      {"--height", &Options::height, 5, sokoban::kMaxLevelRows - 1},
      {"--rooms", &Options::rooms, 1, 8},
      {"--boxes", &Options::boxes, 1, 12},
      {"--min-pushes", &Options::min_pushes, 0, 999},
      {"--max-run", &Options::max_run, 1, 99},
      {"--min-switches", &Options::min_switches, 0, 999},
      {"--min-excess", &Options::min_excess, 0, 999},
      {"--min-traps", &Options::min_traps, 0, 999},
      {"--max-floor", &Options::max_floor, 1, 99},
      {"--pulls", &Options::pulls, 1, 30},
      {"--tries", &Options::tries, 1, 200},
      {"--max-nodes", &Options::max_nodes, 1, 20'000'000},
      {"--trap-nodes", &Options::trap_nodes, 1, 1'000'000},
      {"--trim", &Options::trim, 0, 100},
      {"--refine", &Options::refine, 0, 5000},
      {"--seconds", &Options::seconds, 1, 3600},
  };
  return bounds;
}

std::string Usage() {
  std::string usage = "usage: lumano-generate";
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

// Whether a measured try counts at all under the options' bounds.
bool Counts(const Options& options, const sokoban::LevelFigures& f) {
  return f.status == sokoban::SolveStatus::kSolved && f.pushes >= options.min_pushes &&
         f.longest_run <= options.max_run && f.switches >= options.min_switches &&
         f.Excess() >= options.min_excess && f.traps >= options.min_traps &&
         f.floor <= options.max_floor * f.boxes;
}

}  // namespace

int Score(const sokoban::LevelFigures& f) {
  int bits = 0;
  for (std::size_t n = f.positions; n > 1; n /= 2) ++bits;
  return 8 * f.Excess() + 4 * f.traps + bits;
}

namespace {

// One random edit of a level's rows: a wall inside the walls made floor, a floor square made wall,
// or a box moved one square onto floor. The result may be no level or not solvable; the caller
// measures it.
std::vector<std::string> Edit(std::vector<std::string> rows, Random& random) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.back().size());
  auto at = [&](int y, int x) -> char& {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
  };
  // Inside the walls: the cell and its eight neighbours are all walls or floor, none void.
  auto inside = [&](int y, int x) {
    if (y < 2 || x < 3 || y > h - 2 || x > w - 2) return false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(y + dy, x + dx) == ' ') return false;
    return true;
  };
  const int kind = random.Below(4);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int y = random.Between(1, h - 1), x = random.Between(2, w - 1);
    char& cell = at(y, x);
    if (kind == 0 && cell == '#' && inside(y, x)) {
      cell = '.';
      return rows;
    }
    if (kind == 1 && cell == '.') {
      cell = '#';
      return rows;
    }
    if (kind >= 2 && cell == '*') {
      const int d = random.Below(4);
      const int ny = y + (d == 0 ? -1 : d == 1 ? 1 : 0), nx = x + (d == 2 ? -1 : d == 3 ? 1 : 0);
      char& to = at(ny, nx);
      if (to != '.' && to != '+') continue;
      cell = '.';
      to = to == '+' ? 'x' : '*';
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
  for (int t = 1; t <= options.tries; ++t) {
    if (spent() >= options.seconds) return none;
    bool too_small = false;
    const std::vector<std::string> rows = MakeLevel(options, random, too_small);
    any_room = any_room || !too_small;
    if (rows.empty()) continue;
    const sokoban::Board board = sokoban::BoardFromRows(rows);
    // The node bounds decide which tries count; the time bound only ends them all, so that a
    // slower machine gives the same level or none.
    sokoban::LevelLimits limits;
    limits.solve.max_nodes = static_cast<std::size_t>(options.max_nodes);
    limits.solve.max_seconds = std::max(0.001, options.seconds - spent());
    limits.trap_nodes = static_cast<std::size_t>(options.trap_nodes);
    const sokoban::LevelFigures figures = sokoban::MeasureLevel(board, limits);
    if (figures.status == sokoban::SolveStatus::kNotProven && spent() >= options.seconds)
      return none;
    if (!Counts(options, figures)) continue;
    // What makes a level hard to think through, not long to play: pushes no box's own shortest
    // way explains, traps to see, and the search it takes.
    const int score = Score(figures);
    if (score <= best_score) continue;
    best_score = score;
    best = {rows, figures.pushes, figures, t, 0, score, false, false};
  }
  best.no_room = !any_room;
  if (best.pushes < 0) return best;
  for (int e = 0; e < options.refine; ++e) {
    if (spent() >= options.seconds) return none;
    std::vector<std::string> rows = Edit(best.rows, random);
    if (rows == best.rows || !sokoban::CheckLevel(rows).empty()) continue;
    sokoban::LevelLimits limits;
    limits.solve.max_nodes = static_cast<std::size_t>(options.max_nodes);
    limits.solve.max_seconds = std::max(0.001, options.seconds - spent());
    limits.trap_nodes = static_cast<std::size_t>(options.trap_nodes);
    const sokoban::LevelFigures figures =
        sokoban::MeasureLevel(sokoban::BoardFromRows(rows), limits);
    if (figures.status == sokoban::SolveStatus::kNotProven && spent() >= options.seconds)
      return none;
    if (!Counts(options, figures) || Score(figures) < best_score) continue;
    best_score = Score(figures);
    best.rows = rows, best.pushes = figures.pushes, best.figures = figures;
    best.score = best_score, ++best.edits;
  }
  best.rows = sokoban::PadShownCells(std::move(best.rows));
  return best;
}

}  // namespace generator
