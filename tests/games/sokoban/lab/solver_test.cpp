// The solver on small fixtures: fewest pushes, bounds, hopeless levels, the prover's cuts and the
// measure of a solution.
#include "games/sokoban/lab/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "console/textfile.h"
#include "games/sokoban/lab/meeting.h"
#include "games/sokoban/lab/pull_search.h"
#include "games/sokoban/lab/solver_level.h"
#include "games/sokoban/sokoban.h"
#include "tests/games/sokoban/fixture.h"
#include "tests/support/harness.h"

namespace {

using sokoban::SolveStatus;
using sokoban_test::BoardRows;
using sokoban_test::MakeBoard;
using sokoban_test::ReplayKeys;

const char* Name(SolveStatus status) {
  switch (status) {
    case SolveStatus::kSolved:
      return "solved";
    case SolveStatus::kNoSolution:
      return "no solution";
    case SolveStatus::kNotProven:
      return "not proven";
  }
  return "?";
}

// The true fewest pushes, by a search of every position (player cell and boxes) that the game's
// own moves reach: walks cost nothing, pushes one. -1 when no position is solved.
int FewestPushesByEveryPosition(const std::vector<std::string>& rows) {
  std::unordered_map<std::string, int> best;
  std::deque<std::pair<std::vector<std::string>, int>> todo{{rows, 0}};
  while (!todo.empty()) {
    auto [now, pushes] = todo.front();
    todo.pop_front();
    std::string key;
    for (const std::string& row : now) key += row + '\n';
    if (auto seen = best.find(key); seen != best.end() && seen->second <= pushes) continue;
    best[key] = pushes;
    // '*' is a box off its goal.
    if (key.find('*') == std::string::npos) return pushes;
    for (char k : {'w', 'a', 's', 'd'}) {
      sokoban::Board next = MakeBoard(now);
      const sokoban_test::Replay step = ReplayKeys(next, std::string(1, k));
      std::vector<std::string> after = BoardRows(next);
      if (after == now) continue;
      if (step.pushes == 0)
        todo.emplace_front(std::move(after), pushes);
      else
        todo.emplace_back(std::move(after), pushes + 1);
    }
  }
  return -1;
}

TEST(SokobanSolverTest, SmallLevelsAreSolvedInTheFewestPushes) {
  constexpr int kNone = -1;
  const struct {
    const char* name;
    std::vector<std::string> rows;
    int pushes;  // the fewest, or kNone when it cannot be solved
  } cases[] = {
      {"one push", {"#####", "#o*+#", "#####"}, 1},
      {"walk, then push left", {"######", "#+*.o#", "#....#", "######"}, 1},
      {"nothing loose", {"####", "#ox#", "####"}, 0},
      {"round a corner",
       {"########", "#......#", "#.o*...#", "#......#", "#....+.#", "########"},
       4},
      {"a box leaves its goal to let the player by, then comes back",
       {"######", "#Ox..#", "#*...#", "#....#", "#....#", "######"},
       3},
      {"a box pushed aside first", {"#####", "#.o.#", "#x*+#", "#..##", "#...#", "#####"}, 3},
      {"player on a goal", {"######", "#O.*.#", "#..*.#", "#..+.#", "######"}, 3},
      {"box in a corner", {"#####", "#*.o#", "#..+#", "#####"}, kNone},
      {"box along a wall with no goal there", {"######", "#.*..#", "#.o.+#", "######"}, kNone},
      {"more boxes than goals", {"#######", "#.....#", "#.**o.#", "#..+..#", "#######"}, kNone},
      {"void stops a box", {"#######", "#o* .+#", "#######"}, kNone},
      {"foreign character stops a box", {"######", "#o*?+#", "######"}, kNone},
      {"a second player blocks", {"#######", "#o*o.+#", "#######"}, kNone},
      {"only the last player moves, and it is shut away",
       {"######", "#o*.+#", "######", "#..o.#", "######"},
       kNone},
      {"no player", {"#####", "#.*+#", "#####"}, kNone},
      {"a block of four boxes never moves",
       {"#########", "#.......#", "#..**...#", "#..**.o.#", "#.......#", "#.++++..#", "#########"},
       kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sokoban::Board board = MakeBoard(c.rows);
    const sokoban::SolveResult result = sokoban::Solve(board);
    EXPECT_STREQ(Name(result.status), c.pushes == kNone ? "no solution" : "solved");
    EXPECT_EQ(FewestPushesByEveryPosition(c.rows), c.pushes);
    if (result.status == SolveStatus::kSolved) {
      EXPECT_EQ(result.pushes, c.pushes);
      const sokoban_test::Replay replay = ReplayKeys(board, result.moves);
      EXPECT_EQ(replay.keys, static_cast<int>(result.moves.size())) << result.moves;
      EXPECT_EQ(replay.pushes, c.pushes) << result.moves;
    }
  }
}

TEST(SokobanSolverTest, ABoundReachedFirstIsNotProven) {
  sokoban::Board board =
      MakeBoard({"########", "#......#", "#.*..*.#", "#..o...#", "#+....+#", "########"});
  EXPECT_EQ(sokoban::Solve(board, {.max_nodes = 2}).status, SolveStatus::kNotProven);
  EXPECT_EQ(sokoban::Solve(board, {.max_nodes = 1'000'000}).status, SolveStatus::kSolved);
}

TEST(SokobanSolverTest, ABoxThatReachesNoGoalIsNoSolutionAtOnceAlsoAmongManyGoals) {
  // A box in a corner can never move, while the others, on goals, can be pushed about. With few
  // goals the matching finds it hopeless; with more goals than are matched the estimate is summed
  // from each box's nearest goal, which must find it too, before any search.
  for (int per_row : {1, 35}) {
    SCOPED_TRACE(per_row);
    std::string on_goals = "#.";
    for (int i = 0; i < per_row; ++i) on_goals += "x.";
    on_goals += std::string(78 - on_goals.size(), '.') + "#";
    const std::string open = "#" + std::string(77, '.') + "#";
    const std::vector<std::string> rows{std::string(79, '#'),
                                        "#o" + std::string(74, '.') + "+.#",
                                        on_goals,
                                        open,
                                        on_goals,
                                        "#*" + std::string(76, '.') + "#",
                                        std::string(79, '#')};
    const sokoban::SolveResult result = sokoban::Solve(MakeBoard(rows), {.max_nodes = 1000});
    EXPECT_STREQ(Name(result.status), "no solution");
  }
}

TEST(SokobanSolverTest, BoxesBeyondTheCountedWidthAreNeverLoose) {
  // The last line is 4 long, so the box pushed into column 5 no longer counts.
  sokoban::Board board = MakeBoard({"#######", "#o*...#", "####"});
  const sokoban::SolveResult result = sokoban::Solve(board);
  ASSERT_EQ(result.status, SolveStatus::kSolved);
  EXPECT_EQ(result.moves, "dd");
}

TEST(SokobanSolverTest, AnySolutionIsFoundInAnOpenRoomLongBeforeTheFewestPushes) {
  // 12 boxes on the left of a 28 x 10 floor, their goals on the right: heading for the goals
  // solves it at once, while the proof of the fewest pushes has many equal estimates to go
  // through.
  const std::vector<std::string> rows{
      "##############################", "#o...........................#",
      "#...*....*.*......++.+.......#", "#........*.*..........+......#",
      "#..........*.................#", "#......**...........+....+...#",
      "#.....................++.....#", "#.....*...............+......#",
      "#.....*..*.........+.+....+..#", "#..*.........................#",
      "#............................#", "##############################"};
  sokoban::Board board = MakeBoard(rows);
  const sokoban::SolveResult any = sokoban::Solve(board, {.max_nodes = 20'000, .fewest = false});
  ASSERT_STREQ(Name(any.status), "solved");
  EXPECT_GE(ReplayKeys(board, any.moves).keys, 1);
  board = MakeBoard(rows);
  EXPECT_STREQ(Name(sokoban::Solve(board, {.max_nodes = 20'000}).status), "not proven");
  // Either search is complete: no solution is no solution.
  for (bool fewest : {true, false})
    EXPECT_STREQ(
        Name(sokoban::Solve(MakeBoard({"#####", "#*.o#", "#..+#", "#####"}), {.fewest = fewest})
                 .status),
        "no solution");
}

// The search for any solution on positions that each of its cuts and macro moves must get right,
// every one checked against the search of every position: solved with keys that solve it through
// the game's own moves, or no solution only when there is none.
TEST(SokobanProverTest, CutsAndMacrosNeverLoseASolutionNorMakeOneUp) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    bool solvable;
  } cases[] = {
      {"a tunnel the box is pushed through in one move",
       {"############", "#....####..#", "#o.*......+#", "#....####..#", "############"},
       true},
      {"a goal inside a tunnel stops the box there", {"#########", "#o*...+.#", "#########"}, true},
      {"a tunnel the box must not be pushed to its end",
       {"#########", "#o.*..+ #", "####.####", "   #...# ", "   ##### "},
       true},
      {"a goal room filled from the back, through one entrance",
       {"###########", "#.....#    ", "#.*.*.#    ", "#..*..#####", "#.o...+++.#", "###########"},
       true},
      {"a goal room whose goals filled in the wrong order shut it",
       {"########", "#o.....#", "#.*.*..#", "#......#", "###.####", "  #+#   ", "  #+#   ",
        "  ###   "},
       true},
      {"two boxes frozen side by side, off their goals",
       {"#########", "#.......#", "#..#....#", "#..**...#", "#...#...#", "#.o.....#", "#.++....#",
        "#########"},
       false},
      {"a push that would freeze two boxes is never needed",
       {"########", "#......#", "#.#....#", "#..**..#", "#.o....#", "#.++...#", "########"},
       true},
      {"a box pushed into a room behind it, walked round and brought back out",
       {"########", "#...####", "#...*o+#", "########"},
       true},
      {"a corral: the boxes shut the player away from the goals",
       {"#######", "#+#...#", "#.**o.#", "#+#...#", "#######"},
       false},
      {"an area shut off by a box on its goal, with nothing to do in it: the work is elsewhere",
       {"########", "#....#.#", "###o.x.#", "#....*+#", "#.+.*.##", "#......#", "########"},
       true},
      {"a corral whose way in opens only once another box has moved",
       {"#########", "#.#...###", "##+..x..#", "##.**#..#", "##*.++#.#", "#....#.o#", "#########"},
       true},
      {"looks solvable, and is not: one way in for two boxes",
       {"#######", "#.o...#", "#.*.*.#", "#.#+#.#", "##+####", "#######"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool truth = FewestPushesByEveryPosition(c.rows) >= 0;
    EXPECT_EQ(truth, c.solvable);
    sokoban::Board board = MakeBoard(c.rows);
    const sokoban::SolveResult any = sokoban::Solve(board, {.fewest = false});
    EXPECT_STREQ(Name(any.status), truth ? "solved" : "no solution");
    if (any.status == SolveStatus::kSolved) {
      EXPECT_EQ(ReplayKeys(board, any.moves).keys, static_cast<int>(any.moves.size())) << any.moves;
    }
  }
}

// Small rooms drawn at random, walls, boxes and goals anywhere: the verdict of the search for any
// solution is the truth of the search of every position, in rooms full of areas the player cannot
// reach, which the cuts must never take for hopeless when they are not.
void CheckRandomRooms(std::uint32_t seed) {
  std::mt19937 random(seed);
  int solvable = 0, hopeless = 0, solved_backwards = 0;
  for (int round = 0; round < 200; ++round) {
    const int width = 5 + static_cast<int>(random() % 3),
              height = 4 + static_cast<int>(random() % 2);
    std::vector<std::string> rows(height + 2, std::string(width + 2, '#'));
    std::vector<std::pair<int, int>> free;
    for (int r = 1; r <= height; ++r)
      for (int c = 1; c <= width; ++c) {
        if (random() % 6 == 0) continue;
        rows[r][c] = '.';
        free.push_back({r, c});
      }
    if (free.size() < 8) continue;
    std::shuffle(free.begin(), free.end(), random);
    // Some boxes start on their goals: walls of a kind that a corral may have no work behind.
    const int boxes = 2 + static_cast<int>(random() % 3);
    for (int k = 0; k < boxes; ++k) {
      if (random() % 3 == 0) {
        rows[free[k].first][free[k].second] = 'x';
        rows[free[boxes + k].first][free[boxes + k].second] = '.';
        continue;
      }
      rows[free[k].first][free[k].second] = '*';
      rows[free[boxes + k].first][free[boxes + k].second] = '+';
    }
    rows[free[2 * boxes].first][free[2 * boxes].second] = 'o';
    std::string drawn;
    for (const std::string& row : rows) drawn += row + "\n";
    SCOPED_TRACE(drawn);
    const bool truth = FewestPushesByEveryPosition(rows) >= 0;
    (truth ? solvable : hopeless) += 1;
    sokoban::Board board = MakeBoard(rows);
    const sokoban::SolveResult any = sokoban::Solve(board, {.fewest = false});
    ASSERT_STREQ(Name(any.status), truth ? "solved" : "no solution");
    if (any.status == SolveStatus::kSolved) {
      ASSERT_EQ(ReplayKeys(board, any.moves).keys, static_cast<int>(any.moves.size())) << any.moves;
    }
    // The search backwards alone: a solution where there is one, and its keys solve the level.
    const sokoban::Board start = MakeBoard(rows);
    sokoban::Player player;
    ASSERT_TRUE(sokoban::FindPlayer(start, player));
    const sokoban::level::Level lv = sokoban::level::MakeLevel(start, player);
    const sokoban::SolveResult back = sokoban::prover::SearchBackwards(lv, lv.boxes, lv.player, {});
    ASSERT_NE(Name(back.status), std::string("no solution"));
    if (back.status == SolveStatus::kSolved) {
      ASSERT_TRUE(truth);
      sokoban::Board played = MakeBoard(rows);
      ASSERT_EQ(ReplayKeys(played, back.moves).keys, static_cast<int>(back.moves.size()))
          << back.moves;
      EXPECT_EQ(sokoban::CountLooseBoxes(played), 0) << back.moves;
      ++solved_backwards;
    }
  }
  // Both verdicts are met often enough to mean something; the search backwards, which searches
  // every position it can reach, solves every room that can be solved.
  EXPECT_GE(solvable, 10);
  EXPECT_GE(hopeless, 10);
  EXPECT_EQ(solved_backwards, solvable);
}

// In three parts, which the test run takes side by side.
TEST(SokobanProverTest, RandomRoomsAgreeWithTheSearchOfEveryPosition1) {
  CheckRandomRooms(2026);
}
TEST(SokobanProverTest, RandomRoomsAgreeWithTheSearchOfEveryPosition2) {
  CheckRandomRooms(1225);
}
TEST(SokobanProverTest, RandomRoomsAgreeWithTheSearchOfEveryPosition3) {
  CheckRandomRooms(1954);
}

TEST(SokobanMeasureTest, TrapsSwitchesAndRunsOfSmallLevels) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    int pushes, trap_steps, goal_order_steps, switches, longest_run;
  } cases[] = {
      {"one push", {"#####", "#o*+#", "#####"}, 1, 0, 0, 0, 1},
      {"one box three cells straight", {"#########", "#o..*..+#", "#########"}, 3, 0, 0, 0, 3},
      // Open floor: no push leads anywhere hopeless but by a corner or a wall.
      {"two boxes in the open",
       {"########", "#o.....#", "#.*.*..#", "#......#", "#+....+#", "########"},
       7,
       0,
       0,
       5,
       2},
      // Each of the three steps offers a push that shuts the player below the boxes.
      {"three boxes under a low ceiling",
       {"#####", "#...#", "#++.##", "#*x*.#", "#o...#", "######"},
       3,
       3,
       0,
       2,
       1},
      {"three boxes, goals that must be filled in order",
       {"######", "#....##", "#.*...#", "#+...o#", "#.....#", "#..x*##", "#..+.#", "######"},
       6,
       4,
       3,
       3,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sokoban::Figures f = sokoban::Measure(MakeBoard(c.rows));
    ASSERT_STREQ(Name(f.solve.status), "solved");
    EXPECT_EQ(f.solve.pushes, c.pushes);
    EXPECT_EQ(FewestPushesByEveryPosition(c.rows), c.pushes);
    EXPECT_EQ(f.trap_steps, c.trap_steps);
    EXPECT_EQ(f.goal_order_steps, c.goal_order_steps);
    EXPECT_EQ(f.switches, c.switches);
    EXPECT_EQ(f.longest_run, c.longest_run);
    EXPECT_EQ(f.undecided, 0);
  }
}

TEST(SokobanMeasureTest, HopelessLevelsNameTheirCauseWhenItHasAPlace) {
  using Cells = std::vector<std::pair<int, int>>;
  const struct {
    const char* name;
    std::vector<std::string> rows;
    Cells stuck;
    bool shut_in;
  } cases[] = {
      {"a box in a corner", {"#####", "#*.o#", "#..+#", "#####"}, {{2, 2}}, false},
      {"a box along a wall with no goal",
       {"######", "#.*..#", "#.o.+#", "######"},
       {{2, 3}},
       false},
      {"four boxes in a block",
       {"#######", "#..**.#", "#..**o#", "#.++++#", "#######"},
       {{2, 4}, {2, 5}, {3, 4}, {3, 5}},
       false},
      {"a player walled away from the box", {"########", "#o#.*.+#", "########"}, {}, true},
      // Hopeless, but no one place is to blame: two boxes for two goals that only one can reach.
      {"no cause with a place",
       {"#######", "#.o...#", "#.*.*.#", "#.#+#.#", "##+####", "#######"},
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sokoban::Board board = MakeBoard(c.rows);
    EXPECT_STREQ(Name(sokoban::Solve(board).status), "no solution");
    const sokoban::Hopeless hopeless = sokoban::FindHopeless(board);
    Cells stuck;
    for (const auto& cell : hopeless.stuck_boxes) stuck.emplace_back(cell.row, cell.col);
    EXPECT_EQ(stuck, c.stuck);
    EXPECT_EQ(hopeless.player_shut_in, c.shut_in);
  }
}

}  // namespace

// The positions the search backwards publishes are found exactly, by boxes and area alike, from
// another thread while more are added; past its room nothing is kept; the first meeting stays.
TEST(SokobanMeetingTest, PositionsAreFoundExactlyAndTheFirstMeetingStays) {
  using sokoban::level::Cell;
  sokoban::prover::Meeting meeting(3, 1000);
  std::vector<std::array<Cell, 3>> added;
  for (Cell k = 0; k < 1200; ++k) added.push_back({k, static_cast<Cell>(k + 7), 9000});
  // A reader beside the adder sees each position, whole, once it is added.
  std::thread reader([&] {
    for (Cell k = 0; k < 1000; ++k)
      while (meeting.Find(added[k].data(), static_cast<Cell>(k % 5)) != k)
        std::this_thread::yield();
  });
  std::thread adder([&] {
    for (Cell k = 0; k < 1200; ++k) meeting.Add(added[k].data(), static_cast<Cell>(k % 5), k);
  });
  adder.join();
  reader.join();
  for (Cell k = 0; k < 1200; ++k) {
    const std::uint32_t id = meeting.Find(added[k].data(), static_cast<Cell>(k % 5));
    EXPECT_EQ(id, k < 1000 ? k : sokoban::level::kEmpty) << k;
    // The same boxes with another area, or one box elsewhere, is another position.
    EXPECT_EQ(meeting.Find(added[k].data(), static_cast<Cell>(k % 5 + 1)), sokoban::level::kEmpty);
    std::array<Cell, 3> moved = added[k];
    moved[2] = 9001;
    EXPECT_EQ(meeting.Find(moved.data(), static_cast<Cell>(k % 5)), sokoban::level::kEmpty);
  }
  sokoban::prover::Rendezvous rendezvous;
  EXPECT_FALSE(rendezvous.met());
  EXPECT_TRUE(rendezvous.Meet({2, 1, 40, 50}));
  EXPECT_FALSE(rendezvous.Meet({1, 0, 41, 51}));
  EXPECT_TRUE(rendezvous.met());
  EXPECT_EQ(rendezvous.first().forwards, 2u);
  EXPECT_EQ(rendezvous.first().backwards, 1u);
  EXPECT_EQ(rendezvous.first().forwards_id, 40u);
  EXPECT_EQ(rendezvous.first().backwards_id, 50u);
}
