// Checks a Sokoban level's rows: the screen limits, the tiles, one player, boxes and goals, and the
// cells around the player that the file leaves to an earlier level.
#include "games/sokoban/level_check.h"

#include <algorithm>

namespace sokoban {

using grid::Cell;
using grid::Count;
using grid::LevelProblem;

namespace {

// Boxes count as walkable, so both searches below find where the player could get if every box
// were pushed aside. Walls, blanks and unknown characters stop them.
bool Walkable(char tile) {
  return tile == '.' || tile == '+' || tile == '*' || tile == 'x' || tile == 'o' || tile == 'O';
}

// The first cell on the map's edge that the player can reach, walking over floor, goals and
// boxes (which can all be pushed out of the way): from there the player, or a box pushed ahead,
// leaves the map, onto whatever an earlier level left in the grid. False when there is none.
bool OpenEdge(const std::vector<std::string>& rows, Cell player, Cell& edge) {
  // Needs at least one row; CheckLevel sees to that by calling only when it has found a player.
  // The last row's length stands for the width of the whole map.
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows.back().size());
  // Rows may differ in length: a column past the end of its row reads as a blank, which is not
  // walkable.
  auto tile = [&](int r, int c) {
    const std::string& row = rows[static_cast<std::size_t>(r - 1)];
    return c >= 1 && c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : ' ';
  };
  std::vector<std::vector<char>> seen(rows.size(), std::vector<char>(kMaxLevelCols + 2, 0));
  // Without this, a player far out in an overlong row would be marked past the end of its row in
  // seen, which is sized by the limit and not by the map.
  if (player.col > kMaxLevelCols) return false;
  std::vector<Cell> todo{player};
  seen[static_cast<std::size_t>(player.row - 1)][static_cast<std::size_t>(player.col)] = 1;
  // The list is never popped, only read on from head, so the search goes breadth first and the
  // edge cell it gives is one of those fewest steps away.
  for (std::size_t head = 0; head < todo.size(); ++head) {
    // A copy, not a reference: push_back below may move the vector's storage.
    const Cell c = todo[head];
    // The test is >= because a row longer than the last one has cells beyond width.
    if (c.row == 1 || c.row == height || c.col == 1 || c.col >= width) {
      edge = c;
      return true;
    }
    const Cell next[4] = {
        {c.row - 1, c.col}, {c.row + 1, c.col}, {c.row, c.col - 1}, {c.row, c.col + 1}};
    for (const Cell& n : next) {
      if (n.row < 1 || n.row > height || n.col < 1 || n.col > kMaxLevelCols) continue;
      char& mark = seen[static_cast<std::size_t>(n.row - 1)][static_cast<std::size_t>(n.col)];
      if (mark || !Walkable(tile(n.row, n.col))) continue;
      mark = 1;
      todo.push_back(n);
    }
  }
  return false;
}

// The squares the player can stand on: from each player on the map, over floor, goals and boxes.
std::vector<Cell> PlayerSquares(const std::vector<std::string>& rows) {
  auto tile = [&](int r, int c) {
    if (r < 1 || r > static_cast<int>(rows.size())) return ' ';
    const std::string& row = rows[static_cast<std::size_t>(r - 1)];
    return c >= 1 && c <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c - 1)] : ' ';
  };
  std::vector<std::vector<char>> seen(rows.size());
  // Columns count from 1 and are used as indices directly, so each row has one entry more than its
  // tiles.
  for (std::size_t r = 0; r < rows.size(); ++r) seen[r].assign(rows[r].size() + 1, 0);
  std::vector<Cell> todo;
  auto visit = [&](int r, int c) {
    // This must come before the lookup in seen: tile gives a blank for any position off the map,
    // so only indices that exist get past it.
    if (!Walkable(tile(r, c))) return;
    char& mark = seen[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)];
    if (mark) return;
    mark = 1;
    todo.push_back({r, c});
  };
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == 'o' || rows[r][c] == 'O')
        visit(static_cast<int>(r + 1), static_cast<int>(c + 1));
  // The result doubles as the queue: squares stay in it in the order they were found, and visit
  // appends to it while this loop runs.
  for (std::size_t head = 0; head < todo.size(); ++head) {
    const Cell c = todo[head];
    visit(c.row - 1, c.col), visit(c.row + 1, c.col), visit(c.row, c.col - 1),
        visit(c.row, c.col + 1);
  }
  return todo;
}

