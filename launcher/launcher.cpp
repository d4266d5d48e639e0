// The LuMaNo launcher: the main menu, the farewell, and the program-wide variables.
#include "launcher/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "graphics/graph.h"

// Runs the menu until the exit choice and turns a failure into a readable report and an exit
// status. RunLauncher calls LUMANO, which hands the game list to MenuLoop; a round draws the menu,
// stores the answer in C, then plays the chosen game or says farewell and returns. A
// con::RuntimeError that escapes a game also leaves the loop and is caught in RunLauncher, which
// takes down the window and the console before it prints FileNote's line and the report.
char C = 0;

namespace {

constexpr char kAuthors[] = "Lucija, Marko i Nikola";

// Its text starts in the menu's column: the last character falls in column `width`.
void MenuLine(int number, std::string_view title) {
  std::string line = games::MenuLine(number, title);
  // A line of 10 characters that starts in column c ends in column c + 9, hence the minus one.
  con::WriteLn(line, games::MenuLayout::kColumn - 1 + static_cast<int>(line.size()));
}

void DrawMenu(std::span<const games::Game> games) {
  con::ClrScr();
  con::EmptyLines(4);
  con::TextColor(10);
  con::WriteLn(" Dobrodosli u LuMaNo ", 49);
  // Random(15) gives 0 to 14, so the colour is 1 to 15 and never 0, black on black.
  con::TextColor(static_cast<int>(con::Random(15)) + 1);
  con::WriteLn('\x01', 50);
  con::TextColor(10);
  con::WriteLn(" _____________________ ", 51);
  con::EmptyLines(2);
  con::TextColor(15);
  int number = 0;
  // The numbers follow the list's order from 1; MenuLoop turns the answer back into an index by
  // the same order.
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
    // '3' plays index 2. Any other answer, such as the 13 of an empty line, matches neither branch
    // and the menu is drawn again.
    if (C >= '1' && C < menu.ExitChoice()) {
      games[static_cast<std::size_t>(C - '1')].play();
    } else if (C == menu.ExitChoice()) {
      Farewell();
      return;
    }
  }
}

namespace {

bool IsFolder(std::string_view path) {
  // stat needs a terminated string, which a view does not promise, so the path is copied.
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
  // "a/b.txt" gives "a"; without a slash, find gives npos and the whole name is kept.
  const std::string folder = file.substr(0, file.find('/'));
  const char* check = "; run lumano-check to see every problem of the data folder";
  bool any_folder = false;
  std::string folders;
  games::ForEachChecked(games::kGames, [&](const games::Manifest& game) {
    any_folder = any_folder || IsFolder(game.folder);
    folders += (folders.empty() ? "" : ", ") + std::string(game.folder);
  });
  // Decided before the single faults, since a wrong starting folder explains them all; too many
  // open files has nothing to do with the folder.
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
    // Both go down before any output, so that the text lands on the restored terminal.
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
