// Sokoban's screenless rules: the push table, keys, glyphs, the player search, the box count and
// reading level files into the grid.
#include "games/sokoban/board.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "games/sokoban/sokoban.h"
#include "tests/games/sokoban/fixture.h"

namespace {

using sokoban::Board;
using sokoban::Player;
using sokoban_test::BoardRows;
using sokoban_test::MakeBoard;

// The player's turn on a board: search, then move.
bool Turn(Board& board, char key) {
  // The position is searched afresh each turn, so the board alone carries the state between turns.
  // Without a player the && stops before MovePlayer, so false means either no player or a blocked
  // move.
  Player player;
  return sokoban::FindPlayer(board, player) && sokoban::MovePlayer(board, player, key);
}

// One row of the push table. "*" is a box on floor and "x" one on a goal; "o" is the player on
// floor and "O" on a goal; "+" is a bare goal.
struct PushCase {
  const char* name;
  std::string before;
  std::string after;  // the row after one step right
};

TEST(SokobanMoveTest, PushTable) {
  const PushCase cases[] = {
      {"floor", "o..", ".o."},
      {"goal", "o+.", ".O."},
      {"from goal to floor", "O..", "+o."},
      {"from goal to goal", "O+.", "+O."},
      {"box on floor to floor", "o*.", ".o*"},
      {"box on floor to goal", "o*+", ".ox"},
      {"box on goal to floor", "ox.", ".O*"},
      {"box on goal to goal", "ox+", ".Ox"},
      {"box pushed from a goal", "O*.", "+o*"},
      {"two boxes", "o**.", "o**."},
      {"box then box on goal", "o*x.", "o*x."},
      {"box into a wall", "o*#", "o*#"},
      {"box into the void", "o* ", "o* "},
      {"box onto a foreign character", "o*?", "o*?"},
      {"box onto another player", "o*o", "o*o"},
      {"wall", "o#.", "o#."},
      {"void", "o .", "o ."},
      {"foreign character", "o?.", "o?."},
      {"player on goal into the void", "O .", "O ."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board = MakeBoard({c.before});
    // The move must report true exactly when the row changes, so a blocked case is written with
    // the same row before and after. "O*." becomes "+o*": the goal shows again, the player stands
    // on floor and the box has moved one on.
    EXPECT_EQ(Turn(board, 'd'), c.before != c.after);
    EXPECT_EQ(BoardRows(board)[0], c.after);
  }
}

// Every row of the push table, each way: the record taken before the move puts the board back
// as it was, whether the move changed it or not.
TEST(SokobanUndoTest, ARecordedMoveIsTakenBackEveryWay) {
  // The array holds a single vector, so rows[0] is the whole list of starting rows.
  const std::vector<std::string> rows[] = {
      {"o..", "O..", "o*.", "o*+", "ox.", "ox+", "O*.", "o**.", "o*#", "o#."},
  };
  for (const std::string& row : rows[0]) {
    for (char key : {'w', 'a', 's', 'd'}) {
      SCOPED_TRACE(row + " " + key);
      // The row in the middle of a room, turned so that `key` walks along it.
      std::vector<std::string> room(7, std::string(7, '.'));
      for (std::size_t i = 0; i < row.size(); ++i) {
        // The player, character 0, starts at index 5 for "w" and "a" and at index 1 for "s" and
        // "d", and the rest of the row lies ahead of it. For "w", "o*+" fills rows 5, 4 and 3 of
        // column 3. Even the four characters of "o**." stay inside the 7 x 7 room.
        const int r = key == 'w'   ? 5 - static_cast<int>(i)
                      : key == 's' ? 1 + static_cast<int>(i)
                                   : 3;
        const int c = key == 'a'   ? 5 - static_cast<int>(i)
                      : key == 'd' ? 1 + static_cast<int>(i)
                                   : 3;
        room[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = row[i];
      }
      Board board = MakeBoard(room);
      Player player;
      ASSERT_TRUE(sokoban::FindPlayer(board, player));
      // The record has to be taken while the board is still unchanged, since it is what UndoMove
      // restores from. A blocked move such as "o*#" gets one too, and undoing it must leave the
      // room alone.
      const auto record = sokoban::RecordMove(board, player, key);
      ASSERT_TRUE(record.has_value());
      sokoban::MovePlayer(board, player, key);
      sokoban::UndoMove(board, *record);
      EXPECT_EQ(BoardRows(board), room);
    }
  }
  Board board = MakeBoard({"o.."});
  Player player;
  ASSERT_TRUE(sokoban::FindPlayer(board, player));
  EXPECT_FALSE(sokoban::RecordMove(board, player, 'x').has_value()) << "no move key, no record";
}

TEST(SokobanMoveTest, EachMoveKeyPushesItsWay) {
  // A box on each side of the player, with one free cell behind it: each key must push its own box
  // and leave the other three.
  const std::vector<std::string> start = {"#######", "#.....#", "#..*..#", "#.*o*.#",
                                          "#..*..#", "#.....#", "#######"};
  const struct {
    char key;
    std::vector<std::string> after;
  } cases[] = {
      {'w', {"#######", "#..*..#", "#..o..#", "#.*.*.#", "#..*..#", "#.....#", "#######"}},
      {'s', {"#######", "#.....#", "#..*..#", "#.*.*.#", "#..o..#", "#..*..#", "#######"}},
      {'a', {"#######", "#.....#", "#..*..#", "#*o.*.#", "#..*..#", "#.....#", "#######"}},
      {'d', {"#######", "#.....#", "#..*..#", "#.*.o*#", "#..*..#", "#.....#", "#######"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key));
    Board board = MakeBoard(start);
    EXPECT_TRUE(Turn(board, c.key));
    EXPECT_EQ(BoardRows(board), c.after);
  }
}

TEST(SokobanMoveTest, OtherKeysChangeNothing) {
  // MovePlayer knows only the lower-case letters, so "W" and "H" do nothing at this level.
  for (char key : {'\0', 'x', 'h', 'q', 'W', 'H', 'k', '1'}) {
    Board board = MakeBoard({"#.#", ".o.", "#.#"});
    EXPECT_FALSE(Turn(board, key)) << int(key);
    EXPECT_EQ(BoardRows(board), (std::vector<std::string>{"#.#", ".o.", "#.#"}));
  }
}

TEST(SokobanMoveTest, OutsideTheGridIsAWall) {
  Board board;
  // The area is made as large as the grid, so the last row and column have nothing stored beyond
  // them and the bounds check alone must stop the player.
  board.row_count = board.width = sokoban::kGridSize;
  const int last = sokoban::kGridSize;
  // Player in the bottom-right corner with a box above it at the top edge's far end.
  board.Set(last, last, 'o');
  // The cell above the corner is floor, so "w" is a legal step and shows that the player is
  // blocked by the edge and not stuck altogether.
  board.Set(last - 1, last, '.');
  for (char key : {'s', 'd'}) EXPECT_FALSE(Turn(board, key));
  EXPECT_TRUE(Turn(board, 'w'));
  EXPECT_EQ(board.At(last - 1, last), 'o');
  // A box on the top-left corner cannot be pushed off the grid.
  Board top;
  top.row_count = top.width = 3;
  top.Set(1, 1, '*');
  top.Set(1, 2, 'o');
  top.Set(2, 1, 'o');
  EXPECT_FALSE(Turn(top, 'a'));  // the last player, at (2, 1), walks into nothing left of it
  // With the later player replaced by a wall, the search falls back to the one at (1, 2), right
  // beside the box.
  top.Set(2, 1, '#');
  EXPECT_FALSE(Turn(top, 'a'));  // now (1, 2) pushes the box against the grid's edge
  EXPECT_EQ(top.At(1, 1), '*');
}

TEST(SokobanMoveTest, OnlyTheLastPlayerMovesAndTheOthersBlock) {
  // The player at column 3 is the last in reading order and steps to column 4; the one at column 1
  // stays.
  Board board = MakeBoard({"o.o.", "...."});
  EXPECT_TRUE(Turn(board, 'd'));
  EXPECT_EQ(BoardRows(board), (std::vector<std::string>{"o..o", "...."}));
  // The last player is the "O" at column 3. Its step left uncovers the goal as "+" and makes it an
  // "o", because column 2 is plain floor.
  Board blocked = MakeBoard({"...", "o.O"});
  EXPECT_TRUE(Turn(blocked, 'a'));
  EXPECT_EQ(BoardRows(blocked), (std::vector<std::string>{"...", "oo+"}));
  EXPECT_FALSE(Turn(blocked, 'a'));  // the other player is in the way
}

TEST(SokobanSearchTest, FindsTheLastPlayerAndWhatItStandsOn) {
  Player player;
  EXPECT_TRUE(sokoban::FindPlayer(MakeBoard({"O..", "..o"}), player));
  EXPECT_EQ(player.row, 2);
  EXPECT_EQ(player.col, 3);
  EXPECT_EQ(player.under, '.');
  // The tile under an "O" is reported as a goal, which is what the cell must become when the
  // player leaves.
  EXPECT_TRUE(sokoban::FindPlayer(MakeBoard({"o..", ".O."}), player));
  EXPECT_EQ(player.row, 2);
  EXPECT_EQ(player.col, 2);
  EXPECT_EQ(player.under, '+');
  // No player: the position found last stays, and nothing moves.
  Board none = MakeBoard({"*.+"});
  // The old row and column survive a failed search, so a caller must go by the result and not by
  // the position.
  EXPECT_FALSE(sokoban::FindPlayer(none, player));
  EXPECT_EQ(player.row, 2);
  EXPECT_FALSE(Turn(none, 'd'));
  // A player beyond the last line's width is not searched.
  EXPECT_FALSE(sokoban::FindPlayer(MakeBoard({"..o", "."}), player));
}

TEST(SokobanSearchTest, CountsOnlyLooseBoxesWithinTheWidth) {
  // Two loose boxes in the first row and one in the second make 3; the "x" already stands on a
  // goal and does not count.
  EXPECT_EQ(sokoban::CountLooseBoxes(MakeBoard({"*x+*", "O*.o"})), 3);
  EXPECT_EQ(sokoban::CountLooseBoxes(MakeBoard({"x+x", "..."})), 0);
  // The last row is two wide, so only (1, 2) and (2, 1) are counted.
  EXPECT_EQ(sokoban::CountLooseBoxes(MakeBoard({".**", "*."})), 2);  // column 3 is beyond it
  EXPECT_EQ(sokoban::CountLooseBoxes(MakeBoard({"***", ""})), 0);
}

TEST(SokobanGlyphTest, TilesAndHelpReplacements) {
  const std::pair<char, char> tiles[] = {{'#', '\xDB'}, {'.', ' '},    {' ', ' '},
                                         {'o', '\x01'}, {'O', '\x02'}, {'+', '\x04'},
                                         {'*', '\xB0'}, {'x', '\xB2'}};
  for (auto [tile, glyph] : tiles) EXPECT_EQ(sokoban::TileGlyph(tile), glyph) << tile;
  for (char other : {'\0', 'X', '?', '@', '\t', 'p'}) EXPECT_FALSE(sokoban::TileGlyph(other));

  // The help screen draws "x" with the glyph the board uses for "*", and "+" with the board's
  // glyph for "x", so the two tables cannot be merged.
  const std::pair<char, char> help[] = {{'#', '\xDB'}, {'x', '\xB0'}, {'+', '\xB2'}, {'*', '*'},
                                        {'o', 'o'},    {'O', 'O'},    {'.', '.'},    {' ', ' '}};
  for (auto [ch, glyph] : help) EXPECT_EQ(sokoban::HelpGlyph(ch), glyph) << ch;
}

class SokobanReadLevelTest : public ::testing::Test {
 protected:
  sokoban_test::DataFolder data;
};

TEST_F(SokobanReadLevelTest, PathAndShape) {
  EXPECT_EQ(sokoban::LevelPath(7), "sokoban\\lvl7.txt");
  EXPECT_EQ(sokoban::LevelPath(25), "sokoban\\lvl25.txt");
  // The last line has no line end and still counts as a row; the "\r\n" ends leave no characters
  // in the grid.
  data.File("lvl3.txt", "#####\r\n#o*+#\r\n###");
  Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(3));
  EXPECT_EQ(board.row_count, 3);
  EXPECT_EQ(board.width, 3);  // the last line's length
  // The second line is stored in full, although the width of 3 hides its last two cells from
  // BoardRows.
  EXPECT_EQ(board.At(2, 5), '#');
  EXPECT_EQ(BoardRows(board), (std::vector<std::string>{"###", "#o*", "###"}));
}

TEST_F(SokobanReadLevelTest, AnEmptyLastLineGivesWidthZero) {
  // The second "\n" ends an empty second line, which sets the width to 0. The box in row 1 then
  // goes uncounted, because no column is inside the area.
  data.File("lvl1.txt", "#o*+#\n\n");
  Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(1));
  EXPECT_EQ(board.row_count, 2);
  EXPECT_EQ(board.width, 0);
  EXPECT_EQ(sokoban::CountLooseBoxes(board), 0);
}

TEST_F(SokobanReadLevelTest, ASmallerLevelLeavesTheEarlierCells) {
  data.File("lvl1.txt", "#####\n#o**#\n#####\n");
  data.File("lvl2.txt", "##\n#o\n");
  Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(1));
  // Reading into the same board overwrites only the cells the new file supplies. The box at (2, 3)
  // and the wall at (3, 1) remain from level 1, outside the new 2 x 2 area.
  sokoban::ReadLevel(board, sokoban::LevelPath(2));
  EXPECT_EQ(board.row_count, 2);
  EXPECT_EQ(board.width, 2);
  EXPECT_EQ(board.At(2, 3), '*');
  EXPECT_EQ(board.At(3, 1), '#');
}

