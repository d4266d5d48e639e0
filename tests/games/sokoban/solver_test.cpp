// The solver on small fixtures, and every shipped level: well formed, solved in its fewest pushes,
// its recorded solution replayed through the game's own move code, and all of them through a
// whole game.
#include "games/sokoban/solver.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/textfile.h"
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
  std::map<std::vector<std::string>, int> best;
  std::deque<std::pair<std::vector<std::string>, int>> todo{{rows, 0}};
  while (!todo.empty()) {
    auto [now, pushes] = todo.front();
    todo.pop_front();
    if (auto seen = best.find(now); seen != best.end() && seen->second <= pushes) continue;
    best[now] = pushes;
    sokoban::Board board = MakeBoard(now);
    if (sokoban::CountLooseBoxes(board) == 0) return pushes;
    for (char key : {'w', 'a', 's', 'd'}) {
      sokoban::Board next = MakeBoard(now);
      const sokoban_test::Replay step = ReplayKeys(next, std::string(1, key));
      const std::vector<std::string> after = BoardRows(next);
      if (after == now) continue;
      if (step.pushes == 0)
        todo.emplace_front(after, pushes);
      else
        todo.emplace_back(after, pushes + 1);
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

// The shipped levels, read from the data folder as the game reads them.
class SokobanLevelTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(LUMANO_DATA_DIR);
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  static std::vector<std::string> Lines(int level) {
    con::TextFile file(sokoban::LevelPath(level));
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLine());
    return lines;
  }

 private:
  std::filesystem::path old_;
};

TEST_P(SokobanLevelTest, IsWellFormed) {
  const std::vector<std::string> lines = Lines(GetParam());
  ASSERT_FALSE(lines.empty());
  // The board, and the message line below it, must fit an 80 x 25 screen without scrolling.
  EXPECT_LE(lines.size(), 23u);
  const std::size_t width = lines[0].size();
  EXPECT_LE(width, 79u);
  // "Level: N" is written over the first row and columns: they stay blank.
  EXPECT_EQ(lines[0], std::string(width, ' '));
  int players = 0, boxes = 0, goals = 0;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.substr(0, 2), "  ") << line;
    EXPECT_EQ(line.size(), width) << line;
    for (char ch : line) {
      EXPECT_NE(std::string("#. oO+*x").find(ch), std::string::npos) << int(ch);
      players += ch == 'o' || ch == 'O';
      boxes += ch == '*' || ch == 'x';
      goals += ch == '+' || ch == 'x' || ch == 'O';
    }
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(boxes, goals);
  EXPECT_GT(boxes, 0);
  // Void is exactly what lies outside the walls: reachable from the edge without crossing one.
  const int rows = static_cast<int>(lines.size()), cols = static_cast<int>(width);
  std::vector<std::vector<bool>> outside(lines.size(), std::vector<bool>(width, false));
  std::vector<std::pair<int, int>> todo;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (r == 0 || c == 0 || r == rows - 1 || c == cols - 1) todo.push_back({r, c});
  while (!todo.empty()) {
    auto [r, c] = todo.back();
    todo.pop_back();
    if (r < 0 || c < 0 || r >= rows || c >= cols || outside[r][c] || lines[r][c] == '#') continue;
    outside[r][c] = true;
    todo.insert(todo.end(), {{r + 1, c}, {r - 1, c}, {r, c + 1}, {r, c - 1}});
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      EXPECT_EQ(outside[r][c], lines[r][c] == ' ') << "row " << r + 1 << " column " << c + 1;
}

// Each shipped level's figures, as the README's level table gives them: the fewest pushes, and
// on the solver's solution the trap steps (those at which a goal filled too early is the trap),
// the box switches and the longest straight push.
struct Figures {
  int pushes, trap_steps, goal_order_steps, switches, longest_run;
};
constexpr Figures kShipped[sokoban::kLastLevel] = {
    {2, 0, 0, 0, 2},     {3, 0, 0, 0, 2},    {6, 3, 2, 2, 3},     {7, 0, 0, 4, 2},
    {9, 4, 0, 1, 3},     {12, 1, 0, 1, 4},   {13, 2, 2, 6, 4},    {13, 0, 0, 8, 2},
    {17, 9, 0, 8, 4},    {20, 12, 0, 11, 3}, {21, 15, 1, 12, 3},  {24, 0, 0, 5, 7},
    {25, 14, 0, 3, 7},   {28, 9, 0, 6, 8},   {29, 8, 0, 4, 6},    {33, 13, 1, 12, 5},
    {44, 17, 0, 36, 2},  {30, 20, 1, 15, 6}, {40, 21, 0, 23, 7},  {34, 26, 22, 21, 4},
    {42, 26, 15, 29, 5}, {53, 28, 0, 37, 4}, {60, 32, 13, 33, 7}, {54, 36, 8, 20, 10},
    {51, 39, 0, 40, 8},
};

