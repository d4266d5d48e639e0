// The pieces of both grid games' level checks: rows as the games read them, the shape of a level
// and the wording of the problems.
#include "games/grid/level_check.h"

namespace grid {

std::vector<std::string> SplitRows(std::string_view text) {
  std::vector<std::string> rows;
  // The text is cut at the first code 26 before any splitting, so line ends after it cannot add
  // rows.
  std::size_t end = text.find('\x1A');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", pos);
    if (stop == std::string_view::npos) stop = text.size();
    rows.emplace_back(text.substr(pos, stop - pos));
    pos = stop;
    // 13 then 10 is passed as one line end, but 10 then 13 counts as two: "a", 13, 10, 13, 10, "b"
    // gives "a", an empty row and "b".
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return rows;
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string Place(int row, int col) {
  return "row " + std::to_string(row) + " column " + std::to_string(col);
}

std::string Places(const std::vector<Cell>& cells) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < cells.size() && i < kShown; ++i)
    text += (i > 0 ? ", " : "") + Place(cells[i].row, cells[i].col);
  // Seven cells list five places and end in " and 2 more".
  if (cells.size() > kShown) text += " and " + std::to_string(cells.size() - kShown) + " more";
  return text;
}

void CheckShape(const std::vector<std::string>& rows, int max_rows, int max_cols,
                std::vector<LevelProblem>& problems) {
  const int height = static_cast<int>(rows.size());
  // With a limit of 23, a level of 25 rows is reported at row 24, the first one too many; an empty
  // level is reported at row 0.
  if (height < 1 || height > max_rows)
    problems.push_back(
        {height > max_rows ? max_rows + 1 : 0,
         Count(rows.size(), "row", "rows") + ", not 1 to " + std::to_string(max_rows)});
  // Without rows, back() below would be undefined; a level with too many rows still has its widths
  // checked.
  if (height < 1) return;
  // An empty last row makes the width 0, so every longer row is reported as well.
  const std::size_t width = rows.back().size();
  if (width < 1 || width > static_cast<std::size_t>(max_cols))
    problems.push_back(
        {height, "width " + std::to_string(width) + ", not 1 to " + std::to_string(max_cols)});
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].size() != width)
      problems.push_back(
          {static_cast<int>(r + 1), "row " + std::to_string(r + 1) + " has " +
                                        Count(rows[r].size(), "character", "characters") +
                                        ", the last row " + std::to_string(width)});
}

}  // namespace grid
