// The tic-tac-toe board without a screen: the winning lines and where numbers and signs are drawn.
#include "games/tictactoe/board.h"

#include <array>

#include "console/console.h"

namespace tictactoe {

namespace {

// Rows, columns, then the two diagonals.
constexpr std::array<Cells, 8> kLines = {0x0E, 0x70, 0x380, 0x92, 0x124, 0x248, 0x222, 0xA8};

// Turns a cell 1-9 into a column 0-2, as Row does for the row: cell 6 is column 2 of row 1.
int Column(int cell) {
  return (cell - 1) % 3;
}
int Row(int cell) {
  return (cell - 1) / 3;
}

}  // namespace

bool HasLine(Cells cells) {
  for (Cells line : kLines) {
    // Further cells do no harm: 1, 2, 3 and 5 make 0x2E, and masked with 0x0E that leaves the
    // whole top row.
    if ((cells & line) == line) return true;
  }
  return false;
}

Point NumberPosition(int cell) {
  int c = Column(cell), r = Row(cell);
  // The first column and row have no grid line before them and need no gap. Cell 5 gives (522,
  // 202), just past the lines at 520 and 200.
  return {420 + 100 * c + (c > 0 ? 2 : 0), 100 + 100 * r + (r > 0 ? 2 : 0)};
}

Point SignPosition(int cell) {
  return {460 + 100 * Column(cell), 140 + 100 * Row(cell)};
}

Entry ReadEntry(std::string_view line, std::int32_t& number) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t start = line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return Entry::kEmpty;
  // When the word runs to the end of the line, the count becomes a huge number and substr cuts it
  // to what is left.
  const std::string_view word = line.substr(start, line.find_first_of(kBlanks, start) - start);
  return con::ParseInt(word, number) ? Entry::kNumber : Entry::kNoNumber;
}

std::string BoardText(Cells first, char first_sign, Cells second, char second_sign) {
  std::string text = "Ploca krizic kruzica:";
  for (int cell = 1; cell <= 9; ++cell) {
    text += cell == 1 ? " polje " : ", polje ";
    text += static_cast<char>('0' + cell);
    text += ": ";
    if (first & Bit(cell))
      text += first_sign;
    else if (second & Bit(cell))
      text += second_sign;
    else
      text += "prazno";
  }
  return text;
}

}  // namespace tictactoe
