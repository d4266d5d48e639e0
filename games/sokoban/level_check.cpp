// Checks a Sokoban level's rows: the screen limits, the tiles, one player, boxes and goals.
#include "games/sokoban/level_check.h"

namespace sokoban {

using grid::Cell;
using grid::Count;
using grid::LevelProblem;

std::vector<LevelProblem> CheckLevel(const std::vector<std::string>& rows) {
  std::vector<LevelProblem> problems;
  grid::CheckShape(rows, kMaxLevelRows, kMaxLevelCols, problems);
  std::vector<Cell> players;
  std::size_t boxes = 0, goals = 0;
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
          ++goals;
          break;
        case '*':
          ++boxes;
          break;
        case 'x':
          ++boxes;
          ++goals;
          break;
        case '+':
          ++goals;
          break;
        case '#':
        case '.':
        case ' ':
          break;
        default:
          problems.push_back({row, grid::Place(row, col) + ": unknown character code " +
                                       std::to_string(static_cast<unsigned char>(rows[r][c]))});
      }
    }
  }
  if (rows.empty()) return problems;
  if (players.empty()) problems.push_back({0, "0 players, not 1"});
  if (players.size() > 1)
    problems.push_back({players[0].row, std::to_string(players.size()) +
                                            " players, not 1: " + grid::Places(players)});
  if (boxes < 1) problems.push_back({0, "no box"});
  if (boxes != goals)
    problems.push_back({0, Count(boxes, "box", "boxes") + " and " + Count(goals, "goal", "goals")});
  return problems;
}

}  // namespace sokoban
