// Test fixtures for Sokoban: a temporary data folder with our own tiny level and help files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "games/sokoban/board.h"

namespace sokoban_test {

// Creates <tmp>/lumano_sokoban_<pid>_<n>/sokoban and makes the folder above it the working
// directory for the test's lifetime.
class DataFolder {
 public:
  DataFolder() {
    static int count = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("lumano_sokoban_" + std::to_string(getpid()) + "_" + std::to_string(++count));
    std::filesystem::create_directories(dir_ / "sokoban");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~DataFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // Writes sokoban/<name> exactly as given.
  void File(const std::string& name, const std::string& content) const {
    std::ofstream(dir_ / "sokoban" / name, std::ios::binary) << content;
  }
  // Writes sokoban/lvlN.txt, one line per row.
  void Level(int level, const std::vector<std::string>& rows) const {
    std::string text;
    for (const auto& row : rows) text += row + "\n";
    File("lvl" + std::to_string(level) + ".txt", text);
  }

 private:
  std::filesystem::path dir_, old_;
};

// A board as the game would hold it after loading `rows` onto a fresh grid.
inline sokoban::Board MakeBoard(const std::vector<std::string>& rows) {
  return sokoban::BoardFromRows(rows);
}

// Rows 1..row_count, columns 1..width of the board as text.
inline std::vector<std::string> BoardRows(const sokoban::Board& board) {
  std::vector<std::string> rows;
  for (int r = 1; r <= board.row_count; ++r) {
    std::string row;
    for (int c = 1; c <= board.width; ++c) row += board.At(r, c);
    rows.push_back(row);
  }
  return rows;
}

struct Replay {
  int keys = -1;   // keys played until no box was loose: 0 if none was at the start, -1 never
  int pushes = 0;  // moves among them that pushed a box
};

// Plays `keys` one turn each with the game's own board steps (find the player, move, count)
// until no box is loose.
inline Replay ReplayKeys(sokoban::Board& board, const std::string& keys) {
  Replay replay;
  if (sokoban::CountLooseBoxes(board) == 0) return {0, 0};
  sokoban::Player player;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (sokoban::FindPlayer(board, player)) {
      const int dr = keys[i] == 'w' ? -1 : keys[i] == 's' ? 1 : 0;
      const int dc = keys[i] == 'a' ? -1 : keys[i] == 'd' ? 1 : 0;
      const char ahead = board.At(player.row + dr, player.col + dc);
      if (sokoban::MovePlayer(board, player, keys[i]) && (ahead == '*' || ahead == 'x'))
        ++replay.pushes;
    }
    if (sokoban::CountLooseBoxes(board) == 0) {
      replay.keys = static_cast<int>(i + 1);
      return replay;
    }
  }
  return replay;
}

}  // namespace sokoban_test
