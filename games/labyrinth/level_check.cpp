// Checks a labyrinth level's rows: the screen limits, one start, closed walls, reachable diamonds.
#include "games/labyrinth/level_check.h"

#include <deque>
#include <utility>

#include "games/labyrinth/maze.h"

namespace labyrinth {

std::vector<std::string> SplitRows(std::string_view text) {
  std::vector<std::string> rows;
  std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = text.size();
    rows.emplace_back(text.substr(pos, stop - pos));
    pos = stop;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return rows;
}

std::vector<std::string> CheckLevel(const std::vector<std::string>& rows) {
  std::vector<std::string> problems;
  const int height = static_cast<int>(rows.size());
  if (height < 1 || height > kMaxLevelRows)
    problems.push_back(std::to_string(height) + " rows, not 1 to " + std::to_string(kMaxLevelRows));
  if (height < 1) return problems;
  const int width = static_cast<int>(rows.back().size());
  if (width < 1 || width > kMaxLevelCols)
    problems.push_back("width " + std::to_string(width) + ", not 1 to " +
                       std::to_string(kMaxLevelCols));

  int starts = 0, diamonds = 0, start_row = 0, start_col = 0;
  for (int r = 0; r < height; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r)];
    if (static_cast<int>(row.size()) != width)
      problems.push_back("row " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                         " characters, the last row " + std::to_string(width));
    for (std::size_t c = 0; c < row.size(); ++c) {
      char ch = row[c];
      if (ch == kPlayer) {
        ++starts;
        start_row = r;
        start_col = static_cast<int>(c);
      } else if (ch == kDiamond) {
        ++diamonds;
      } else if (ch != kWall && ch != kFloor && ch != kGround) {
        problems.push_back("row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                           ": unknown character code " +
                           std::to_string(static_cast<unsigned char>(ch)));
      }
    }
  }
  if (starts != 1) problems.push_back(std::to_string(starts) + " starts \"o\", not 1");
  if (diamonds < 1) problems.push_back("no diamond \"+\"");
  if (!problems.empty()) return problems;

  // Flood the cells the player can walk to from the start.
  auto at = [&](int r, int c) {
    return rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  std::vector<char> seen(static_cast<std::size_t>(height * width), 0);
  auto mark = [&](int r, int c) -> char& { return seen[static_cast<std::size_t>(r * width + c)]; };
  std::deque<std::pair<int, int>> queue{{start_row, start_col}};
  mark(start_row, start_col) = 1;
  bool reported_edge = false;
  while (!queue.empty()) {
    auto [r, c] = queue.front();
    queue.pop_front();
    if (!reported_edge && (r == 0 || c == 0 || r == height - 1 || c == width - 1)) {
      problems.push_back("the player can reach the edge at row " + std::to_string(r + 1) +
                         " column " + std::to_string(c + 1));
      reported_edge = true;
    }
    const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : steps) {
      int nr = r + step[0], nc = c + step[1];
      if (nr < 0 || nc < 0 || nr >= height || nc >= width) continue;
      if (mark(nr, nc) || !Walkable(at(nr, nc))) continue;
      mark(nr, nc) = 1;
      queue.emplace_back(nr, nc);
    }
  }
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (at(r, c) == kDiamond && !mark(r, c))
        problems.push_back("diamond at row " + std::to_string(r + 1) + " column " +
                           std::to_string(c + 1) + " cannot be reached");
  return problems;
}

}  // namespace labyrinth
