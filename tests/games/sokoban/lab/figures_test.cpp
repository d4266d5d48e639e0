// The figures of a level on small fixtures, against a plain count over every position the game's
// own moves reach.
#include "games/sokoban/lab/figures.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

#include "tests/games/sokoban/fixture.h"

namespace {

using sokoban_test::BoardRows;
using sokoban_test::MakeBoard;
using sokoban_test::ReplayKeys;

// The fewest pushes and, among solutions with that many, the fewest box switches, by a search of
// every (board, cell of the box pushed last) that the game's moves reach: a walk costs nothing, a
// push of the box pushed last one push, a push of another one push and one switch.
std::pair<int, int> FewestPushesThenSwitches(const std::vector<std::string>& rows) {
  using State = std::pair<std::vector<std::string>, std::pair<int, int>>;  // board, last box
  using Cost = std::pair<int, int>;
  std::map<State, Cost> best;
  std::priority_queue<std::tuple<Cost, State>, std::vector<std::tuple<Cost, State>>, std::greater<>>
      todo;
  todo.push({{0, 0}, {rows, {0, 0}}});
  while (!todo.empty()) {
    auto [cost, state] = todo.top();
    todo.pop();
    if (auto seen = best.find(state); seen != best.end() && seen->second <= cost) continue;
    best[state] = cost;
    sokoban::Board board = MakeBoard(state.first);
    if (sokoban::CountLooseBoxes(board) == 0) return cost;
    sokoban::Player player;
    sokoban::FindPlayer(board, player);
    for (char key : {'w', 'a', 's', 'd'}) {
      sokoban::Board next = MakeBoard(state.first);
      const sokoban_test::Replay step = ReplayKeys(next, std::string(1, key));
      const std::vector<std::string> after = BoardRows(next);
      if (after == state.first) continue;
      if (step.pushes == 0 && step.keys != 1) {
        todo.push({cost, {after, state.second}});
        continue;
      }
      const int dr = key == 'w' ? -1 : key == 's' ? 1 : 0;
      const int dc = key == 'a' ? -1 : key == 'd' ? 1 : 0;
      const std::pair<int, int> box{player.row + dr, player.col + dc};
      const char ahead = board.At(box.first, box.second);
      if (ahead != '*' && ahead != 'x') {  // a walk that ends the level cannot be
        todo.push({cost, {after, state.second}});
        continue;
      }
      const bool switched = state.second != std::pair<int, int>{0, 0} && state.second != box;
      todo.push(
          {{cost.first + 1, cost.second + switched}, {after, {box.first + dr, box.second + dc}}});
    }
  }
  return {-1, -1};
}

TEST(SokobanLevelFiguresTest, SmallLevels) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    int pushes, lower_bound, traps, floor, longest_run, switches;
  } cases[] = {
      {"one push", {"#####", "#o*+#", "#####"}, 1, 1, 0, 3, 1, 0},
      // Floor is every square the player or a box can reach, the side room included.
      {"a box along a corridor",
       {"######", "#o*.+#", "#.####", "#...#", "#####"},
       2,
       2,
       0,
       8,
       2,
       0},
      // Two boxes, each taken whole to its goal: one switch, where a path found otherwise may
      // go back and forth.
      {"two boxes in the open",
       {"########", "#o.....#", "#.*.*..#", "#......#", "#+....+#", "########"},
       7,
       7,
       0,
       24,
       2,
       1},
      // The push up under the ceiling shuts the player below the boxes, from whichever step of
      // the solution it is made: dead, no plain cut sees it, and it is one trap move.
      {"three boxes under a low ceiling",
       {"#####", "#...#", "#++.##", "#*x*.#", "#o...#", "######"},
       3,
       3,
       1,
       14,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sokoban::LevelFigures f = sokoban::MeasureLevel(MakeBoard(c.rows));
    ASSERT_EQ(f.status, sokoban::SolveStatus::kSolved);
    EXPECT_EQ(f.pushes, c.pushes);
    EXPECT_EQ(f.lower_bound, c.lower_bound);
    EXPECT_EQ(f.traps, c.traps);
    EXPECT_EQ(f.floor, c.floor);
    EXPECT_EQ(f.longest_run, c.longest_run);
    EXPECT_EQ(f.switches, c.switches);
    EXPECT_EQ(f.undecided, 0);
    EXPECT_EQ(FewestPushesThenSwitches(c.rows), std::make_pair(f.pushes, f.switches));
    sokoban::Board board = MakeBoard(c.rows);
    const sokoban_test::Replay replay = ReplayKeys(board, f.moves);
    EXPECT_EQ(replay.keys, static_cast<int>(f.moves.size()));
    EXPECT_EQ(replay.pushes, f.pushes);
  }
}

TEST(SokobanLevelFiguresTest, ANodeBoundLeavesItNotProven) {
  sokoban::LevelLimits limits;
  limits.solve.max_nodes = 1;
  const sokoban::LevelFigures f = sokoban::MeasureLevel(
      MakeBoard({"########", "#o.....#", "#.*.*..#", "#......#", "#+....+#", "########"}), limits);
  EXPECT_EQ(f.status, sokoban::SolveStatus::kNotProven);
  EXPECT_EQ(f.limit, sokoban::SolveLimit::kPositions);
  EXPECT_EQ(f.traps, 0);
}

TEST(SokobanLevelFiguresTest, TenthsAreWrittenWithOneDecimal) {
  EXPECT_EQ(sokoban::Tenths(85), "8.5");
  EXPECT_EQ(sokoban::Tenths(100), "10.0");
  EXPECT_EQ(sokoban::Tenths(3), "0.3");
}

}  // namespace
