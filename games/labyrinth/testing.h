// Steps of Labirint and its cheat prompt that only the tests call on their own: the game runs them
// inside larger ones.
#pragma once

#include <string_view>

#include "games/labyrinth/cheat.h"
#include "games/labyrinth/maze.h"

namespace labyrinth {

// Which word a typed line is: capital letters are made small, nothing is trimmed.
Cheat MatchCheat(std::string_view typed);

// The cell's character; every cell outside the H x W area counts as a wall.
char CellAt(const Maze& maze, int row, int col);

}  // namespace labyrinth