// The cells the redraw around the player reaches beyond the file's rows, each once, in reading
// order; only those within the largest level count.
std::vector<Cell> ShownBeyond(const std::vector<std::string>& rows) {
  std::vector<std::vector<char>> named(kMaxLevelRows + 1, std::vector<char>(kMaxLevelCols + 1, 0));
  std::vector<Cell> beyond;
  for (const Cell& p : PlayerSquares(rows)) {
    // For the single row "o" the cells (1,2), (1,3), (2,1) and (3,1) lie beyond the file, while
    // those at row or column 0 and -1 are dropped below.
    const Cell around[8] = {{p.row + 1, p.col}, {p.row + 2, p.col}, {p.row - 1, p.col},
                            {p.row - 2, p.col}, {p.row, p.col + 1}, {p.row, p.col + 2},
                            {p.row, p.col - 1}, {p.row, p.col - 2}};
    for (const Cell& c : around) {
      // Must stay ahead of the lookups in rows and named, which would otherwise be indexed out of
      // range.
      if (c.row < 1 || c.col < 1 || c.row > kMaxLevelRows || c.col > kMaxLevelCols) continue;
      const bool in_file =
          c.row <= static_cast<int>(rows.size()) &&
          c.col <= static_cast<int>(rows[static_cast<std::size_t>(c.row - 1)].size());
      char& mark = named[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
      if (in_file || mark) continue;
      mark = 1;
      beyond.push_back(c);
    }
  }
  // CheckShownCells depends on this order: it takes the last cell to be in the lowest row.
  std::sort(beyond.begin(), beyond.end(), [](const Cell& a, const Cell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return beyond;
}

}  // namespace

std::vector<LevelProblem> CheckShownCells(const std::vector<std::string>& rows) {
  std::vector<LevelProblem> problems;
  const std::vector<Cell> beyond = ShownBeyond(rows);
  if (beyond.empty()) return problems;
  // The cells are sorted by row, so the last one alone tells whether any lies under the file's
  // rows.
  const bool below = beyond.back().row > static_cast<int>(rows.size());
  problems.push_back(
      {0, Count(beyond.size(), "cell", "cells") + " that the game redraws around the player " +
              (beyond.size() == 1 ? "lies" : "lie") +
              " beyond the file, where an earlier level's tiles show: " + grid::Places(beyond) +
              "; pad the rows with blanks" + (below ? " and add a blank row below" : "")});
  return problems;
}

std::vector<std::string> PadShownCells(std::vector<std::string> rows) {
  std::size_t height = rows.size(), width = 0;
  for (const std::string& row : rows) width = std::max(width, row.size());
  // One pass is enough: the padding is blank, blanks are not walkable, and so it cannot extend the
  // player's reach. The single row "o" grows to 3 rows of 3 columns.
  for (const Cell& c : ShownBeyond(rows)) {
    height = std::max(height, static_cast<std::size_t>(c.row));
    width = std::max(width, static_cast<std::size_t>(c.col));
  }
  // Never cuts a row, since width started from the longest one.
  for (std::string& row : rows) row.resize(width, ' ');
  rows.resize(height, std::string(width, ' '));
  return rows;
}

std::vector<LevelProblem> CheckLevel(const std::vector<std::string>& rows) {
  std::vector<LevelProblem> problems;
  // The result is not looked at here, so everything below has to cope with empty and uneven rows
  // itself.
  grid::CheckShape(rows, kMaxLevelRows, kMaxLevelCols, problems);
  std::vector<Cell> players, box_cells, goal_cells;
  // Loose counts the boxes off a goal. An "x" adds to boxes and goals but not to loose, which is
  // how a level solved from the start is told apart below.
  std::size_t boxes = 0, goals = 0, loose = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r + 1);
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const int col = static_cast<int>(c + 1);
      switch (rows[r][c]) {
        case 'o':
          players.push_back({row, col});
          break;
        case 'O':
          players.push_back({row, col});
          goal_cells.push_back({row, col});
          ++goals;
          break;
        case '*':
          box_cells.push_back({row, col});
          ++boxes;
          ++loose;
          break;
        case 'x':
          box_cells.push_back({row, col});
          goal_cells.push_back({row, col});
          ++boxes;
          ++goals;
          break;
        case '+':
          goal_cells.push_back({row, col});
          ++goals;
          break;
        case '#':
        case '.':
        case ' ':
          break;
        default:
          // The cast makes a byte above 127 print as 128 to 255, not as a negative number where
          // char is signed.
          problems.push_back({row, grid::Place(row, col) + ": unknown character code " +
                                       std::to_string(static_cast<unsigned char>(rows[r][c]))});
      }
    }
  }
  // The remaining problems, such as 0 players or no box, would only repeat that there are no rows.
  if (rows.empty()) return problems;
  if (players.empty()) problems.push_back({0, "0 players, not 1"});
  if (players.size() > 1)
    problems.push_back({players[0].row, std::to_string(players.size()) +
                                            " players, not 1: " + grid::Places(players)});
  Cell edge;
  // The scan above runs in reading order, so back() is the last player in it, the same one that
  // Solve starts from.
  if (!players.empty() && OpenEdge(rows, players.back(), edge))
    problems.push_back({edge.row, "the player can reach the edge at " +
                                      grid::Place(edge.row, edge.col) +
                                      ": the player, or a box pushed there, can leave the map"});
  if (boxes < 1) problems.push_back({0, "no box"});
  // With no boxes and no goals the counts are equal and this is skipped; the test for boxes in the
  // other branch then keeps such a level from being called solved. Here at least one count is
  // above 0, so the list of places is never empty.
  if (boxes != goals) {
    std::string where;
    if (boxes > 0) where += (boxes == 1 ? "box at " : "boxes at ") + grid::Places(box_cells);
    if (goals > 0)
      where += std::string(where.empty() ? "" : "; ") + (goals == 1 ? "goal at " : "goals at ") +
               grid::Places(goal_cells);
    problems.push_back(
        {0, Count(boxes, "box", "boxes") + " and " + Count(goals, "goal", "goals") + ": " + where});
  } else if (boxes > 0 && loose == 0) {
    problems.push_back({0,
                        "every box stands on a goal already: the game counts the level solved "
                        "at the first key"});
  }
  return problems;
}

std::vector<LevelProblem> CheckLevelLine(const std::vector<std::string>& rows, int level) {
  std::vector<LevelProblem> problems;
  if (rows.empty()) return problems;
  const std::string line = "Level: " + std::to_string(level);
  const std::string& first = rows.front();
  // Stops at the shorter of the two: "Level: 7" covers 8 columns and "Level: 12" covers 9, so the
  // same first row can pass for one level number and not for another.
  for (std::size_t c = 0; c < first.size() && c < line.size(); ++c) {
    if (first[c] == ' ') continue;
    problems.push_back({1, grid::Place(1, static_cast<int>(c + 1)) + ": \"" +
                               std::string(1, first[c]) + "\" under the level line \"" + line +
                               "\", which covers columns 1 to " + std::to_string(line.size()) +
                               "; keep them blank"});
    // The first covered tile is enough, since the message already names the whole range to keep
    // blank.
    break;
  }
  return problems;
}

}  // namespace sokoban
