// Every game's manifest, for the tools and tests that go through all the games' data files.
#pragma once

#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/manifest.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"

namespace launcher {

// In the order the data checker reports them.
inline constexpr games::Manifest kGames[] = {tictactoe::kManifest, hangman::kManifest,
                                             labyrinth::kManifest, sokoban::kManifest};

}  // namespace launcher
