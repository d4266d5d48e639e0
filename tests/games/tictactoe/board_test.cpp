// The board rules: which cell sets hold a line, and where numbers and signs are drawn.
#include "games/tictactoe/board.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using tictactoe::Cells;
using tictactoe::Point;

// ORs one bit per cell, so order and repeats in the list don't matter and an empty list gives 0.
// Bit n stands for cell n: {1, 2, 3} becomes 2 | 4 | 8 = 0xe.
Cells Set(std::initializer_list<int> cells) {
  Cells set = 0;
  for (int cell : cells) set |= tictactoe::Bit(cell);
  return set;
}

TEST(BoardLines, EveryRowColumnAndDiagonalWins) {
  // The rows, the columns, then the two diagonals, with cells numbered from left to right and top
  // to bottom. Each mask holds its three cells alone, so every line has to be recognised on its
  // own.
  for (auto line : {Set({1, 2, 3}), Set({4, 5, 6}), Set({7, 8, 9}), Set({1, 4, 7}), Set({2, 5, 8}),
                    Set({3, 6, 9}), Set({1, 5, 9}), Set({3, 5, 7})}) {
    EXPECT_TRUE(tictactoe::HasLine(line)) << std::hex << line;
  }
}

TEST(BoardLines, SetsWithoutAWholeLine) {
  struct Case {
    Cells cells;
    bool wins;
  };
  // The losing sets are near misses: {2, 4, 5, 7} lacks 8 for the middle column, 6 for the middle
  // row, 3 for a diagonal and 1 for the left column. The winning ones show that extra cells don't
  // hide a line.
  const Case cases[] = {
      {Set({}), false},
      {Set({1, 2}), false},
      {Set({1, 2, 4}), false},  // three cells, no line
      {Set({3, 4, 5}), false},  // next to each other by number, not on the board
      {Set({6, 7, 8}), false},
      {Set({1, 3, 4, 8, 9}), false},  // a full board's five signs without a line
      {Set({2, 4, 5, 7}), false},
      {Set({1, 3, 6, 8, 9}), true},  // a line among five cells
      {Set({1, 2, 3, 4, 5, 6, 7, 8, 9}), true},
      {static_cast<Cells>(0x1), false},  // bit 0 is no cell
      {static_cast<Cells>(0x7), false},  // bits 0-2: cells 1 and 2 only
  };
  // Hex makes a failing mask readable bit by bit: {3, 4, 5} prints as 38, bits 3 to 5.
  for (const Case& c : cases) EXPECT_EQ(tictactoe::HasLine(c.cells), c.wins) << std::hex << c.cells;
}

TEST(BoardText, EachCellWithItsSignOrEmpty) {
  const std::string empty =
      "Ploca krizic kruzica: polje 1: prazno, polje 2: prazno, polje 3: prazno, polje 4: prazno, "
      "polje 5: prazno, polje 6: prazno, polje 7: prazno, polje 8: prazno, polje 9: prazno";
  EXPECT_EQ(tictactoe::BoardText(0, 'X', 0, 'O'), empty);
  EXPECT_EQ(tictactoe::BoardText(Set({5}), 'X', 0, 'O'),
            "Ploca krizic kruzica: polje 1: prazno, polje 2: prazno, polje 3: prazno, polje 4: "
            "prazno, polje 5: X, polje 6: prazno, polje 7: prazno, polje 8: prazno, polje 9: "
            "prazno");
  // Each player's own sign, whichever it is; the corners and the last cell too.
  EXPECT_EQ(tictactoe::BoardText(Set({1, 9}), 'O', Set({3, 7}), 'X'),
            "Ploca krizic kruzica: polje 1: O, polje 2: prazno, polje 3: X, polje 4: prazno, "
            "polje 5: prazno, polje 6: prazno, polje 7: X, polje 8: prazno, polje 9: O");
  // A drawn board: all nine cells are taken, so "prazno" must not appear, and neither sign has a
  // line.
  EXPECT_EQ(tictactoe::BoardText(Set({1, 2, 6, 7, 9}), 'X', Set({3, 4, 5, 8}), 'O'),
            "Ploca krizic kruzica: polje 1: X, polje 2: X, polje 3: O, polje 4: O, polje 5: O, "
            "polje 6: X, polje 7: X, polje 8: O, polje 9: X");
}

// Signs step evenly by 100 both ways, but numbers step by 102 and then 100, so one factor can't
// place them. Cell 6, third column and second row, has its sign at 460 + 200, 140 + 100 and its
// number at 622, 202.
TEST(BoardPositions, NumbersAndSignsAtTheirCells) {
  struct Case {
    int cell;
    Point number, sign;
  };
  const Case cases[] = {
      {1, {420, 100}, {460, 140}}, {2, {522, 100}, {560, 140}}, {3, {622, 100}, {660, 140}},
      {4, {420, 202}, {460, 240}}, {5, {522, 202}, {560, 240}}, {6, {622, 202}, {660, 240}},
      {7, {420, 302}, {460, 340}}, {8, {522, 302}, {560, 340}}, {9, {622, 302}, {660, 340}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tictactoe::NumberPosition(c.cell), c.number) << "cell " << c.cell;
    EXPECT_EQ(tictactoe::SignPosition(c.cell), c.sign) << "cell " << c.cell;
  }
}

// A number may have blanks around it and one sign before it. Text after a blank is dropped, so "5
// 7" reads as 5, while "5x" is no number at all.
TEST(ReadEntry, EmptyNumberOrNone) {
  using tictactoe::Entry;
  struct Case {
    const char* line;
    Entry entry;
    std::int32_t number;  // when a number
  } cases[] = {
      {"", Entry::kEmpty, 0},
      {"   ", Entry::kEmpty, 0},
      {" \t ", Entry::kEmpty, 0},
      {"5", Entry::kNumber, 5},
      {"  5  ", Entry::kNumber, 5},
      {"\t7", Entry::kNumber, 7},
      {"5 7", Entry::kNumber, 5},
      {"+3", Entry::kNumber, 3},
      {"-4", Entry::kNumber, -4},
      {"12", Entry::kNumber, 12},
      {"2147483647", Entry::kNumber, 2147483647},
      {"x 5", Entry::kNoNumber, 0},
      {"5x", Entry::kNoNumber, 0},
      {"+-5", Entry::kNoNumber, 0},
      {"2147483648", Entry::kNoNumber, 0},
      {"-", Entry::kNoNumber, 0},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so a number left by the case before can't pass for this one's
    // result.
    std::int32_t number = 0;
    EXPECT_EQ(tictactoe::ReadEntry(c.line, number), c.entry) << '"' << c.line << '"';
    // Without a number the variable must still be 0: clamping "2147483648" to 2147483647 would
    // fail here.
    EXPECT_EQ(number, c.entry == Entry::kNumber ? c.number : 0) << c.line;
  }
}

}  // namespace
