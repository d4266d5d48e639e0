// The Sokoban board and the rules that need no screen: tiles, keys, the player search, the push
// table and the box count.
#include "games/sokoban/board.h"

namespace sokoban {
namespace {

// The direction of a move key as a change of row and column.
struct Step {
  // Rows grow downwards and columns to the right, so -1 is up or left.
  int drow = 0;
  int dcol = 0;
};

// MovePlayer and RecordMove both take their direction from here, so a record covers the same cells
// as the move it belongs to.
std::optional<Step> MoveStep(char key) {
  switch (key) {
    case 'w':
      return Step{-1, 0};
    case 's':
      return Step{1, 0};
    case 'a':
      return Step{0, -1};
    case 'd':
      return Step{0, 1};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<char> TileGlyph(char tile) {
  switch (tile) {
    case '#':
      return '\xDB';
    case '.':
    case ' ':
      return ' ';
    case 'o':
      return '\x01';
    case 'O':
      return '\x02';
    case '+':
      return '\x04';
    case '*':
      return '\xB0';
    case 'x':
      return '\xB2';
    default:
      return std::nullopt;
  }
}

// The help text has its own mapping and cannot share TileGlyph: "x" here gets the byte that "*"
// has on the board, and "+" the byte that "x" has there.
char HelpGlyph(char ch) {
  switch (ch) {
    case '#':
      return '\xDB';
    case 'x':
      return '\xB0';
    case '+':
      return '\xB2';
    default:
      return ch;
  }
}

void ReadLevel(Board& board, std::string_view path) {
  // Rows past the grid's 100 are not read, and what lies beyond column 100 is skipped: the board
  // cannot hold it. The width is the last row read's.
  const grid::LevelSize size = grid::ReadLevel(path, board);
  board.row_count = static_cast<std::int16_t>(size.height);
  board.width = static_cast<std::int16_t>(size.width);
}

Board BoardFromRows(const std::vector<std::string>& rows) {
  Board board;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      board.Set(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
  board.row_count = static_cast<std::int16_t>(rows.size());
  // The empty case is split off because back() on an empty vector is undefined. Sizes are not cut
  // here, so the rows must fit the grid.
  board.width = static_cast<std::int16_t>(rows.empty() ? 0 : rows.back().size());
  return board;
}

bool FindPlayer(const Board& board, Player& player) {
  bool found = false;
  for (int r = 1; r <= board.row_count; ++r) {
    for (int c = 1; c <= board.width; ++c) {
      char tile = board.At(r, c);
      if (tile != 'o' && tile != 'O') continue;
      player.row = static_cast<std::int16_t>(r);
      player.col = static_cast<std::int16_t>(c);
      // The player's tile hides the cell below it: "O" stands on a goal, "o" on floor. MovePlayer
      // puts this value back when the player leaves.
      player.under = tile == 'O' ? '+' : '.';
      found = true;
    }
  }
  return found;
}

// The player must come from FindPlayer on the board as it is now, since its position and under are
// trusted as given. Each refusal comes before the first write, so false means the board is
// unchanged. Example: "o*+" with "d" becomes ".ox".
bool MovePlayer(Board& board, const Player& player, char key) {
  std::optional<Step> step = MoveStep(key);
  if (!step || !Board::InGrid(player.row, player.col)) return false;
  const int tr = player.row + step->drow, tc = player.col + step->dcol;
  // The cell a pushed box would land on, two steps from the player: from (5, 5), "d" targets (5,
  // 6) and the box goes to (5, 7).
  const int br = tr + step->drow, bc = tc + step->dcol;
  const char target = board.At(tr, tc);
  char walker;  // what the player becomes on the target cell
  switch (target) {
    case '.':
      walker = 'o';
      break;
    case '+':
      walker = 'O';
      break;
    case '*':
    case 'x': {
      const char beyond = board.At(br, bc);
      // Only floor or a free goal takes a box, so a second box behind the first blocks the push.
      if (beyond != '.' && beyond != '+') return false;
      board.Set(br, bc, beyond == '+' ? 'x' : '*');
      // Pushing "x" uncovers the goal it stood on, so the player arrives there as "O".
      walker = target == 'x' ? 'O' : 'o';
      break;
    }
    default:
      return false;  // a wall, the void, another player cell or no tile at all
  }
  board.Set(tr, tc, walker);
  board.Set(player.row, player.col, player.under);
  return true;
}

// Boxes on goals are "x" and not counted, so zero means no box is left off a goal.
int CountLooseBoxes(const Board& board) {
  int count = 0;
  for (int r = 1; r <= board.row_count; ++r)
    for (int c = 1; c <= board.width; ++c)
      if (board.At(r, c) == '*') ++count;
  return count;
}

// Must be called before MovePlayer, because it copies the tiles as they stand. The player's cell,
// the target and the one beyond are all that a move can change. It does not test whether the move
// will succeed.
std::optional<MoveRecord> RecordMove(const Board& board, const Player& player, char key) {
  std::optional<Step> step = MoveStep(key);
  if (!step || !Board::InGrid(player.row, player.col)) return std::nullopt;
  MoveRecord record;
  record.row = player.row;
  record.col = player.col;
  record.drow = static_cast<std::int8_t>(step->drow);
  record.dcol = static_cast<std::int8_t>(step->dcol);
  for (int i = 0; i < 3; ++i)
    record.was[i] = board.At(player.row + i * step->drow, player.col + i * step->dcol);
  return record;
}

void UndoMove(Board& board, const MoveRecord& record) {
  for (int i = 0; i < 3; ++i) {
    const int r = record.row + i * record.drow, c = record.col + i * record.dcol;
    // Near the border the second or third cell can lie outside the grid and has nothing to
    // restore. Several moves must be undone newest first, since each record holds the tiles from
    // just before its own move.
    if (Board::InGrid(r, c)) board.Set(r, c, record.was[i]);
  }
}

}  // namespace sokoban
