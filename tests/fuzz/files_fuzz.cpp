// Fuzz targets for the data files: one of the files the games read is replaced by random bytes,
// then the game is played through the scripted console so its own loader and display of that
// file run. Built once per kind of file (LUMANO_FUZZ_FILES picks it); the first byte of an input
// picks the file among that kind, the rest is its content. Runs in a private copy of the data,
// removed when the target ends (tests/fuzz/work_folder.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/script.h"
#include "games/games.h"
#include "games/labyrinth/labyrinth.h"
#include "graphics/graph.h"
#include "tests/fuzz/readers.h"
#include "tests/fuzz/work_folder.h"

namespace {

struct Target {
  std::string path;
  const fuzz::Reader* reader;
  int monster;  // a labyrinth battle with this monster on the first turn, or 0
  std::string original = {};
};

std::vector<Target> g_targets;
const fuzz::WorkFolder* g_folder = nullptr;
// A clock value whose first draws give a battle with monster N.
std::uint64_t g_battle_clock[labyrinth::kMonsters + 1];

// The labyrinth seeds from the clock, then each turn draws the encounter roll (0-999, a battle at
// 10 or less) and a battle draws the monster (1-8): the console's own generator, seeded as the
// game seeds it, tells which clock gives which battle.
void FindBattleClocks() {
  for (int monster = 1; monster <= labyrinth::kMonsters; ++monster) {
    for (std::uint32_t clock = 0;; ++clock) {
      con::RandSeed(clock);
      if (con::Random(1000) <= 10 &&
          con::Random(labyrinth::kMonsters) + 1 == static_cast<std::uint32_t>(monster)) {
        g_battle_clock[monster] = clock;
        break;
      }
    }
  }
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Spill(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::AbsoluteArtifactPaths(argc, argv);
  graph::UseWindow(false);
  const char* shipped = std::getenv("LUMANO_DATA_DIR");
  g_folder = new fuzz::WorkFolder(shipped ? shipped : LUMANO_DATA_DIR, /*copy=*/true);
  fuzz::Inside inside(*g_folder);
  FindBattleClocks();
  for (const games::Game& game : games::kGames) {
    games::ForEachFile(game.manifest, [](const games::DataFiles& files, int number) {
      const fuzz::Reader* reader = fuzz::FindReader(files);
      if (reader == nullptr) {
        std::fprintf(stderr, "%s%s\n", files.Name(number).c_str(), fuzz::kNoReader.data());
        std::abort();
      }
      if (reader->kind != LUMANO_FUZZ_FILES || (!reader->battle && number != files.first)) return;
      const std::string path = files.Name(number);
      g_targets.push_back({path, reader, reader->battle ? number : 0, Slurp(path)});
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Inside inside(*g_folder);
  const Target& target = g_targets[bytes[0] % g_targets.size()];
  Spill(target.path, bytes + 1, size - 1);
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.clock_ms = target.monster ? g_battle_clock[target.monster] : 1000;
  script.Keys(target.reader->keys);
  try {
    target.reader->play();
  } catch (const con::RuntimeError& error) {
    // Only the keys running out may end it.
    if (error.code != con::kReadFault) {
      std::fprintf(stderr, "runtime error %d\n", error.code);
      std::abort();
    }
  }
  CloseGraph();
  Spill(target.path, reinterpret_cast<const std::uint8_t*>(target.original.data()),
        target.original.size());
  return 0;
}
