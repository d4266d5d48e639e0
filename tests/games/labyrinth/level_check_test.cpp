// The level check: how a file splits into rows, and which levels it refuses and why.
#include "games/labyrinth/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(SplitRows, LineEndsAndCode26) {
  struct Case {
    std::string text;
    Rows want;
  } cases[] = {
      {"ab\ncd", {"ab", "cd"}},
      {"ab\ncd\n", {"ab", "cd"}},  // a final line end adds no row
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\n\ncd\n", {"ab", "", "cd"}},
      {"ab\n\n", {"ab", ""}},  // an empty last line is a row of length 0
      {"ab\ncd\x1A"
       "ef\n",
       {"ab", "cd"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid_game::SplitRows(c.text), c.want) << c.text;
}

TEST(CheckLevel, SoundLevelsPass) {
  EXPECT_TRUE(labyrinth::CheckLevel({"#####", "#o.+#", "#####"}).empty());
  // Outside ground around the walls, a diamond round a corner.
  EXPECT_TRUE(labyrinth::CheckLevel({"  ####", "###.+#", "#o..##", "##### "}).empty());
}

TEST(CheckLevel, RefusesBrokenLevelsWithAReason) {
  struct Case {
    const char* why;
    Rows rows;
    std::string problem;  // a piece of the first problem reported
  } cases[] = {
      {"no rows", {}, "0 rows"},
      {"too many rows", Rows(24, "#o+#"), "24 rows"},
      {"too wide", {std::string(80, '#')}, "width 80"},
      {"empty last line", {"#o+#", ""}, "width 0"},
      {"unequal rows", {"#####", "#o+#", "#####"}, "row 2 has 4"},
      {"unknown character", {"#####", "#o+x#", "#####"}, "unknown character"},
      {"no start", {"#####", "#.+.#", "#####"}, "0 starts"},
      {"two starts", {"#####", "#o+o#", "#####"}, "2 starts"},
      {"no diamond", {"#####", "#o..#", "#####"}, "no diamond"},
      {"diamond walled off", {"######", "#o.#+#", "######"}, "diamond at row 2 column 5"},
      {"diamond behind outside ground", {"######", "#o. +#", "######"}, "cannot be reached"},
      {"open to the edge", {"#####", "#o.+.", "#####"}, "edge at row 2 column 5"},
      {"start on the edge", {"o+#", "###"}, "edge at row 1 column 1"},
  };
  for (const Case& c : cases) {
    auto problems = labyrinth::CheckLevel(c.rows);
    ASSERT_FALSE(problems.empty()) << c.why;
    EXPECT_NE(problems.front().what.find(c.problem), std::string::npos)
        << c.why << ": " << problems.front().what;
  }
}

TEST(CheckLevel, LimitsAreInclusive) {
  Rows rows(labyrinth::kMaxLevelRows, "#" + std::string(labyrinth::kMaxLevelCols - 2, '.') + "#");
  rows.front() = rows.back() = std::string(labyrinth::kMaxLevelCols, '#');
  rows[1][1] = 'o';
  rows[21][77] = '+';
  EXPECT_TRUE(labyrinth::CheckLevel(rows).empty());
}

}  // namespace
