// The games' manifests against the shipped data: every file a game reads is there, and nothing
// lies in the data folder that no game reads.
#include "games/manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "games/games.h"

namespace fs = std::filesystem;

namespace {

TEST(Manifests, TheShippedDataIsExactlyTheFilesTheGamesRead) {
  // An insert returns `second` as false for a name already in the set, so a folder shared by two
  // games or a file listed twice fails here instead of merging unnoticed.
  std::set<std::string> read, folders;
  for (const games::Game& entry : games::kGames) {
    const games::Manifest& game = entry.manifest;
    EXPECT_TRUE(folders.insert(std::string(game.folder)).second) << game.folder << ": shared";
    games::ForEachFile(game, [&](const games::DataFiles& files, int number) {
      EXPECT_EQ(files.folder, game.folder) << files.Name(number);
      EXPECT_TRUE(read.insert(files.Name(number)).second) << files.Name(number) << ": twice";
    });
  }
  std::set<std::string> shipped;
  // Paths are taken relative to the data folder with forward slashes, the form Name gives, so both
  // sets compare as plain strings. Directories are passed over, so an empty one goes unnoticed.
  for (const auto& entry : fs::recursive_directory_iterator(LUMANO_DATA_DIR))
    if (entry.is_regular_file())
      shipped.insert(fs::relative(entry.path(), LUMANO_DATA_DIR).generic_string());
  // One loop for each direction, so every missing or stray file gets a message of its own.
  for (const std::string& name : read)
    EXPECT_TRUE(shipped.contains(name))
        << "data/" << name << " is missing: a game's manifest (games/<game>/<game>.h) reads it";
  for (const std::string& name : shipped)
    EXPECT_TRUE(read.contains(name))
        << "data/" << name << " is read by no game: name it in its game's manifest "
        << "(games/<game>/<game>.h) or remove it";
}

// Path joins folder and file with a backslash, Name with a forward slash; the number goes in
// unpadded, so 8 gives 8attack.txt.
TEST(Manifests, PathsAsTheGamesOpenThem) {
  EXPECT_EQ(labyrinth::kAttackFiles.Path(8), "labirint\\8attack.txt");
  EXPECT_EQ(labyrinth::kAttackFiles.Name(8), "labirint/8attack.txt");
  EXPECT_EQ(hangman::kWordFile.Path(), "vjesalo\\rijeci.txt");
  EXPECT_EQ(sokoban::kLevelFiles.Path(25), "sokoban\\lvl25.txt");
}

}  // namespace
