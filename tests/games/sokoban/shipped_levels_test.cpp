// Every shipped Sokoban level: well formed, its figures recomputed from the file against the
// README's level table, what the late levels promise, its recorded solution replayed through the
// game's own moves, and all of them typed into one whole game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/textfile.h"
#include "games/sokoban/lab/figures.h"
#include "games/sokoban/sokoban.h"
#include "tests/games/sokoban/fixture.h"
#include "tests/support/harness.h"

namespace {

using sokoban_test::ReplayKeys;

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

// Each shipped level's figures, as the README's level table gives them.
struct Figures {
  int pushes, lower_bound, traps;
  std::size_t positions;
  int floor_tenths;  // floor squares per box, in tenths
  int longest_run, switches;
};
constexpr Figures kShipped[sokoban::kLastLevel] = {
    // clang-format off
    // pushes, bound, traps, positions, floor per box, longest push, switches
    {2, 2, 0, 2, 150, 2, 0},
    {3, 3, 0, 3, 120, 2, 0},
    {6, 6, 1, 6, 90, 3, 1},
    {7, 7, 0, 23, 83, 2, 2},
    {9, 3, 2, 9, 95, 3, 1},
    {12, 12, 1, 12, 140, 4, 1},
    {13, 11, 1, 90, 100, 4, 2},
    {13, 11, 0, 109, 133, 3, 2},
    {17, 15, 2, 568, 95, 5, 3},
    {20, 18, 6, 831, 113, 4, 5},
    {21, 17, 3, 537, 108, 6, 6},
    {24, 20, 0, 17404, 225, 7, 3},
    {25, 23, 2, 387, 107, 7, 3},
    {28, 18, 2, 12193, 180, 9, 3},
    {29, 17, 4, 20492, 110, 6, 4},
    {21, 15, 3, 21, 51, 5, 2},
    {22, 12, 1, 22, 86, 4, 4},
    {22, 16, 1, 69, 78, 4, 5},
    {22, 14, 0, 1979, 70, 5, 4},
    {28, 22, 1, 13961, 82, 4, 2},
    {31, 13, 8, 2093, 52, 4, 6},
    {41, 17, 8, 2985, 83, 5, 6},
    {35, 13, 13, 10652, 70, 4, 6},
    {33, 17, 11, 17595, 70, 5, 8},
    {35, 23, 12, 42440, 71, 4, 10},
    // clang-format on
};

// The recorded solutions kept with these tests: line N holds level N's keys.
std::vector<std::string> RecordedSolutions() {
  std::ifstream file(LUMANO_SOLUTIONS);
  std::vector<std::string> keys;
  for (std::string line; std::getline(file, line);) keys.push_back(line);
  return keys;
}

// The figures recomputed from the level's file, with the bounds the README's were measured with,
// and the recorded solution, played through the game's own moves, solving it in the fewest pushes.
TEST_P(SokobanLevelTest, HasTheFiguresOfTheLevelTableAndTheRecordedSolutionSolvesIt) {
  const int level = GetParam();
  sokoban::Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(level));
  const sokoban::Board start = board;
  const sokoban::LevelFigures f = sokoban::MeasureLevel(board);
  ASSERT_EQ(f.status, sokoban::SolveStatus::kSolved) << f.positions << " positions";
  const Figures& want = kShipped[level - 1];
  EXPECT_EQ(f.pushes, want.pushes);
  EXPECT_EQ(f.lower_bound, want.lower_bound);
  EXPECT_EQ(f.traps, want.traps);
  EXPECT_EQ(f.positions, want.positions);
  EXPECT_EQ(f.FloorPerBoxTenths(), want.floor_tenths);
  EXPECT_EQ(f.longest_run, want.longest_run);
  EXPECT_EQ(f.switches, want.switches);
  EXPECT_EQ(f.undecided, 0);

  const std::vector<std::string> recorded = RecordedSolutions();
  const std::string keys =
      recorded.size() >= static_cast<std::size_t>(level) ? recorded[level - 1] : "";
  board = start;
  const sokoban_test::Replay replay = ReplayKeys(board, keys);
  // Solved by its last key, in the fewest pushes.
  EXPECT_TRUE(replay.keys == static_cast<int>(keys.size()) && replay.pushes == f.pushes)
      << (replay.keys < 0 ? "the recorded keys do not solve it"
                          : "the recorded keys solve it after " + std::to_string(replay.keys) +
                                " of " + std::to_string(keys.size()) + " keys, in " +
                                std::to_string(replay.pushes) + " pushes")
      << "; a solution to record as line " << level << ":\n"
      << f.moves;
  // The measured solution itself is a solution the game accepts.
  board = start;
  const sokoban_test::Replay own = ReplayKeys(board, f.moves);
  EXPECT_EQ(own.keys, static_cast<int>(f.moves.size()));
  EXPECT_EQ(own.pushes, f.pushes);
}

// What the late levels promise, from the table above: 16 to 25 are puzzles, not hauls (their
// fewest pushes exceed the lower bound by 4 or more, from 21 on by 10 or more with at least 8
// distinct trap moves), in tight rooms (at most 10 floor squares per box) and with no straight push
// longer than 6; 21 to 25 rise in the search they take.
TEST_F(SokobanLevelTest, TheLateLevelsArePuzzles) {
  for (int level = 16; level <= sokoban::kLastLevel; ++level) {
    SCOPED_TRACE(level);
    const Figures& f = kShipped[level - 1];
    EXPECT_GE(f.pushes - f.lower_bound, level >= 21 ? 10 : 4);
    EXPECT_LE(f.floor_tenths, 100);
    EXPECT_LE(f.longest_run, 6);
    if (level < 21) continue;
    EXPECT_GE(f.traps, 8);
    if (level > 21) {
      EXPECT_GT(f.positions, kShipped[level - 2].positions);
    }
  }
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
