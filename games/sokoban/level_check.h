// Checks a Sokoban level's rows: the screen limits, the tiles, one player, boxes and goals, and the
// cells around the player that the file leaves to an earlier level.
#pragma once

#include <string>
#include <vector>

#include "games/grid/level_check.h"

namespace sokoban {

// The board and its message line fit 80 x 25.
using grid::kMaxLevelCols;
using grid::kMaxLevelRows;

// What is wrong with a level, one problem each; empty when the level is sound: 1 to 23 rows of
// one width from 1 to 79, only the tile characters, exactly one player ("o" or "O"), no way for
// the player to the map's edge, at least one box, as many goals as boxes (or where they all
// are) and at least one box off a goal. Whether it can be solved is the solver's question.
std::vector<grid::LevelProblem> CheckLevel(const std::vector<std::string>& rows);

// The cells the game redraws around the player (one and two squares up, down, left and right of
// any square the player can reach, walking over boxes as over floor) that lie beyond the file's
// rows: the board is never cleared, so an earlier level's tiles show there. Only cells a level of
// at most kMaxLevelRows x kMaxLevelCols can write count; beyond them no checked level left any.
// One problem naming them, or none. Rows shorter than the last one are CheckLevel's.
std::vector<grid::LevelProblem> CheckShownCells(const std::vector<std::string>& rows);
// The rows padded with blanks, every row to one width and blank rows below, so that the file
// writes every cell the redraw around the player reaches (those CheckShownCells would name).
std::vector<std::string> PadShownCells(std::vector<std::string> rows);

// "Level: N" is written over the first row: what stands under it (the first such cell).
std::vector<grid::LevelProblem> CheckLevelLine(const std::vector<std::string>& rows, int level);

}  // namespace sokoban