TEST_F(SokobanReadLevelTest, AFileLargerThanTheGridIsCutToIt) {
  std::string text;
  // Each line is 151 characters long with its "o" at column 151, and there are 130 lines, so the
  // file exceeds the grid both ways. Walls in the first line alone tell row 1 from the rest.
  for (int r = 0; r < 130; ++r) text += std::string(150, r == 0 ? '#' : '.') + "o\n";
  data.File("lvl1.txt", text);
  Board board;
  sokoban::ReadLevel(board, sokoban::LevelPath(1));
  EXPECT_EQ(board.row_count, sokoban::kGridSize);
  // The width is that of the cut line, not the 151 characters in the file; otherwise a scan by
  // width would run off the grid.
  EXPECT_EQ(board.width, sokoban::kGridSize);
  EXPECT_EQ(board.At(1, sokoban::kGridSize), '#');
  EXPECT_EQ(board.At(sokoban::kGridSize, sokoban::kGridSize), '.');
  Player player;
  EXPECT_FALSE(sokoban::FindPlayer(board, player));  // each "o" lay beyond column 100
}

TEST_F(SokobanReadLevelTest, AMissingFileEndsTheProgram) {
  Board board;
  // The error is caught by hand because its code is checked as well as its type; FAIL covers a
  // read that returns normally.
  try {
    sokoban::ReadLevel(board, sokoban::LevelPath(9));
    FAIL() << "no error";
  } catch (const con::RuntimeError& error) {
    EXPECT_EQ(error.code, 2);
  }
}

}  // namespace
