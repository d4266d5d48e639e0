// Labirint: walk the maze, collect every diamond, survive the monsters; ten levels.
#include "games/labyrinth/labyrinth.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "console/textfile.h"
#include "games/grid/grid.h"
#include "games/labyrinth/cheat.h"
#include "games/labyrinth/maze.h"

namespace {

using labyrinth::kBattleRow;
using labyrinth::kLevels;
using labyrinth::kMaxAttacks;
using labyrinth::kMonsters;
using labyrinth::Maze;

constexpr int kFullHealth = 100;
constexpr int kPlayColour = 15;
constexpr char kTrimbelAnswer[] = "You are in the wrong GAMe.";

// Text colour of monsters 1 to 8.
constexpr std::array<int, kMonsters + 1> kMonsterColour = {0, 14, 9, 2, 14, 6, 13, 5, 6};

// Everything one game holds; it lives for one call of LABIRINT.
struct Game {
  Maze maze;
  int level = 0;
  int health = kFullHealth;
  bool load = true;
  int player_row = 0, player_col = 0;
  // Slots 1 to 50; a battle overwrites only as many as its attack file has lines.
  std::array<std::string, kMaxAttacks + 1> attacks;
};

int MessageRow(const Game& game) {
  return game.maze.height + 1;
}

void WriteGlyph(char cell) {
  if (auto glyph = labyrinth::Glyph(cell)) con::Write(*glyph);
}

void DrawMap(const Maze& maze) {
  for (int r = 1; r <= maze.height; ++r) {
    for (int c = 1; c <= maze.width; ++c) WriteGlyph(maze.At(r, c));
    con::WriteLn();
  }
}

// Cells outside the drawn area are not redrawn: they have no place on the map.
void RedrawCell(const Maze& maze, int row, int col) {
  if (!labyrinth::InArea(maze, row, col)) return;
  con::GotoXY(col, row);
  WriteGlyph(maze.At(row, col));
}

void DrawStatusLine(const Game& game) {
  con::GotoXY(1, 1);
  con::Write(labyrinth::StatusLine(game.level, game.health));
}

// Reads level n over the grid. A file larger than the grid is cut to it: rows past 100 are not
// read and characters past column 100 are skipped. Each row's glyphs are written as it is read,
// then the screen is cleared and the map drawn.
void LoadLevel(Game& game, int level) {
  Maze& maze = game.maze;
  const grid::LevelSize size =
      grid::ReadLevel(labyrinth::LevelPath(level), maze, [](std::string_view row) {
        for (char ch : row) WriteGlyph(ch);
        con::WriteLn();
      });
  maze.height = size.height;
  maze.width = size.width;
  con::ClrScr();
  DrawMap(maze);
}

void ShowHelp() {
  grid::ShowHelp(labyrinth::kHelpFile.Path(), labyrinth::HelpGlyph);
}

// A monster's picture, each line as it stands in the file, from the cursor down. The second
// showing clears the screen only once its file is open.
void ShowPicture(int monster, bool clear_after_open = false) {
  con::TextFile file(labyrinth::kPictureFiles.Path(monster));
  if (clear_after_open) con::ClrScr();
  while (!file.Eof()) con::WriteLn(file.ReadLine());
  file.Close();
}

// Waits for one of the keys 1 to 4 and writes what the player did; other keys do nothing.
void WaitForAttack() {
  for (;;) {
    switch (con::ReadKey()) {
      case '1':
        con::WriteLn("You used tackle...");
        return;
      case '2':
        con::WriteLn("You used Double hit...");
        return;
      case '3':
        con::WriteLn("You used Pound...");
        return;
      case '4':
        con::WriteLn("You used Scratch...");
        return;
      default:
        break;
    }
  }
}

// Reads the monster's attack list into the slots and returns how many lines it had (at most 50;
// further lines are skipped).
int ReadAttacks(Game& game, int monster) {
  con::TextFile file(labyrinth::kAttackFiles.Path(monster));
  int count = 0;
  while (!file.Eof()) {
    if (count < kMaxAttacks) {
      game.attacks[static_cast<std::size_t>(++count)] = file.ReadLine();
    } else {
      file.ReadLn();
    }
  }
  file.Close();
  return count;
}

void Battle(Game& game) {
  con::ClrScr();
  int monster = static_cast<int>(con::Random(kMonsters)) + 1;
  con::TextColor(kMonsterColour[static_cast<std::size_t>(monster)]);
  ShowPicture(monster);
  con::GotoXY(2, kBattleRow);
  WaitForAttack();
  con::Delay(1000);
  con::WriteLn(" It weakened the pokemon...");
  int count = ReadAttacks(game, monster);
  con::WriteLn();
  // The draw is made even for an empty list, so the damage draw keeps its place; the name shown
  // then is empty rather than one left over from an earlier battle.
  int slot = static_cast<int>(con::Random(static_cast<std::uint32_t>(count))) + 1;
  std::string attack = count > 0 ? game.attacks[static_cast<std::size_t>(slot)] : std::string();
  con::Delay(1000);
  con::WriteLn(" The pokemon used " + attack);
  con::Delay(1000);
  int damage = static_cast<int>(con::Random(10));
  con::Write(" It reduced your health by ");
  con::WriteInt(damage);
  con::WriteLn(".");
  game.health -= damage;
  con::Delay(1000);
  ShowPicture(monster, /*clear_after_open=*/true);
  // The weakened monster: its own health line replaced by a fixed one.
  con::GotoXY(1, 2);
  con::WriteLn(std::string(34, ' '));
  con::WriteLn("    Health: 10        ");
  con::GotoXY(2, kBattleRow);
  WaitForAttack();
  con::Delay(1000);
  con::WriteLn(" It defeated the pokemon...");
  con::Delay(2000);
  con::TextColor(kPlayColour);
  con::ClrScr();
  DrawMap(game.maze);
}

void EncounterRoll(Game& game) {
  if (con::Random(1000) <= 10) Battle(game);
}

// Returns the screen cleared after the end line, once the player has pressed a key.
void EndGame(const char* message) {
  con::WriteLn(message);
  con::ReadKey();
  con::ClrScr();
}

}  // namespace

