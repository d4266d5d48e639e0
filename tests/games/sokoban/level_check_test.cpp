// Sokoban's level check: which levels it refuses, with what words and on which row.
#include "games/sokoban/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// An empty result means that CheckLevel found nothing to refuse, so each sound level is tested
// with empty() alone.
TEST(SokobanCheckLevel, SoundLevelsPass) {
  // One player, one box and one goal, with the box still off its goal, is enough to pass. In the
  // second level below, goals also count where something stands on them: O, x and + make 3,
  // against the 3 boxes *, x and *.
  EXPECT_TRUE(sokoban::CheckLevel({"#####", "#o*+#", "#####"}).empty());
  // The player on a goal, a box on a goal, void around the room.
  EXPECT_TRUE(sokoban::CheckLevel({"       ", " ######", " #O*x*#", " #.+..#", " ######"}).empty());
  // The largest map allowed, begun as solid wall so that its outer frame stays closed when the
  // inside is opened.
  Rows widest(sokoban::kMaxLevelRows, std::string(sokoban::kMaxLevelCols, '#'));
  // Opens every row but the first and last. Writing r + 1 < size() rather than r < size() - 1
  // keeps the unsigned arithmetic from wrapping on an empty map.
  for (std::size_t r = 1; r + 1 < widest.size(); ++r)
    widest[r] = "#" + std::string(sokoban::kMaxLevelCols - 2, '.') + "#";
  // The three pieces go on separate inner squares, which keeps the counts at one each and the
  // frame unbroken.
  widest[1][1] = 'o';
  widest[2][2] = '*';
  widest[3][3] = '+';
  // Both limits are inclusive: this size passes, while one row or one column more is refused in
  // the cases of the next test.
  EXPECT_TRUE(sokoban::CheckLevel(widest).empty());
}

// Every problem of the level, in the order given, with its row.
TEST(SokobanCheckLevel, NamesEveryProblemWithItsRowAndRightCounts) {
  using Problems = std::vector<std::pair<int, std::string>>;
  // The whole list is compared, so a missing, extra or reordered problem fails the case. With 24
  // rows of "#o*+#", for example, the 24 boxes match the 24 goals and add no problem, while the
  // players give five named places and 24 - 5 = 19 more.
  struct Case {
    const char* why;
    Rows rows;
    // Pairs of row and message, rows counted from 1. Row 0 marks a problem of the level as a
    // whole, such as unequal counts; a wrong width is put on the last row, and surplus players on
    // the row of the first one. An empty list means the level must pass.
    Problems want;
  } cases[] = {
      {"no rows", {}, {{0, "0 rows, not 1 to 23"}}},
      {"too many rows",
       Rows(24, "#o*+#"),
       {{24, "24 rows, not 1 to 23"},
        {1,
         "24 players, not 1: row 1 column 2, row 2 column 2, row 3 column 2, row 4 column 2, "
         "row 5 column 2 and 19 more"},
        {24,
         "the player can reach the edge at row 24 column 2: the player, or a box pushed "
         "there, can leave the map"}}},
      {"too wide",
       {std::string(80, '#'), "#o*+" + std::string(75, '.') + "#", std::string(80, '#')},
       {{3, "width 80, not 1 to 79"}}},
      {"unequal rows and an unknown tile",
       {"#####", "#o*+", "#.?.#", "#####"},
       {{2, "row 2 has 4 characters, the last row 5"},
        {3, "row 3 column 3: unknown character code 63"}}},
      {"one row of one character",
       {"o"},
       {{1,
         "the player can reach the edge at row 1 column 1: the player, or a box pushed "
         "there, can leave the map"},
        {0, "no box"}}},
      {"no player", {"#*+#"}, {{0, "0 players, not 1"}}},
      {"a player on a goal and another",
       {"#######", "#O*o*+#", "#######"},
       {{2, "2 players, not 1: row 2 column 2, row 2 column 4"}}},
      {"one box, two goals",
       {"######", "#o*++#", "######"},
       {{0, "1 box and 2 goals: box at row 2 column 3; goals at row 2 column 4, row 2 column 5"}}},
      {"two boxes, one goal",
       {"######", "#o**+#", "######"},
       {{0,
         "2 boxes and 1 goal: boxes at row 2 column 3, row 2 column 4; goal at row 2 column 5"}}},
      {"no box",
       {"####", "#o+#", "####"},
       {{0, "no box"}, {0, "0 boxes and 1 goal: goal at row 2 column 3"}}},
      {"many goals, the first five named",
       {"#########", "#o*+++++#", "#########"},
       {{0,
         "1 box and 5 goals: box at row 2 column 3; goals at row 2 column 4, row 2 column 5, "
         "row 2 column 6, row 2 column 7, row 2 column 8"}}},
      {"every box on a goal already",
       {"#####", "#ox.#", "#####"},
       {{0,
         "every box stands on a goal already: the game counts the level solved at the first "
         "key"}}},
      // The game's grid outside a map holds what an earlier level left there: floor, as often
      // as not, for the player to walk on or a box to be pushed onto.
      {"a gap in the wall",
       {"#####", "#o*+.", "#####"},
       {{2,
         "the player can reach the edge at row 2 column 5: the player, or a box pushed "
         "there, can leave the map"}}},
      {"a box in the gap, the player behind it",
       {"#####", "#.o+*", "#####"},
       {{2,
         "the player can reach the edge at row 2 column 5: the player, or a box pushed "
         "there, can leave the map"}}},
      {"a gap the player cannot reach is no way out", {"#####.", "#o*+#.", "######"}, {}},
      {"void closes a map as walls do", {"  #####  ", "  #o*+#  ", "  #####  "}, {}},
  };
  for (const Case& c : cases) {
    Problems got;
    // Copied into plain pairs, which compare with == and which the test framework can print when a
    // case fails.
    for (const auto& problem : sokoban::CheckLevel(c.rows))
      got.emplace_back(problem.row, problem.what);
    EXPECT_EQ(got, c.want) << c.why;
  }
}

}  // namespace

