// Sokoban: push every box onto a goal; 25 levels.
#include "games/sokoban/sokoban.h"

#include <cstdint>
#include <deque>

#include "console/console.h"
#include "console/failure.h"
#include "console/textfile.h"
#include "games/grid/grid.h"
#include "games/labyrinth/cheat.h"
#include "games/sokoban/board.h"

namespace {

using sokoban::Board;
using sokoban::MoveRecord;
using sokoban::Player;

// Moves that can be taken back, at the most: far more than any level takes; past it the oldest
// go.
constexpr std::size_t kMaxUndo = 100000;

void ShowHelp() {
  grid::ShowHelp(sokoban::kHelpFile.Path(), sokoban::HelpGlyph);
}

void DrawCell(char tile) {
  if (auto glyph = sokoban::TileGlyph(tile)) con::Write(*glyph);
}

void DrawBoard(const Board& board) {
  con::ClrScr();
  for (int r = 1; r <= board.row_count; ++r) {
    for (int c = 1; c <= board.width; ++c) DrawCell(board.At(r, c));
    con::WriteLn();
  }
}

// Reads the level and draws it; the moves of whatever was played before cannot be taken back.
void LoadLevel(Board& board, int level, std::deque<MoveRecord>& moves) {
  sokoban::ReadLevel(board, sokoban::LevelPath(level));
  moves.clear();
  DrawBoard(board);
}

void ParkCursor(const Board& board) {
  con::GotoXY(1, board.row_count + 1);
}

void ShowLevelLine(int level) {
  con::GotoXY(1, 1);
  con::Write("Level: ");
  con::WriteInt(level);
}

// Every cell a move from `player` can change, each at its own screen position; cells off the
// grid are skipped.
void RedrawAround(const Board& board, const Player& player) {
  static constexpr int kOffsets[9][2] = {{0, 0}, {1, 0}, {2, 0},  {-1, 0}, {-2, 0},
                                         {0, 1}, {0, 2}, {0, -1}, {0, -2}};
  for (const auto& [drow, dcol] : kOffsets) {
    const int r = player.row + drow, c = player.col + dcol;
    if (!Board::InGrid(r, c)) continue;
    con::GotoXY(c, r);
    DrawCell(board.At(r, c));
  }
  ParkCursor(board);
}

}  // namespace

void SOKOBAN() {
  con::Routine routine("SOKOBAN");
  Board board;
  Player player;
  std::deque<MoveRecord> moves;  // this level's moves since its load, the last one last
  int level = 0;
  bool load = true;

  con::TextColor(15);
  ShowHelp();
  con::ReadKey();

  while (level <= sokoban::kLastLevel) {
    if (load) {
      load = false;
      ++level;
      if (level < 1) level = 1;
      if (level > sokoban::kLastLevel) break;
      LoadLevel(board, level, moves);
    }
    ShowLevelLine(level);
    ParkCursor(board);

    const char key = grid::TranslateKey(con::ReadKey());
    if (key == 'q') {
      con::ClrScr();
      return;
    }
    if (key == 'r') LoadLevel(board, level, moves);
    // Undo: the last move (a step or a push) taken back; at the level's start nothing happens.
    // The cells it changed are around the player's cell it restores, so the redraw below shows
    // them.
    if (key == 'u' && !moves.empty()) {
      sokoban::UndoMove(board, moves.back());
      moves.pop_back();
    }

    // With no player on the board nothing moves; the redraw keeps to the position found last.
    if (sokoban::FindPlayer(board, player)) {
      const auto record = sokoban::RecordMove(board, player, key);
      if (sokoban::MovePlayer(board, player, key) && record) {
        if (moves.size() >= kMaxUndo) moves.pop_front();
        moves.push_back(*record);
      }
    }
    RedrawAround(board, player);
    if (sokoban::CountLooseBoxes(board) == 0) load = true;

    if (key == 'h') {
      con::ClrScr();
      con::TextColor(15);
      ShowHelp();
      con::TextColor(7);
      con::ReadKey();
      DrawBoard(board);
    }
    if (key == 'c') {
      grid::ApplyCheat(
          labyrinth::CheatPrompt(board.row_count + 1, player.row, "And nothing happens."), level,
          load);
    }
  }

  con::WriteLn("BRAVO!!! POBJEDIO SI!");
  con::ReadKey();
  con::ClrScr();
}
