// Sokoban's level check: which levels it refuses, with what words and on which row.
#include "games/sokoban/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(SokobanCheckLevel, SoundLevelsPass) {
  EXPECT_TRUE(sokoban::CheckLevel({"#####", "#o*+#", "#####"}).empty());
  // The player on a goal, a box on a goal, void around the room.
  EXPECT_TRUE(sokoban::CheckLevel({"       ", " ######", " #O*x*#", " #.+..#", " ######"}).empty());
  Rows widest(sokoban::kMaxLevelRows, std::string(sokoban::kMaxLevelCols, '.'));
  widest[1][1] = 'o';
  widest[2][2] = '*';
  widest[3][3] = '+';
  EXPECT_TRUE(sokoban::CheckLevel(widest).empty());
}

// Every problem of the level, in the order given, with its row.
TEST(SokobanCheckLevel, NamesEveryProblemWithItsRowAndRightCounts) {
  using Problems = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* why;
    Rows rows;
    Problems want;
  } cases[] = {
      {"no rows", {}, {{0, "0 rows, not 1 to 23"}}},
      {"too many rows",
       Rows(24, "o*+"),
       {{24, "24 rows, not 1 to 23"},
        {1,
         "24 players, not 1: row 1 column 1, row 2 column 1, row 3 column 1, row 4 column 1, "
         "row 5 column 1 and 19 more"}}},
      {"too wide", {"o*+" + std::string(77, '.')}, {{1, "width 80, not 1 to 79"}}},
      {"unequal rows and an unknown tile",
       {"#####", "#o*+", "#.?.#", "#####"},
       {{2, "row 2 has 4 characters, the last row 5"},
        {3, "row 3 column 3: unknown character code 63"}}},
      {"one row of one character", {"o"}, {{0, "no box"}}},
      {"no player", {"#*+#"}, {{0, "0 players, not 1"}}},
      {"a player on a goal and another",
       {"#O*o*+#"},
       {{1, "2 players, not 1: row 1 column 2, row 1 column 4"}}},
      {"one box, two goals", {"#o*++#"}, {{0, "1 box and 2 goals"}}},
      {"two boxes, one goal", {"#o**+#"}, {{0, "2 boxes and 1 goal"}}},
      {"no box", {"#o+#"}, {{0, "no box"}, {0, "0 boxes and 1 goal"}}},
  };
  for (const Case& c : cases) {
    Problems got;
    for (const auto& problem : sokoban::CheckLevel(c.rows))
      got.emplace_back(problem.row, problem.what);
    EXPECT_EQ(got, c.want) << c.why;
  }
}

}  // namespace