void LABIRINT() {
  con::Routine routine("LABIRINT");
  Game game;
  con::TextColor(kPlayColour);
  con::Randomize();
  game.level = 0;
  game.load = true;
  ShowHelp();
  con::ReadKey();

  while (game.level <= kLevels) {
    if (game.load) {
      game.load = false;
      game.level = std::max(game.level + 1, 1);
      if (game.level > kLevels) break;
      game.health = kFullHealth;
      LoadLevel(game, game.level);
    }
    DrawStatusLine(game);
    con::GotoXY(1, MessageRow(game));

    char key = grid::TranslateKey(con::ReadKey());
    if (key == 'q') {
      con::ClrScr();
      return;
    }
    if (key == 'r') LoadLevel(game, game.level);

    Maze& maze = game.maze;
    bool found = labyrinth::FindPlayer(maze, game.player_row, game.player_col);
    // Without a player on the level there is nobody to move.
    if (found) labyrinth::Move(maze, game.player_row, game.player_col, key);
    const int r = game.player_row, c = game.player_col;
    RedrawCell(maze, r, c);
    RedrawCell(maze, r + 1, c);
    RedrawCell(maze, r - 1, c);
    RedrawCell(maze, r, c + 1);
    RedrawCell(maze, r, c - 1);
    con::GotoXY(1, MessageRow(game));

    if (labyrinth::CountDiamonds(maze) == 0) game.load = true;

    if (key == 'h') {
      con::ClrScr();
      ShowHelp();
      con::ReadKey();
      con::ClrScr();
      DrawMap(maze);
    }
    if (key == 'c')
      grid::ApplyCheat(labyrinth::CheatPrompt(MessageRow(game), game.player_row, kTrimbelAnswer),
                       game.level, game.load);

    EncounterRoll(game);
    if (game.health <= 0) {
      EndGame("IZGUBIO SI!!!");
      return;
    }
  }
  EndGame("BRAVO!!! POBJEDIO SI!");
}
