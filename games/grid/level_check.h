// The pieces of both grid games' level checks: the screen limits a level keeps, rows as the games
// read them, and the wording of the problems.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grid {

// A level and the message line below it fit the 80 x 25 console: with 24 rows the message line
// would be row 25, where the cheat prompt's line ends would scroll the map; and a row never
// reaches the last column, where a glyph would wrap the line.
constexpr int kMaxLevelRows = 23;
constexpr int kMaxLevelCols = 79;

// One thing wrong with a level file; `row` is its line (0 when the problem has no one place).
struct LevelProblem {
  int row = 0;
  std::string what;
};

// A level file's text split into rows the way the games read it: a line end (13 10, 10 or 13)
// after the last row adds no row, and a code 26 ends the file.
std::vector<std::string> SplitRows(std::string_view text);

// "1 goal", "2 goals", "0 goals".
std::string Count(std::size_t n, std::string_view one, std::string_view many);

// A cell for a message, counted from 1: "row 2 column 5".
std::string Place(int row, int col);

// Where a character stands in a level, counted from 1.
struct Cell {
  int row = 0;
  int col = 0;
};

// "row 2 column 2, row 4 column 2": the first five places, then how many more.
std::string Places(const std::vector<Cell>& cells);

// The shape both games' levels keep: 1 to `max_rows` rows, all as long as the last one, which is
// 1 to `max_cols` characters. Adds what is wrong to `problems`.
void CheckShape(const std::vector<std::string>& rows, int max_rows, int max_cols,
                std::vector<LevelProblem>& problems);

}  // namespace grid
