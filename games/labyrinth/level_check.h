// Checks a labyrinth level's rows: the screen limits, one start, closed walls, reachable diamonds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace labyrinth {

// The map, the status line over its first row and the message line below it fit 80 x 25, and a
// map never reaches the last column (a glyph there would wrap the line).
constexpr int kMaxLevelRows = 23;
constexpr int kMaxLevelCols = 79;

// A level file's text split into rows the way the game reads it: a line end (13 10, 10 or 13)
// after the last row adds no row, and a code 26 ends the file.
std::vector<std::string> SplitRows(std::string_view text);

// What is wrong with a level, one sentence per problem; empty when the level is sound: 1 to 23
// rows of one width from 1 to 79, only "#", ".", " ", "+" and "o", exactly one "o", at least one
// "+", every cell the player can reach away from the edge of the map, every "+" reachable.
std::vector<std::string> CheckLevel(const std::vector<std::string>& rows);

}  // namespace labyrinth