// The recorded solutions kept with these tests: line N holds level N's keys.
std::vector<std::string> RecordedSolutions() {
  std::ifstream file(LUMANO_SOLUTIONS);
  std::vector<std::string> keys;
  for (std::string line; std::getline(file, line);) keys.push_back(line);
  return keys;
}

// The proof: the solver finds the level's fewest pushes, and the recorded solution, played
// through the game's own moves, solves it in just as many.
TEST_P(SokobanLevelTest, IsSolvedInItsFewestPushesAndTheRecordedSolutionToo) {
  const int level = GetParam();
  sokoban::Board board;
  sokoban::ReadLevel(board, level);
  const sokoban::Board start = board;
  const sokoban::SolveResult result = sokoban::Solve(board);
  ASSERT_STREQ(Name(result.status), "solved") << result.nodes << " positions";
  std::cout << "level " << level << ": " << result.pushes << " pushes, " << result.nodes
            << " positions\n";
  EXPECT_EQ(result.pushes, kShipped[level - 1].pushes);
  const std::vector<std::string> recorded = RecordedSolutions();
  const std::string keys =
      recorded.size() >= static_cast<std::size_t>(level) ? recorded[level - 1] : "";
  board = start;
  const sokoban_test::Replay replay = ReplayKeys(board, keys);
  // Solved by its last key, in the fewest pushes.
  EXPECT_TRUE(replay.keys == static_cast<int>(keys.size()) && replay.pushes == result.pushes)
      << (replay.keys < 0 ? "the recorded keys do not solve it"
                          : "the recorded keys solve it after " + std::to_string(replay.keys) +
                                " of " + std::to_string(keys.size()) + " keys, in " +
                                std::to_string(replay.pushes) + " pushes")
      << "; a solution to record as line " << level << ":\n"
      << result.moves;
}

// The figures recomputed from the level's file, with the bounds the README's were measured with.
TEST_P(SokobanLevelTest, HasTheFiguresOfTheLevelTable) {
  const int level = GetParam();
  sokoban::Board board;
  sokoban::ReadLevel(board, level);
  const sokoban::Figures f = sokoban::Measure(board);
  const Figures& want = kShipped[level - 1];
  EXPECT_EQ(f.solve.pushes, want.pushes);
  EXPECT_EQ(f.trap_steps, want.trap_steps);
  EXPECT_EQ(f.goal_order_steps, want.goal_order_steps);
  EXPECT_EQ(f.switches, want.switches);
  EXPECT_EQ(f.longest_run, want.longest_run);
}

// What the late levels promise, from the table above and the files' boxes: 16 to 25 need
// planning, not walking (no straight push longer than 10, boxes switched at least twice as often
// as there are boxes); 21 to 25 offer 25 trap steps or more, more on each, with 40 pushes or more;
// two levels have 8 boxes or more, and one has goals that must be filled in order.
TEST_F(SokobanLevelTest, TheLateLevelsNeedThought) {
  int many_boxes = 0, in_order = 0;
  for (int level = 16; level <= sokoban::kLastLevel; ++level) {
    SCOPED_TRACE(level);
    int boxes = 0;
    for (const std::string& line : Lines(level))
      for (char ch : line) boxes += ch == '*' || ch == 'x';
    const Figures& f = kShipped[level - 1];
    EXPECT_LE(f.longest_run, 10);
    EXPECT_GE(f.switches, 2 * boxes);
    many_boxes += boxes >= 8;
    in_order += f.goal_order_steps > 0;
    if (level < 21) continue;
    EXPECT_GE(f.trap_steps, 25);
    EXPECT_GE(f.pushes, 40);
    if (level > 21) {
      EXPECT_GT(f.trap_steps, kShipped[level - 2].trap_steps);
    }
  }
  EXPECT_GE(many_boxes, 2);
  EXPECT_GE(in_order, 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SokobanLevelTest, ::testing::Range(1, sokoban::kLastLevel + 1));

// The recorded solutions typed into one game: each solved level leads to the next, then the win.
TEST(SokobanShippedGameTest, TheRecordedSolutionsTypedInOrderWinTheGame) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(LUMANO_DATA_DIR);
  std::string keys;
  for (const std::string& level : RecordedSolutions()) keys += level;
  con::ScriptBackend& script = con::InstallScript(80, 25);
  int win_at = -1;  // keys read when the message first stood on the screen
  script.on_key = [&](const con::Window& w) {
    for (int y = 1; y <= w.Rows() && win_at < 0; ++y)
      if (w.Row(y) == "BRAVO!!! POBJEDIO SI!") win_at = script.keys_read;
  };
  script.Keys(" ").Keys(keys).Keys(" ");
  EXPECT_EQ(test::Run([] { SOKOBAN(); }), 0);
  EXPECT_EQ(win_at, static_cast<int>(keys.size()) + 1);
  std::filesystem::current_path(old);
}

}  // namespace
