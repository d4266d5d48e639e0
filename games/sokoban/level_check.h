// Checks a Sokoban level's rows: the screen limits, the tiles, one player, boxes and goals.
#pragma once

#include <string>
#include <vector>

#include "games/grid/level_check.h"

namespace sokoban {

// The board and its message line fit 80 x 25.
using grid::kMaxLevelCols;
using grid::kMaxLevelRows;

// What is wrong with a level, one problem each; empty when the level is sound: 1 to 23 rows of
// one width from 1 to 79, only the tile characters, exactly one player ("o" or "O"), at least
// one box and as many goals as boxes. Whether it can be solved is the solver's question.
std::vector<grid::LevelProblem> CheckLevel(const std::vector<std::string>& rows);

}  // namespace sokoban
