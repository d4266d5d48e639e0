// Every shipped Sokoban level: well formed, its figures recomputed from the file against the
// README's level table, what levels 11 to 25 promise (one rising curve, every box moved, an idea
// each, clean outlines, no cell left to an earlier level), its recorded solution replayed through
// the game's own moves, and all of them typed into one whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "console/textfile.h"
#include "games/sokoban/lab/figures.h"
#include "games/sokoban/lab/generator.h"
#include "games/sokoban/level_check.h"
#include "games/sokoban/sokoban.h"
#include "tests/games/sokoban/fixture.h"
#include "tests/support/harness.h"

namespace {

using sokoban_test::ReplayKeys;

// Levels 11 to 25 rise in one curve, and keep the promises that go with it.
constexpr int kFirstOfTheCurve = 11;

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
  // From level 11 on, every cell the game redraws around the player is the file's own, so no
  // tile of an earlier level shows.
  if (GetParam() >= kFirstOfTheCurve) {
    for (const auto& problem : sokoban::CheckShownCells(lines)) ADD_FAILURE() << problem.what;
  }
}

// Each shipped level's figures, as the README's level table gives them.
struct Figures {
  int boxes, pushes, lower_bound, traps;
  std::size_t positions;
  int floor_tenths;  // floor squares per box, in tenths
  int longest_run, switches;
};
constexpr Figures kShipped[sokoban::kLastLevel] = {
    // clang-format off
    // boxes, pushes, bound, traps, positions, floor per box, longest push, switches
    {1, 2, 2, 0, 2, 150, 2, 0},
    {1, 3, 3, 0, 3, 120, 2, 0},
    {2, 6, 6, 1, 6, 90, 3, 1},
    {3, 7, 7, 0, 23, 83, 2, 2},
    {2, 9, 3, 2, 9, 95, 3, 1},
    {2, 12, 12, 1, 12, 140, 4, 1},
    {3, 13, 11, 1, 90, 100, 4, 2},
    {3, 13, 11, 0, 109, 133, 3, 2},
    {4, 17, 15, 2, 568, 95, 5, 3},
    {6, 20, 18, 6, 831, 113, 4, 5},
    {6, 23, 21, 1, 1343, 80, 4, 5},
    {6, 23, 21, 0, 1535, 80, 4, 5},
    {5, 16, 10, 3, 1748, 78, 4, 4},
    {6, 17, 11, 7, 2535, 73, 6, 5},
    {5, 38, 8, 9, 3215, 64, 5, 8},
    {5, 18, 12, 0, 4881, 82, 5, 4},
    {5, 36, 36, 9, 8749, 86, 6, 4},
    {8, 37, 17, 24, 18626, 61, 5, 12},
    {6, 29, 19, 10, 24229, 70, 5, 7},
    {6, 20, 14, 1, 37491, 98, 4, 5},
    {8, 34, 16, 18, 38475, 42, 4, 14},
    {5, 29, 17, 0, 43121, 100, 6, 4},
    {8, 56, 36, 14, 106427, 45, 6, 20},
    {6, 56, 52, 4, 186666, 66, 5, 5},
    {8, 49, 45, 11, 536672, 62, 5, 9},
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
  EXPECT_EQ(f.boxes, want.boxes);
  EXPECT_EQ(f.pushes, want.pushes);
  EXPECT_EQ(f.lower_bound, want.lower_bound);
  EXPECT_EQ(f.traps, want.traps);
  EXPECT_EQ(f.positions, want.positions);
  EXPECT_EQ(f.FloorPerBoxTenths(), want.floor_tenths);
  EXPECT_EQ(f.longest_run, want.longest_run);
  EXPECT_EQ(f.switches, want.switches);
  EXPECT_EQ(f.undecided, 0);
  // From level 11 on every box matters: the fixed solution, of the fewest pushes, moves each.
  if (level >= kFirstOfTheCurve) {
    EXPECT_EQ(f.boxes_moved, f.boxes);
  }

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

// Clean outlines from level 11 on: every stub (a wall with open squares on three sides or four),
// pillar (walls that touch the outline nowhere) and notch (floor with walls on three sides) plays
// a part, so that without it the level is easier (fewer pushes, or fewer positions for plain A*)
// or no longer moves every box.
TEST_P(SokobanLevelTest, EveryStubPillarAndNotchPlaysAPart) {
  const int level = GetParam();
  if (level < kFirstOfTheCurve) GTEST_SKIP() << "the earlier set, kept as it is";
  const std::vector<std::string> lines = Lines(level);
  const generator::Outline outline = generator::FindOutline(lines);
  if (outline.Count() == 0) return;
  sokoban::Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(level));
  const sokoban::LevelFigures with = sokoban::MeasureLevel(board);
  for (std::size_t piece = 0; piece < outline.Count(); ++piece) {
    const std::vector<std::string> without = generator::WithoutPiece(lines, outline, piece);
    if (!sokoban::CheckLevel(without).empty()) continue;  // it closes the level
    const sokoban::LevelFigures f = sokoban::MeasureLevel(sokoban::BoardFromRows(without));
    EXPECT_TRUE(!generator::NoEasier(f, with) || f.boxes_moved < f.boxes)
        << "piece " << piece << " plays no part: without it " << f.pushes << " pushes and "
        << f.positions << " positions";
  }
}

