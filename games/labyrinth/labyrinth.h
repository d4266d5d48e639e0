// Labirint: walk the maze, collect every diamond, survive the monsters; ten levels.
#pragma once

#include <string>
#include <string_view>

#include "games/manifest.h"

namespace labyrinth {

inline constexpr int kLevels = 10;
// Battle draws Random(8) + 1, so 1 to 8. A ninth monster needs a picture, an attack list and an
// entry in kMonsterColour, which would otherwise hold 0 for it.
inline constexpr int kMonsters = 8;
// ReadAttacks skips the lines after the fiftieth, and the game's slot array is sized from this
// value.
inline constexpr int kMaxAttacks = 50;  // the names of an attack list a battle draws from
// The pictures' line limit is derived from this row: at most 10 lines, so the battle text starts
// just under them.
inline constexpr int kBattleRow = 11;   // a battle writes from this row, below the picture

inline constexpr std::string_view kFolder = "labirint";
inline constexpr games::DataFiles kHelpFile = {
    .kind = games::FileKind::kHelp, .folder = kFolder, .prefix = "help.txt"};
inline constexpr games::DataFiles kLevelFiles = {.kind = games::FileKind::kLabyrinthLevel,
                                                 .folder = kFolder,
                                                 .prefix = "lvl",
                                                 .suffix = ".txt",
                                                 .first = 1,
                                                 .last = kLevels};
// Monster n's picture and its attack list.
inline constexpr games::DataFiles kPictureFiles = {.kind = games::FileKind::kPicture,
                                                   .folder = kFolder,
                                                   .prefix = "",
                                                   .suffix = ".txt",
                                                   .first = 1,
                                                   .last = kMonsters,
                                                   .max_lines = kBattleRow - 1};
// With an empty prefix the name is the number and the suffix: monster 3 has "3attack.txt" beside
// its picture "3.txt".
inline constexpr games::DataFiles kAttackFiles = {.kind = games::FileKind::kAttackList,
                                                  .folder = kFolder,
                                                  .prefix = "",
                                                  .suffix = "attack.txt",
                                                  .first = 1,
                                                  .last = kMonsters,
                                                  .max_lines = kMaxAttacks};
// A new file set must be added here as well, or the manifest will not list it even though play can
// open it.
inline constexpr games::DataFiles kFiles[] = {kHelpFile, kLevelFiles, kPictureFiles, kAttackFiles};
inline constexpr games::Manifest kManifest = {"Labirint", kFolder, kFiles};

// "labirint\lvl1.txt" .. "labirint\lvl10.txt".
inline std::string LevelPath(int level) {
  // Expects 1 to kLevels; LABIRINT raises a lower level to 1 and ends the game above 10 before it
  // loads.
  return kLevelFiles.Path(level);
}

}  // namespace labyrinth

// Plays one game and returns with the screen cleared: after 'q', when health falls to 0 or below,
// or once the level passes kLevels. The state lives in the call, so each game starts at level 1.
void LABIRINT();
