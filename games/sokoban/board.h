// The Sokoban board and the rules that need no screen: tiles, keys, the player search, the push
// table and the box count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/grid/grid.h"

namespace sokoban {

using grid::kGridSize;
constexpr int kLastLevel = 25;

// The grid of one game, changed in place by moves and overwritten (never cleared) by loads. Its
// cells hold 0 (no tile) until a level file reaches them.
struct Board : grid::Grid {
  Board() : Grid('\0') {}
  std::int16_t row_count = 0;  // lines of the last level file read
  std::int16_t width = 0;      // length of that file's last line
};

// Where the turn's search last found the player. Row and column 0 mean "never found": every
// cell around that position lies outside the grid.
struct Player {
  std::int16_t row = 0;
  std::int16_t col = 0;
  char under = '.';  // what the player's cell turns into when the player leaves it
};

// The byte written to the console for a tile, or nothing for a character outside the alphabet.
std::optional<char> TileGlyph(char tile);
// The help file's own replacements: "#" full block, "x" light shade, "+" dark shade.
char HelpGlyph(char ch);

// Reads the level file at `path` into the board, cutting it to the grid, and sets row count and
// width.
void ReadLevel(Board& board, std::string_view path);
// A fresh board holding `rows` (each within the grid), with their row count and last width, as
// if they had been read from a level file: for the tools and tests that make levels in memory.
Board BoardFromRows(const std::vector<std::string>& rows);

// Scans row count by width in reading order; the last player cell wins. Returns false (and leaves
// `player` as it was) when there is none.
bool FindPlayer(const Board& board, Player& player);
// Applies a move key ("w", "a", "s", "d") to the player found at `player` by the push table.
// Returns whether the board changed; any other key changes nothing.
bool MovePlayer(Board& board, const Player& player, char key);
// Boxes not on a goal within row count by width.
int CountLooseBoxes(const Board& board);

// What a move changed, for taking it back: the three cells in a row from the player's cell the
// way it went (the player's, the one it stepped on, the one beyond, where a pushed box went), as
// they were before.
struct MoveRecord {
  std::int16_t row = 0, col = 0;  // the player's cell before the move
  std::int8_t drow = 0, dcol = 0;
  char was[3] = {};
};
// The record of the move `key` would make from `player` now: to be taken before MovePlayer.
// Nothing for a key that is no move key.
std::optional<MoveRecord> RecordMove(const Board& board, const Player& player, char key);
// Puts back the cells as they were before the recorded move.
void UndoMove(Board& board, const MoveRecord& record);

}  // namespace sokoban
