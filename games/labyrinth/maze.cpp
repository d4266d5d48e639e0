// The labyrinth's grid and the rules that need no screen: glyphs, keys, moves, the diamond count.
#include "games/labyrinth/maze.h"

namespace labyrinth {

// Tests the loaded level's size, not the grid's: cells beyond it may still hold an earlier, larger
// level.
bool InArea(const Maze& maze, int row, int col) {
  return row >= 1 && row <= maze.height && col >= 1 && col <= maze.width;
}

char CellAt(const Maze& maze, int row, int col) {
  return InArea(maze, row, col) ? maze.At(row, col) : kWall;
}

// For an unknown cell nothing is written and the cursor stays, so the rest of a drawn row shifts
// one column left.
std::optional<char> Glyph(char cell) {
  switch (cell) {
    case kWall:
      return '\xDB';
    case kFloor:
    case kGround:
      return ' ';
    case kDiamond:
      return '\x04';
    case kPlayer:
      return '\x01';
    default:
      return std::nullopt;
  }
}

char HelpGlyph(char ch) {
  return ch == kWall ? '\xDB' : ch;
}

// With several players the last in reading order wins; with none, `row` and `col` keep their old
// values.
bool FindPlayer(const Maze& maze, int& row, int& col) {
  bool found = false;
  for (int r = 1; r <= maze.height; ++r)
    for (int c = 1; c <= maze.width; ++c)
      if (maze.At(r, c) == kPlayer) {
        row = r;
        col = c;
        found = true;
      }
  return found;
}

// kGround is drawn as a blank just like kFloor, yet it blocks the player.
bool Walkable(char cell) {
  return cell == kFloor || cell == kDiamond;
}

bool Move(Maze& maze, int row, int col, char key) {
  int to_row = row, to_col = col;
  switch (key) {
    case 'w':
      --to_row;
      break;
    case 's':
      ++to_row;
      break;
    case 'd':
      ++to_col;
      break;
    case 'a':
      --to_col;
      break;
    default:
      return false;
  }
  if (!InArea(maze, row, col) || !Walkable(CellAt(maze, to_row, to_col))) return false;
  // Overwriting a diamond is what collects it: CountDiamonds then finds one fewer.
  maze.Set(to_row, to_col, kPlayer);
  // The caller's position stays the old one, so LABIRINT redraws that cell and its four
  // neighbours.
  maze.Set(row, col, kFloor);
  return true;
}

int CountDiamonds(const Maze& maze) {
  int count = 0;
  for (int r = 1; r <= maze.height; ++r)
    for (int c = 1; c <= maze.width; ++c)
      if (maze.At(r, c) == kDiamond) ++count;
  return count;
}

std::string StatusLine(int level, int health) {
  return " Level: " + std::to_string(level) + "   Health: " + std::to_string(health);
}

}  // namespace labyrinth
