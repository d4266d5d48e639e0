// What the two grid games, Labirint and Sokoban, share in play: the grid, the turn key, the help
// screen and the cheat words' effects on the level sequence.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "console/failure.h"
#include "games/labyrinth/cheat.h"

namespace grid {

constexpr int kGridSize = 100;  // rows and columns of the grid, numbered from 1

// The map of one game, overwritten (never cleared) by loads: a smaller level leaves the cells it
// does not reach as an earlier level left them.
class Grid {
 public:
  explicit Grid(char fill) {
    for (auto& row : cells_) row.fill(fill);
  }
  static bool InGrid(int row, int col) {
    return row >= 1 && row <= kGridSize && col >= 1 && col <= kGridSize;
  }
  // A cell outside the grid reads as a wall, so nothing ever walks or pushes off it.
  char At(int row, int col) const {
    return InGrid(row, col) ? cells_[Index(row)][Index(col)] : '#';
  }
  // Writes outside the grid are dropped: the grid cannot hold them.
  void Set(int row, int col, char ch) {
    if (InGrid(row, col)) cells_[Index(row)][Index(col)] = ch;
  }
  // Row `row` from column 1 on, as far as `text` and the grid reach.
  void SetRow(int row, std::string_view text) {
    if (row < 1 || row > kGridSize) return;
    std::copy_n(text.begin(), std::min(text.size(), cells_[0].size()), cells_[Index(row)].begin());
  }

 private:
  static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
  std::array<std::array<char, kGridSize>, kGridSize> cells_;
};

// The size of a level as read: its rows, and the length of the last one.
struct LevelSize {
  int height = 0;
  int width = 0;
};

// Reads a level file over the grid as both games read it: line r into row r from column 1, at
// most kGridSize rows of at most kGridSize characters. The rest of a longer line is skipped and
// the lines after the last row the grid holds are not read, so a file of any size loads as fast
// as a level (the text file stops at its own bound too). `row_read`, when given, gets each row's
// characters as stored. A failure is reported at the caller's place.
LevelSize ReadLevel(std::string_view path, Grid& grid,
                    void (*row_read)(std::string_view row) = nullptr,
                    con::Where where = con::Where::current());

// The turn key: an arrow's second code becomes its move letter, then capitals become small.
char TranslateKey(int key);

// Opens the help file, clears the screen and writes each line whole, character by character
// through `glyph`, each followed by a line end. Opening first means a missing file leaves the
// screen as it was when the program ends. A failure is reported at the caller's place, so each
// game's help has its own.
void ShowHelp(std::string_view path, char (*glyph)(char), con::Where where = con::Where::current());

// A cheat word's effect on the level sequence, the same in both games: "zup" loads the next
// level, "bluvotanek" and "y##" jump past level 25, "tesd" goes back to level 1 and "vob" to the
// level before. The other words change nothing.
void ApplyCheat(labyrinth::Cheat cheat, int& level, bool& load);

}  // namespace grid
