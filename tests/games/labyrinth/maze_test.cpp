// The labyrinth's screen-free rules: glyphs, finding and moving the player, the diamond count,
// the status line and level file names.
#include "games/labyrinth/maze.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/labyrinth/labyrinth.h"

namespace {

using labyrinth::Maze;

// The width is taken from the last row, not the widest, so rows must not be empty and a shorter
// last row narrows the area. Longer rows are still stored whole beyond it. Cells are addressed
// from 1.
Maze MakeMaze(const std::vector<std::string>& rows) {
  Maze maze;
  maze.height = static_cast<int>(rows.size());
  maze.width = static_cast<int>(rows.back().size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      maze.Set(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
  return maze;
}

// Reads back only the height x width area. A change to a cell outside it does not show here and
// has to be checked with At.
std::vector<std::string> Rows(const Maze& maze) {
  std::vector<std::string> rows;
  for (int r = 1; r <= maze.height; ++r) {
    rows.emplace_back();
    for (int c = 1; c <= maze.width; ++c) rows.back() += maze.At(r, c);
  }
  return rows;
}

TEST(Glyph, EachMapCharacterHasItsByteAndOthersNone) {
  EXPECT_EQ(labyrinth::Glyph('#'), '\xDB');
  EXPECT_EQ(labyrinth::Glyph('.'), ' ');
  EXPECT_EQ(labyrinth::Glyph(' '), ' ');
  EXPECT_EQ(labyrinth::Glyph('+'), '\x04');
  EXPECT_EQ(labyrinth::Glyph('o'), '\x01');
  for (char other : {'O', 'x', '@', '\0', '\t', '\xDB', '0'})
    EXPECT_FALSE(labyrinth::Glyph(other).has_value()) << int(other);
}

TEST(HelpGlyph, OnlyWallsAreReplaced) {
  EXPECT_EQ(labyrinth::HelpGlyph('#'), '\xDB');
  for (char other : {'x', '+', '*', 'o', '.', ' '}) EXPECT_EQ(labyrinth::HelpGlyph(other), other);
}

TEST(FindPlayer, LastInReadingOrderWinsAndNoneKeepsThePosition) {
  // The 3 x 3 maze cannot hold row 7, column 9, so a search that wrote any position of its own
  // would show.
  int row = 7, col = 9;
  EXPECT_FALSE(labyrinth::FindPlayer(MakeMaze({"###", "#.#", "###"}), row, col));
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 9);

  EXPECT_TRUE(labyrinth::FindPlayer(MakeMaze({"#####", "#o..#", "#..o#", "#####"}), row, col));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 4);

  // Only the H x W area is scanned: an "o" left in the grid beyond it is not the player.
  Maze maze = MakeMaze({"####", "#o.#", "####"});
  // Both strays come after (2, 2) in reading order, so a scan that ran past the area would pick
  // one of them as the last player.
  maze.Set(2, 6, 'o');
  maze.Set(5, 2, 'o');
  EXPECT_TRUE(labyrinth::FindPlayer(maze, row, col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
}

TEST(Move, TargetDecidesAndOnlyFloorAndDiamondsAreWalkable) {
  // The player in the middle of a 3 x 3 area, the target cell above it.
  struct Case {
    char target;
    bool moves;
  } cases[] = {{'.', true},  {'+', true},  {'#', false}, {' ', false},
               {'o', false}, {'x', false}, {'\0', false}};
  for (const Case& c : cases) {
    // The target lands at (1, 2), straight above the player at (2, 2). It is appended as a single
    // character, so even '\0' becomes a real cell of the row.
    Maze maze = MakeMaze({std::string(".") + c.target + ".", ".o.", "..."});
    EXPECT_EQ(labyrinth::Move(maze, 2, 2, 'w'), c.moves) << c.target;
    if (c.moves) {
      // The cell left behind turns to floor, and a diamond walked onto is gone from the map: the
      // player's "o" replaces it.
      EXPECT_EQ(Rows(maze), (std::vector<std::string>{".o.", "...", "..."}));
    } else {
      EXPECT_EQ(maze.At(1, 2), c.target);
      EXPECT_EQ(maze.At(2, 2), 'o');
    }
  }
}

TEST(Move, KeysPickTheDirectionAndOtherKeysDoNothing) {
  struct Case {
    char key;
    std::vector<std::string> want;
  } cases[] = {
      {'w', {".o.", "...", "..."}}, {'s', {"...", "...", ".o."}}, {'a', {"...", "o..", "..."}},
      {'d', {"...", "..o", "..."}}, {'x', {"...", ".o.", "..."}}, {'W', {"...", ".o.", "..."}},
      {0, {"...", ".o.", "..."}},
  };
  // Only lower-case w, a, s and d move here; "W" leaves the grid alone, so capitals must be turned
  // into these letters before Move is called.
  for (const Case& c : cases) {
    Maze maze = MakeMaze({"...", ".o.", "..."});
    labyrinth::Move(maze, 2, 2, c.key);
    EXPECT_EQ(Rows(maze), c.want) << c.key;
  }
}

TEST(Move, CellsOutsideTheAreaAreWalls) {
  // The player on every edge of the area; floor stored in the grid just outside it must not be
  // walked onto.
  Maze maze = MakeMaze({"o."});
  // The area is one row of two cells: (2, 1) lies just below it and (1, 3) just right of it.
  maze.Set(2, 1, '.');
  maze.Set(1, 3, '.');
  for (char key : {'w', 'a', 's'}) EXPECT_FALSE(labyrinth::Move(maze, 1, 1, key)) << key;
  EXPECT_TRUE(labyrinth::Move(maze, 1, 1, 'd'));
  EXPECT_FALSE(labyrinth::Move(maze, 1, 2, 'd'));
  EXPECT_EQ(Rows(maze), std::vector<std::string>{".o"});

  // Here the area fills the whole grid, so a step down or right would leave the storage itself;
  // CellAt has to answer '#' for such positions, row 0 and column 0 included.
  Maze full;
  full.height = full.width = labyrinth::kGridSize;
  full.Set(100, 100, 'o');
  EXPECT_FALSE(labyrinth::Move(full, 100, 100, 's'));
  EXPECT_FALSE(labyrinth::Move(full, 100, 100, 'd'));
  EXPECT_EQ(labyrinth::CellAt(full, 101, 100), '#');
  EXPECT_EQ(labyrinth::CellAt(full, 0, 0), '#');
}

TEST(CountDiamonds, CountsOnlyInsideTheArea) {
  Maze maze = MakeMaze({"+.+", "#+#"});
  EXPECT_EQ(labyrinth::CountDiamonds(maze), 3);
  // One diamond right of the three columns and one below the two rows: the count must stay 3.
  maze.Set(1, 4, '+');
  maze.Set(3, 1, '+');
  EXPECT_EQ(labyrinth::CountDiamonds(maze), 3);
  EXPECT_EQ(labyrinth::CountDiamonds(MakeMaze({"#o.#"})), 0);
}

TEST(StatusLine, NumbersWithoutPadding) {
  EXPECT_EQ(labyrinth::StatusLine(1, 100), " Level: 1   Health: 100");
  // 8 characters up to the number, 1 digit, 11 up to the health and 3 digits make 23, the columns
  // the line covers on the screen.
  EXPECT_EQ(labyrinth::StatusLine(1, 100).size(), 23u);
  EXPECT_EQ(labyrinth::StatusLine(10, 7), " Level: 10   Health: 7");
  EXPECT_EQ(labyrinth::StatusLine(3, -4), " Level: 3   Health: -4");
}

TEST(LevelPath, DecimalNumberWithoutLeadingZero) {
  EXPECT_EQ(labyrinth::LevelPath(1), "labirint\\lvl1.txt");
  EXPECT_EQ(labyrinth::LevelPath(9), "labirint\\lvl9.txt");
  EXPECT_EQ(labyrinth::LevelPath(10), "labirint\\lvl10.txt");
}

}  // namespace
