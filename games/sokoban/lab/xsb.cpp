// The common XSB text format of Sokoban levels, in and out.
#include "games/sokoban/lab/xsb.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "games/sokoban/level_check.h"

namespace sokoban::xsb {
namespace {

// Converts Sokoban levels between XSB text and the game's own tile characters. Read cuts a text
// into lines, groups the runs that IsLevelLine accepts into levels and takes their titles from the
// lines around them. ToLumano flood-fills from a blank border to tell void from floor, swaps the
// characters and leaves the final padding to PadShownCells; ToXsb maps back and crops the margins.
// No state is kept between calls.
constexpr std::string_view kXsbChars = "#@+$*. -_";

// Returns a string of its own, so Read can assign the result over the very string it was cut from.
std::string Trimmed(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  std::size_t begin = 0;
  while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  return std::string(line.substr(begin, end - begin));
}

bool IsLevelLine(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The wall is required because an empty line, or a rule such as "-----", also consists only of
  // the format's characters.
  if (line.find('#') == std::string_view::npos) return false;
  return line.find_first_not_of(kXsbChars) == std::string_view::npos;
}

}  // namespace

std::vector<XsbLevel> Read(std::string_view text) {
  std::vector<std::string_view> lines;
  // The bound is inclusive, so text that ends in a line feed gives one last empty line. For "a\nb"
  // (size 3) the starts are 0 and 2, then 4 ends the loop; min turns "not found" into the text's
  // end.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<XsbLevel> levels;
  std::string comment;  // the last comment line seen since the level before
  bool titled = false;  // the level before has its "Title:" line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsLevelLine(lines[i])) {
      XsbLevel level;
      // This advances the outer index too: afterwards lines[i] is the first line past the level
      // and is handled below in the same pass, hence the check for the end.
      for (; i < lines.size() && IsLevelLine(lines[i]); ++i) {
        std::string row(lines[i]);
        while (!row.empty() && (row.back() == '\r' || row.back() == ' ')) row.pop_back();
        level.rows.push_back(std::move(row));
      }
      // Provisional: a "Title:" line after the rows replaces it. The comment is then cleared so
      // that it cannot name the next level as well.
      level.title = comment;
      levels.push_back(std::move(level));
      comment.clear();
      titled = false;
      if (i >= lines.size()) break;
    }
    std::string line = Trimmed(lines[i]);
    // The title goes to the level above it. One before the first level, or a second one for the
    // same level, falls through to the colon test and is dropped.
    if (line.rfind("Title:", 0) == 0 && !levels.empty() && !titled) {
      levels.back().title = Trimmed(std::string_view(line).substr(6));
      titled = true;
      continue;
    }
    // A colon was found, so the line is not empty and line[0] exists. Behind a ";" a colon is
    // ordinary comment text.
    if (line.find(':') != std::string::npos && line[0] != ';') continue;  // "Author: ..."
    while (!line.empty() && line[0] == ';') line = Trimmed(std::string_view(line).substr(1));
    // Blank lines leave the comment standing, so it may be separated from its level by some.
    if (!line.empty()) comment = line;
  }
  return levels;
}

bool LooksLikeXsb(const std::vector<std::string>& rows) {
  for (const std::string& row : rows)
    if (IsLevelLine(row) && row.find_first_of("$@") != std::string::npos) return true;
  return false;
}

std::vector<std::string> ToLumano(const std::vector<std::string>& xsb_rows) {
  std::size_t width = 0;
  for (const std::string& row : xsb_rows) width = std::max(width, row.size());
  // A grid with a blank border of one, so that the outside is one area.
  const std::size_t rows = xsb_rows.size() + 2, cols = width + 2;
  std::vector<std::string> grid(rows, std::string(cols, ' '));
  for (std::size_t r = 0; r < xsb_rows.size(); ++r)
    for (std::size_t c = 0; c < xsb_rows[r].size(); ++c) {
      const char ch = xsb_rows[r][c];
      grid[r + 1][c + 1] = ch == '-' || ch == '_' ? ' ' : ch;
    }
  std::vector<std::vector<char>> outside(rows, std::vector<char>(cols, 0));
  std::vector<std::pair<std::size_t, std::size_t>> todo{{0, 0}};
  outside[0][0] = 1;
  while (!todo.empty()) {
    const auto [r, c] = todo.back();
    todo.pop_back();
    // At row or column 0 the subtraction wraps to the largest unsigned value, which the >= tests
    // below reject together with the far side.
    const std::pair<std::size_t, std::size_t> next[4] = {
        {r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
    for (const auto& [nr, nc] : next) {
      if (nr >= rows || nc >= cols || outside[nr][nc] || grid[nr][nc] != ' ') continue;
      outside[nr][nc] = 1;
      todo.push_back({nr, nc});
    }
  }
  // The two alphabets share characters with different meanings: "*" is a box on a goal in XSB but
  // a box off one here. Each cell must therefore be converted exactly once.
  auto lumano = [](char ch) {
    switch (ch) {
      case '$':
        return '*';
      case '.':
        return '+';
      case '*':
        return 'x';
      case '@':
        return 'o';
      case '+':
        return 'O';
      case ' ':
        return '.';
      default:
        return ch;
    }
  };
  // The blank first row, then each map row after two blank columns.
  std::vector<std::string> out{std::string(width + 2, ' ')};
  for (std::size_t r = 1; r + 1 < rows; ++r) {
    std::string row = "  ";
    // Only blanks are ever marked outside, so a blank that reaches lumano is enclosed floor and
    // becomes ".". The row "#@ $.#" in a closed level comes out as "  #o.*+#".
    for (std::size_t c = 1; c + 1 < cols; ++c) row += outside[r][c] ? ' ' : lumano(grid[r][c]);
    out.push_back(row);
  }
  return PadShownCells(std::move(out));
}

std::vector<std::string> ToXsb(const std::vector<std::string>& rows) {
  auto xsb = [](char ch) {
    switch (ch) {
      case '*':
        return '$';
      case '+':
        return '.';
      case 'x':
        return '*';
      case 'o':
        return '@';
      case 'O':
        return '+';
      case '#':
        return '#';
      default:
        return ' ';
    }
  };
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    std::string line;
    for (char ch : row) line += xsb(ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  while (!out.empty() && out.front().empty()) out.erase(out.begin());
  // The smallest indent among the rows that are not empty: "  ###" and "   #" give 2 and become
  // "###" and " #". Empty inner rows are left out, as they have no indent, and stay empty.
  std::size_t margin = std::string::npos;
  for (const std::string& line : out)
    if (!line.empty()) margin = std::min(margin, line.find_first_not_of(' '));
  if (margin == std::string::npos) margin = 0;
  for (std::string& line : out) line.erase(0, std::min(margin, line.size()));
  return out;
}

}  // namespace sokoban::xsb
