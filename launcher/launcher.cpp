// The LuMaNo launcher: the main menu, the farewell, and the program-wide variables.
#include "launcher/launcher.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "graphics/graph.h"

char C = 0;

namespace {

constexpr char kAuthors[] = "Lucija, Marko i Nikola";

// Its text starts in the menu's column: the last character falls in column `width`.
void MenuLine(int number, std::string_view title) {
  std::string line = games::MenuLine(number, title);
  con::WriteLn(line, games::MenuLayout::kColumn - 1 + static_cast<int>(line.size()));
}

void DrawMenu(std::span<const games::Game> games) {
  con::ClrScr();
  con::EmptyLines(4);
  con::TextColor(10);
  con::WriteLn(" Dobrodosli u LuMaNo ", 49);
  con::TextColor(static_cast<int>(con::Random(15)) + 1);
  con::WriteLn('\x01', 50);
  con::TextColor(10);
  con::WriteLn(" _____________________ ", 51);
  con::EmptyLines(2);
  con::TextColor(15);
  int number = 0;
  for (const games::Game& game : games) MenuLine(++number, game.manifest.game);
  MenuLine(++number, games::kExitTitle);
  con::EmptyLines(2);
  con::TextColor(10);
  con::WriteLn(" Koju igru zelite?", 47);
  con::EmptyLines(1);
  con::Write(" > ", 45);
}

void Farewell() {
  con::ClrScr();
  con::EmptyLines(6);
  con::TextColor(15);
  con::EmptyLines(2);
  con::Write(" Dovidjenja ", 43);
  con::WriteLn('\x01');
  con::EmptyLines(1);
  con::WriteLn(std::string(" by: ") + kAuthors, 68);
  con::Delay(2500);
}

}  // namespace

void LUMANO() {
  MenuLoop(games::kGames);
}

void MenuLoop(std::span<const games::Game> games) {
  con::Routine routine("LUMANO");
  const games::MenuLayout menu{static_cast<int>(games.size())};
  for (;;) {
    con::Randomize();
    DrawMenu(games);
    C = con::ReadAnswer();
    con::TextColor(7);
    if (C >= '1' && C < menu.ExitChoice()) {
      games[static_cast<std::size_t>(C - '1')].play();
    } else if (C == menu.ExitChoice()) {
      Farewell();
      return;
    }
  }
}

int RunLauncher() {
  try {
    LUMANO();
  } catch (const con::RuntimeError& error) {
    graph::Shutdown();
    con::Uninstall();
    std::fputs(con::FormatRuntimeError(error).c_str(), stdout);
    std::fflush(stdout);
    return error.code;
  }
  graph::Shutdown();
  con::Uninstall(/*keep_screen=*/true);
  return 0;
}
