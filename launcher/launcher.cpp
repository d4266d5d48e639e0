// The LuMaNo launcher: the main menu, the farewell, and the program-wide variables.
#include "launcher/launcher.h"

#include <cstdio>

#include "console/console.h"
#include "console/failure.h"
#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"
#include "graphics/graph.h"

char C = 0;
char A = 0;
char B = 0;

namespace {

constexpr char kAuthors[] = "Lucija, Marko i Nikola";

void DrawMenu() {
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
  con::WriteLn(" 1. Sokoban", 42);
  con::WriteLn(" 2. Krizic kruzic", 48);
  con::WriteLn(" 3. Vjesalo", 42);
  con::WriteLn(" 4. Labirint", 43);
  con::WriteLn(" 5. Izlaz", 40);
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
  con::Routine routine("LUMANO");
  for (;;) {
    con::Randomize();
    DrawMenu();
    C = con::ReadAnswer();
    con::TextColor(7);
    switch (C) {
      case '1':
        SOKOBAN();
        break;
      case '2':
        PRAVILA();
        ODABIR_IGRACA(A, B);
        POZICIJA_ZNAKA_U_POLJU(A, B);
        break;
      case '3':
        MENU();
        break;
      case '4':
        LABIRINT();
        break;
      case '5':
        Farewell();
        return;
      default:
        break;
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
