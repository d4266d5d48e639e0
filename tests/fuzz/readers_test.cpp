// The fuzz readers against the game list, in every build: every kind of file of every game has
// its reader, so that a game added cannot be left out of the fuzzing.
#include "tests/fuzz/readers.h"

#include <gtest/gtest.h>

#include "games/games.h"
#include "games/manifest.h"

namespace {

TEST(FuzzReaders, EveryFileOfEveryGameHasOne) {
  for (const games::Game& game : games::kGames)
    for (const games::DataFiles& files : game.manifest.files)
      EXPECT_NE(fuzz::FindReader(files), nullptr) << files.Name(files.first) << fuzz::kNoReader;
}

TEST(FuzzReaders, EachReadsAFileOfTheGameList) {
  for (const fuzz::Reader& reader : fuzz::kReaders) {
    bool read = false;
    for (const games::Game& game : games::kGames)
      for (const games::DataFiles& files : game.manifest.files)
        read |= fuzz::FindReader(files) == &reader;
    EXPECT_TRUE(read) << reader.folder << ": a reader in tests/fuzz/readers.h of no game's file";
  }
}

}  // namespace
