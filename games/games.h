// The game list: the games the launcher offers, in the order of its menu. The menu's lines, what
// each choice plays, the exit's choice and the prompt's place, the data checker's files and the
// tests all come from this one table, games::kGames, which the build writes into game_list.h from
// the lumano_game lines of sources.cmake.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "game_list.h"
#include "games/manifest.h"

namespace games {

// Where the launcher's menu puts things for `games` games: their lines from row 10 on, in column
// 32, the exit's line below them, the question three rows below that and the prompt two rows
// further, where the cursor waits in column 46. The choice is one typed character, the exit's
// the last number.
struct MenuLayout {
  int games;
  constexpr char ExitChoice() const { return static_cast<char>('1' + games); }
  constexpr int GameRow(int index) const { return kFirstRow + index; }
  constexpr int ExitRow() const { return kFirstRow + games; }
  constexpr int QuestionRow() const { return ExitRow() + 3; }
  constexpr int PromptRow() const { return QuestionRow() + 2; }
  static constexpr int kFirstRow = 10;
  static constexpr int kColumn = 32;
  static constexpr int kPromptColumn = 46;
};

inline constexpr MenuLayout kMenu{static_cast<int>(std::size(kGames))};
// One digit for every choice, and the prompt on the 25-row screen.
static_assert(kMenu.ExitChoice() <= '9' && kMenu.PromptRow() <= 25,
              "the menu has room for eight games: fewer lumano_game lines in sources.cmake");

// A menu line: " 1. Sokoban".
inline std::string MenuLine(int number, std::string_view title) {
  return " " + std::to_string(number) + ". " + std::string(title);
}
inline constexpr std::string_view kExitTitle = "Izlaz";

// The games in the order the data checker reports them: the menu's, but the games whose levels
// the solver proves last, as they take the longest.
template <typename Visit>
void ForEachChecked(std::span<const Game> games, Visit visit) {
  auto solved = [](const Game& game) {
    for (const DataFiles& files : game.manifest.files)
      if (files.kind == FileKind::kSokobanLevel) return true;
    return false;
  };
  for (const Game& game : games)
    if (!solved(game)) visit(game.manifest);
  for (const Game& game : games)
    if (solved(game)) visit(game.manifest);
}

}  // namespace games