// A level's figures for the curve, read from its file: the boxes, the floor squares the player
// can ever stand on, and plain A*'s fewest pushes and the positions it expands.
struct CurveFigures {
  int boxes = 0, floor = 0, pushes = 0;
  std::size_t positions = 0;
};

CurveFigures MeasureCurve(const std::vector<std::string>& lines) {
  CurveFigures c;
  const sokoban::SolveResult astar = sokoban::Solve(sokoban::BoardFromRows(lines));
  EXPECT_EQ(astar.status, sokoban::SolveStatus::kSolved);
  c.pushes = astar.pushes;
  c.positions = astar.nodes;
  auto open = [&](int r, int col) {
    return r >= 0 && r < static_cast<int>(lines.size()) && col >= 0 &&
           col < static_cast<int>(lines[static_cast<std::size_t>(r)].size()) &&
           std::string(".+*xoO").find(
               lines[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)]) !=
               std::string::npos;
  };
  std::vector<std::pair<int, int>> todo;
  std::set<std::pair<int, int>> seen;
  for (int r = 0; r < static_cast<int>(lines.size()); ++r)
    for (int col = 0; col < static_cast<int>(lines[static_cast<std::size_t>(r)].size()); ++col) {
      const char ch = lines[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
      c.boxes += ch == '*' || ch == 'x';
      if (ch == 'o' || ch == 'O') todo.push_back({r, col}), seen.insert({r, col});
    }
  while (!todo.empty()) {
    const auto [r, col] = todo.back();
    todo.pop_back();
    for (const auto& n : {std::pair{r - 1, col}, {r + 1, col}, {r, col - 1}, {r, col + 1}})
      if (open(n.first, n.second) && seen.insert(n).second) todo.push_back(n);
  }
  c.floor = static_cast<int>(seen.size());
  return c;
}

