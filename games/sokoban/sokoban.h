// Sokoban: push every box onto a goal; 25 levels.
#pragma once

#include <string>
#include <string_view>

#include "games/manifest.h"
#include "games/sokoban/board.h"

namespace sokoban {

// Names the game's data files in one place and gathers them into its manifest. LevelPath builds a
// level's path from the same kLevelFiles entry that the manifest lists, so a change of folder,
// prefix or suffix reaches both. SOKOBAN, declared outside the namespace, is the call that runs
// the game.
inline constexpr std::string_view kFolder = "sokoban";
inline constexpr games::DataFiles kHelpFile = {
    .kind = games::FileKind::kHelp, .folder = kFolder, .prefix = "help.txt"};
inline constexpr games::DataFiles kLevelFiles = {.kind = games::FileKind::kSokobanLevel,
                                                 .folder = kFolder,
                                                 .prefix = "lvl",
                                                 .suffix = ".txt",
                                                 .first = 1,
                                                 .last = kLastLevel};
inline constexpr games::DataFiles kFiles[] = {kHelpFile, kLevelFiles};
inline constexpr games::Manifest kManifest = {"Sokoban", kFolder, kFiles};

// "sokoban\lvlN.txt".
inline std::string LevelPath(int level) {
  return kLevelFiles.Path(level);
}

}  // namespace sokoban

void SOKOBAN();
