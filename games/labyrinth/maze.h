// The labyrinth's grid and the rules that need no screen: glyphs, keys, moves, the diamond count.
#pragma once

#include <optional>
#include <string>

#include "games/grid/grid.h"

namespace labyrinth {

using grid::kGridSize;

// The map characters.
constexpr char kWall = '#';
constexpr char kFloor = '.';
constexpr char kGround = ' ';
constexpr char kDiamond = '+';
constexpr char kPlayer = 'o';

// The map grid with its size. It starts as outside ground, so cells that no file has supplied
// draw blank and block the player.
struct Maze : grid::Grid {
  Maze() : Grid(kGround) {}
  int height = 0;  // H: lines read from the level file
  int width = 0;   // W: length of the last line read
};

// Whether (row, col) lies in the H x W area that is drawn, scanned and counted.
bool InArea(const Maze& maze, int row, int col);

// The byte a map character is drawn with, or nothing for a character outside the glyph table.
std::optional<char> Glyph(char cell);

// The help file's one replacement: "#" is the full block, like the map's walls.
char HelpGlyph(char ch);

// Scans the area row by row; every "o" found overwrites the position, so the last one wins.
// Returns false (position unchanged) when there is none.
bool FindPlayer(const Maze& maze, int& row, int& col);

// The cell's character; every cell outside the H x W area counts as a wall.
char CellAt(const Maze& maze, int row, int col);

// Floor and diamonds are the only cells the player may step on.
bool Walkable(char cell);

// Moves the player at (row, col) one cell for "w", "s", "d" or "a" when the target is walkable:
// the target becomes "o", the old cell ".". Returns whether the player moved.
bool Move(Maze& maze, int row, int col, char key);

// The "+" cells left in the area.
int CountDiamonds(const Maze& maze);

// " Level: 1   Health: 100": written over the start of the first map row.
std::string StatusLine(int level, int health);

}  // namespace labyrinth
