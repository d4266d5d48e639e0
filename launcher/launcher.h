// The LuMaNo launcher: the main menu, the farewell, and the program-wide variables.
#pragma once

#include <span>
#include <string>

#include "console/failure.h"
#include "games/games.h"

// The last menu choice (the tic-tac-toe signs are the game's: games/tictactoe/tictactoe.h).
extern char C;

// Runs the menu loop until the farewell; returns when the program is to end with status 0.
void LUMANO();
// The same menu loop for another list of games (a test's).
void MenuLoop(std::span<const games::Game> games);

// The line printed before a failure's report when a data file failed: which file, what was wrong
// with it and what to do; "" for any other failure. A working directory with none of the games'
// data folders is named as the wrong folder to start from.
std::string FileNote(const con::RuntimeError& error);

// The whole program once the console is installed: the launcher until the farewell, which stays
// on the terminal, or until a failure, whose report is printed once the terminal is restored.
// Takes the window and the console down either way and gives the exit status.
int RunLauncher();
