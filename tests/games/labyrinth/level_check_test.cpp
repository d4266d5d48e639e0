// The labyrinth's level check: which levels it refuses and why.
#include "games/labyrinth/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(CheckLevel, SoundLevelsPass) {
  EXPECT_TRUE(labyrinth::CheckLevel({"#####", "#o.+#", "#####"}).empty());
  // Outside ground around the walls, a diamond round a corner.
  EXPECT_TRUE(labyrinth::CheckLevel({"  ####", "###.+#", "#o..##", "##### "}).empty());
}

TEST(CheckLevel, RefusesBrokenLevelsWithAReasonAndItsRow) {
  struct Case {
    const char* why;
    Rows rows;
    std::string problem;  // a piece of the first problem reported
    int row;              // its line in the file; 0 when it has no one place
  } cases[] = {
      {"no rows", {}, "0 rows", 0},
      {"too many rows", Rows(24, "#o+#"), "24 rows", 24},
      {"too wide", {std::string(80, '#')}, "width 80", 1},
      {"empty last line", {"#o+#", ""}, "width 0", 2},
      {"unequal rows", {"#####", "#o+#", "#####"}, "row 2 has 4 characters", 2},
      {"unknown character", {"#####", "#o+x#", "#####"}, "row 2 column 4: unknown character", 2},
      {"no start", {"#####", "#.+.#", "#####"}, "0 starts", 0},
      {"two starts",
       {"#####", "#.+o#", "#o..#", "#####"},
       "2 starts \"o\", not 1: row 2 column 4, row 3 column 2",
       2},
      {"no diamond", {"#####", "#o..#", "#####"}, "no diamond", 0},
      {"diamond walled off", {"######", "#o.#+#", "######"}, "diamond at row 2 column 5", 2},
      {"diamond behind outside ground", {"######", "#o. +#", "######"}, "cannot be reached", 2},
      {"open to the edge", {"#####", "#o.+.", "#####"}, "edge at row 2 column 5", 2},
      {"start on the edge", {"o+#", "###"}, "edge at row 1 column 1", 1},
  };
  for (const Case& c : cases) {
    auto problems = labyrinth::CheckLevel(c.rows);
    ASSERT_FALSE(problems.empty()) << c.why;
    EXPECT_NE(problems.front().what.find(c.problem), std::string::npos)
        << c.why << ": " << problems.front().what;
    EXPECT_EQ(problems.front().row, c.row) << c.why;
  }
}

// Six starts name the first five places and count the sixth.
TEST(CheckLevel, ManyStartsNameFiveOfThem) {
  auto problems = labyrinth::CheckLevel({"########", "#oooooo#", "#+.....#", "########"});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(
      problems[0].what,
      "6 starts \"o\", not 1: row 2 column 2, row 2 column 3, row 2 column 4, row 2 column 5, "
      "row 2 column 6 and 1 more");
}

TEST(CheckLevel, LimitsAreInclusive) {
  Rows rows(labyrinth::kMaxLevelRows, "#" + std::string(labyrinth::kMaxLevelCols - 2, '.') + "#");
  rows.front() = rows.back() = std::string(labyrinth::kMaxLevelCols, '#');
  rows[1][1] = 'o';
  rows[21][77] = '+';
  EXPECT_TRUE(labyrinth::CheckLevel(rows).empty());
}

}  // namespace