// The covered width follows the number's digits: "Level: 7" is 8 characters long, "Level: 12" is
// 9. A wall in column 9 therefore passes on level 7 but would not on level 12. Just the first
// covered tile is named, and tiles in the second row are no problem. A first row shorter than the
// line passes if it is blank.
TEST(SokobanCheckLevel, NothingStandsUnderTheLevelLine) {
  const struct {
    int level;
    Rows rows;
    std::vector<std::pair<int, std::string>> want;
  } cases[] = {
      {7, {"        #", "#o*+####"}, {}},  // "Level: 7" covers columns 1 to 8
      {7,
       {"       ##", "#o*+####"},
       {{1,
         "row 1 column 8: \"#\" under the level line \"Level: 7\", which covers columns 1 "
         "to 8; keep them blank"}}},
      {12,
       {"  #.#####", "  #o*+..#"},
       {{1,
         "row 1 column 3: \"#\" under the level line \"Level: 12\", which covers columns 1 "
         "to 9; keep them blank"}}},
      {25, {"    "}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, std::string>> got;
    for (const auto& problem : sokoban::CheckLevelLine(c.rows, c.level))
      got.emplace_back(problem.row, problem.what);
    // The first row labels a failing case, so each case needs at least one row.
    EXPECT_EQ(got, c.want) << c.rows[0];
  }
}

// The board is never cleared: a cell the game redraws around the player that the file does not
// reach shows whatever an earlier level left there.
TEST(SokobanCheckLevel, NamesTheCellsAroundThePlayerThatTheFileLeavesToAnEarlierLevel) {
  Rows far(sokoban::kMaxLevelRows - 3, std::string(sokoban::kMaxLevelCols, ' '));
  far.push_back(std::string(sokoban::kMaxLevelCols, '#'));
  far.push_back("#o*+" + std::string(sokoban::kMaxLevelCols - 5, '.') + "#");
  far.push_back(std::string(sokoban::kMaxLevelCols, '#'));
  const struct {
    const char* why;
    Rows rows;
    std::string want;  // empty: no problem
  } cases[] = {
      {"walls on the file's last column and row",
       {"     ", "#####", "#o*+#", "#####"},
       "4 cells that the game redraws around the player lie beyond the file, where an earlier "
       "level's tiles show: row 3 column 6, row 5 column 2, row 5 column 3, row 5 column 4; pad "
       "the rows with blanks and add a blank row below"},
      {"padded with a blank column and a blank row",
       {"      ", "##### ", "#o*+# ", "##### ", "      "},
       ""},
      // The goal's square, where the player stands after the push, redraws column 6.
      {"a row shorter than the others",
       {"      ", "######", "#o*+#", "######", "      "},
       "1 cell that the game redraws around the player lies beyond the file, where an earlier "
       "level's tiles show: row 3 column 6; pad the rows with blanks"},
      {"floor walled off from the player redraws nothing",
       {"         ", "#####    ", "#o*+#  ##", "#####  #.", "       ##", "         "},
       ""},
      // No level the checker passes writes a cell past 23 rows or 79 columns.
      {"cells past the largest level", far, ""},
  };
  for (const auto& c : cases) {
    const auto problems = sokoban::CheckShownCells(c.rows);
    if (c.want.empty()) {
      EXPECT_TRUE(problems.empty()) << c.why << ": " << problems.front().what;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.why;
    EXPECT_EQ(problems[0].row, 0) << c.why;
    EXPECT_EQ(problems[0].what, c.want) << c.why;
    // The padding the converter and the generator give a level leaves nothing to name.
    EXPECT_TRUE(sokoban::CheckShownCells(sokoban::PadShownCells(c.rows)).empty()) << c.why;
  }
  // Only as much as the redraw reaches: one column and one row beyond walls at the edges, none
  // beyond a level as large as a level may be.
  EXPECT_EQ(sokoban::PadShownCells({"     ", "#####", "#o*+#", "#####"}),
            (Rows{"      ", "##### ", "#o*+# ", "##### ", "      "}));
  EXPECT_EQ(sokoban::PadShownCells(far), far);
}
