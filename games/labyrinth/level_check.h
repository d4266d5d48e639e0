// Checks a labyrinth level's rows: the screen limits, one start, closed walls, reachable diamonds.
#pragma once

#include <string>
#include <vector>

#include "games/grid/level_check.h"

namespace labyrinth {

// The map, the status line over its first row and the message line below it fit 80 x 25.
using grid::kMaxLevelCols;
using grid::kMaxLevelRows;

// What is wrong with a level, one problem each; empty when the level is sound: 1 to 23 rows of
// one width from 1 to 79, only "#", ".", " ", "+" and "o", exactly one "o", at least one "+",
// every cell the player can reach away from the edge of the map, every "+" reachable.
std::vector<grid::LevelProblem> CheckLevel(const std::vector<std::string>& rows);

}  // namespace labyrinth
