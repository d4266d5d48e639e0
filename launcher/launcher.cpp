// The LuMaNo launcher: the main menu, the farewell, and the program-wide variables.
#include "launcher/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"
#include "graphics/graph.h"
#include "launcher/games.h"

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

namespace {

bool IsFolder(std::string_view path) {
  struct stat st;
  return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WorkingFolder() {
  char here[4096];
  return getcwd(here, sizeof here) ? std::string(here) : std::string(".");
}

}  // namespace

std::string FileNote(const con::RuntimeError& error) {
  using con::FileFault;
  if (error.fault == FileFault::kNone) return "";
  const std::string& file = error.file;
  const std::string folder = file.substr(0, file.find('/'));
  const char* check = "; run lumano-check to see every problem of the data folder";
  bool any_folder = false;
  std::string folders;
  for (const games::Manifest& game : launcher::kGames) {
    any_folder = any_folder || IsFolder(game.folder);
    folders += (folders.empty() ? "" : ", ") + std::string(game.folder);
  }
  if (!any_folder && error.fault != FileFault::kTooManyOpen) {
    return "lumano: " + WorkingFolder() + " is not LuMaNo's data folder (it has none of " +
           folders + ", so " + file +
           " cannot be read): start LuMaNo from its data folder, as the lumano command does";
  }
  switch (error.fault) {
    case FileFault::kMissing:
      return "lumano: the data file " + file + " is missing" + check;
    case FileFault::kNoFolder:
      return "lumano: the data folder " + folder + " is missing, so " + file +
             " cannot be read: start LuMaNo from its data folder" + check;
    case FileFault::kDenied:
      return "lumano: the data file " + file + " may not be read (no permission)" + check;
    case FileFault::kFolder:
      return "lumano: the data file " + file + " is a folder, not a file" + check;
    case FileFault::kNotPlain:
      return "lumano: the data file " + file +
             " is not a plain file (a pipe, a device or a link to one)" + check;
    case FileFault::kTooManyOpen:
      return "lumano: the data file " + file +
             " cannot be opened: too many files are open; close some, or raise the limit "
             "(ulimit -n), and start LuMaNo again";
    default:
      return "lumano: the data file " + file + " cannot be read (" + std::strerror(error.os_error) +
             ")" + check;
  }
}

int RunLauncher() {
  try {
    LUMANO();
  } catch (const con::RuntimeError& error) {
    graph::Shutdown();
    con::Uninstall();
    std::string note = FileNote(error);
    if (!note.empty()) std::fputs((note + "\n").c_str(), stdout);
    std::fputs(con::FormatRuntimeError(error).c_str(), stdout);
    std::fflush(stdout);
    return error.code;
  }
  graph::Shutdown();
  con::Uninstall(/*keep_screen=*/true);
  return 0;
}