std::size_t Median(std::vector<std::size_t> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Levels 11 to 25 as one rising curve, by the positions plain A* expands, measured against
// Microban I (lower quartile 1,341, median 12,147, upper quartile 89,018 positions; median 47
// pushes): at least the lower quartile on each of 11 to 15; at least 4,000 on each of 16 to 20,
// with a median of at least the median; at least the median on each of 21 to 25, two of them at
// the upper quartile, with a median of at least 47 pushes; and no level below the one two before
// it. Two of 21 to 25 have 8 boxes or more, with at most 10 floor squares a box.
TEST_F(SokobanLevelTest, LevelsElevenToTwentyFiveRiseInOneCurve) {
  constexpr std::size_t kLowerQuartile = 1341, kMedian = 12147, kUpperQuartile = 89018;
  std::vector<CurveFigures> curve(sokoban::kLastLevel + 1);
  for (int level = kFirstOfTheCurve - 2; level <= sokoban::kLastLevel; ++level)
    curve[static_cast<std::size_t>(level)] = MeasureCurve(Lines(level));
  std::vector<std::size_t> middle, late, late_pushes;
  int upper = 0, many_boxes = 0;
  for (int level = kFirstOfTheCurve; level <= sokoban::kLastLevel; ++level) {
    SCOPED_TRACE(level);
    const CurveFigures& c = curve[static_cast<std::size_t>(level)];
    EXPECT_GE(c.positions, curve[static_cast<std::size_t>(level - 2)].positions);
    if (level <= 15) {
      EXPECT_GE(c.positions, kLowerQuartile);
    } else if (level <= 20) {
      EXPECT_GE(c.positions, 4000u);
      middle.push_back(c.positions);
    } else {
      EXPECT_GE(c.positions, kMedian);
      late.push_back(c.positions);
      late_pushes.push_back(static_cast<std::size_t>(c.pushes));
      upper += c.positions >= kUpperQuartile;
      many_boxes += c.boxes >= 8 && c.floor <= 10 * c.boxes;
    }
  }
  EXPECT_GE(Median(middle), kMedian);
  EXPECT_GE(upper, 2);
  EXPECT_GE(Median(late_pushes), 47u);
  EXPECT_GE(many_boxes, 2);
}

// A level's idea in the notes, "  - N (name): what a player finds": its level and its name.
bool ParseIdea(const std::string& line, int& level, std::string& name) {
  const std::string item = "  - ";
  if (line.rfind(item, 0) != 0) return false;
  std::size_t at = item.size(), digits = at;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  if (digits == at || digits - at > 2 || line.compare(digits, 2, " (") != 0) return false;
  const std::size_t close = line.find("): ", digits + 2);
  if (close == std::string::npos || close == digits + 2 || close + 3 >= line.size()) return false;
  name = line.substr(digits + 2, close - digits - 2);
  if (name.find_first_of("()") != std::string::npos) return false;
  level = std::stoi(line.substr(at, digits - at));
  return true;
}

// Each level from 11 on has its key idea in one line in the level notes, named first; no name
// comes twice among 16 to 25.
TEST(SokobanLevelNotesTest, EachLevelFromElevenHasAnIdeaOfItsOwn) {
  std::ifstream notes(LUMANO_SOKOBAN_NOTES);
  ASSERT_TRUE(notes) << LUMANO_SOKOBAN_NOTES;
  std::vector<std::string> names(sokoban::kLastLevel + 1);
  std::vector<std::string> lines;
  for (std::string line; std::getline(notes, line);) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int level = 0;
    std::string name;
    if (!ParseIdea(lines[i], level, name)) continue;
    ASSERT_TRUE(level >= kFirstOfTheCurve && level <= sokoban::kLastLevel) << lines[i];
    EXPECT_TRUE(names[static_cast<std::size_t>(level)].empty()) << "level " << level << " twice";
    names[static_cast<std::size_t>(level)] = name;
    // One line: the next one starts another item, or the list is over.
    EXPECT_FALSE(i + 1 < lines.size() && lines[i + 1].rfind("    ", 0) == 0)
        << "level " << level << "'s idea goes on past its line";
  }
  std::set<std::string> late;
  for (int level = kFirstOfTheCurve; level <= sokoban::kLastLevel; ++level) {
    EXPECT_FALSE(names[static_cast<std::size_t>(level)].empty()) << "no idea for " << level;
    if (level >= 16) {
      EXPECT_TRUE(late.insert(names[static_cast<std::size_t>(level)]).second)
          << "level " << level << " repeats \"" << names[static_cast<std::size_t>(level)] << "\"";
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
