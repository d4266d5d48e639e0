// Checks a labyrinth level's rows: the screen limits, one start, closed walls, reachable diamonds.
#include "games/labyrinth/level_check.h"

#include <deque>
#include <utility>

#include "games/labyrinth/maze.h"

namespace labyrinth {

using grid::Cell;
using grid::LevelProblem;
using grid::Place;

// Works in two stages: shape, characters and counts are collected together, and the walk from the
// start runs only if none of them failed. A level with an early problem therefore gets no report
// on its edge or unreachable diamonds.
std::vector<LevelProblem> CheckLevel(const std::vector<std::string>& rows) {
  std::vector<LevelProblem> problems;
  grid::CheckShape(rows, kMaxLevelRows, kMaxLevelCols, problems);
  const int height = static_cast<int>(rows.size());
  // Without rows, rows.back() below would be undefined.
  if (height < 1) return problems;
  const int width = static_cast<int>(rows.back().size());

  std::vector<Cell> starts;
  int diamonds = 0;
  for (int r = 0; r < height; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < row.size(); ++c) {
      char ch = row[c];
      if (ch == kPlayer) {
        // Positions are stored from 1, as the reports print them, and turned back to indices from
        // 0 for the flood.
        starts.push_back({r + 1, static_cast<int>(c + 1)});
      } else if (ch == kDiamond) {
        ++diamonds;
      } else if (ch != kWall && ch != kFloor && ch != kGround) {
        // The cast keeps codes above 127 positive where char is signed: byte 0xDB is reported as
        // 219, not -37.
        problems.push_back({r + 1, Place(r + 1, static_cast<int>(c + 1)) +
                                       ": unknown character code " +
                                       std::to_string(static_cast<unsigned char>(ch))});
      }
    }
  }
  // Row 0 marks a problem that belongs to no single row.
  if (starts.empty()) problems.push_back({0, "0 starts \"o\", not 1"});
  if (starts.size() > 1)
    problems.push_back({starts[0].row, std::to_string(starts.size()) +
                                           " starts \"o\", not 1: " + grid::Places(starts)});
  if (diamonds < 1) problems.push_back({0, "no diamond \"+\""});
  // The flood relies on this return: it takes starts[0] as the only start and indexes each row up
  // to the last row's width.
  if (!problems.empty()) return problems;

  // Flood the cells the player can walk to from the start.
  const int start_row = starts[0].row - 1, start_col = starts[0].col - 1;
  auto at = [&](int r, int c) {
    return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  // One flat array, row after row: with width 79, cell (2, 3) is element 2 * 79 + 3 = 161.
  std::vector<char> seen(static_cast<std::size_t>(height * width), 0);
  auto mark = [&](int r, int c) -> char& { return seen[static_cast<std::size_t>(r * width + c)]; };
  std::deque<std::pair<int, int>> queue{{start_row, start_col}};
  // Cells are marked when queued, not when taken out, so none is queued twice and the loop ends.
  mark(start_row, start_col) = 1;
  bool reported_edge = false;
  while (!queue.empty()) {
    auto [r, c] = queue.front();
    queue.pop_front();
    // One open edge is enough to report; a gap would otherwise repeat the problem for each border
    // cell reached.
    if (!reported_edge && (r == 0 || c == 0 || r == height - 1 || c == width - 1)) {
      problems.push_back({r + 1, "the player can reach the edge at " + Place(r + 1, c + 1)});
      reported_edge = true;
    }
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : steps) {
      int nr = r + step[0], nc = c + step[1];
      if (nr < 0 || nc < 0 || nr >= height || nc >= width) continue;
      // Uses the same Walkable as Move, so the check and the game agree on where the player can
      // go; blank ground stops the flood just as a wall does.
      if (mark(nr, nc) || !Walkable(at(nr, nc))) continue;
      mark(nr, nc) = 1;
      queue.emplace_back(nr, nc);
    }
  }
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (at(r, c) == kDiamond && !mark(r, c))
        problems.push_back({r + 1, "diamond at " + Place(r + 1, c + 1) + " cannot be reached"});
  return problems;
}

}  // namespace labyrinth
