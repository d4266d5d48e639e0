// Fuzz targets for the data files: one of the files the games read is replaced by random bytes,
// then the game is played through the scripted console so its own loader and display of that
// file run. Built once per kind of file (LUMANO_FUZZ_FILES picks it); the first byte of an input
// picks the file among that kind, the rest is its content. Runs in a private copy of the data.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/script.h"
#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"
#include "graphics/graph.h"

namespace fs = std::filesystem;

namespace {

enum Kind { kLevels = 1, kSokobanLevels, kWords, kMonsters, kTexts };

struct Target {
  Kind kind;
  std::string path;
  void (*play)();
  std::string keys;  // one key per byte; '\r' ends a typed line
  int monster = 0;   // a labyrinth battle with this monster on the first turn
  std::string original = {};
};

std::vector<Target> g_targets;
std::uint64_t g_battle_clock[9];  // a clock value whose first draws give a battle with monster N

void Rules() {
  PRAVILA();
}

// The labyrinth seeds from the clock, then each turn draws the encounter roll (0-999, a battle at
// 10 or less) and a battle draws the monster (1-8).
void FindBattleClocks() {
  for (int monster = 1; monster <= 8; ++monster) {
    for (std::uint32_t clock = 0;; ++clock) {
      std::mt19937 random(clock);
      auto draw = [&](std::uint64_t n) { return (static_cast<std::uint64_t>(random()) * n) >> 32; };
      if (draw(1000) <= 10 && draw(8) + 1 == static_cast<std::uint64_t>(monster)) {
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

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  graph::UseWindow(false);
  const char* shipped = std::getenv("LUMANO_DATA_DIR");
  char dir[] = "/tmp/lumano-files-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  fs::copy(shipped ? shipped : LUMANO_DATA_DIR, dir, fs::copy_options::recursive);
  if (chdir(dir) != 0) std::abort();
  FindBattleClocks();
  std::vector<Target> all = {
      {kTexts, "Krizickruzic/pravila.txt", Rules, "x"},
      {kTexts, "vjesalo/Pravila.txt", MENU, "1\rxy\r3\ry\r"},
      {kTexts, "labirint/help.txt", LABIRINT, "xhxq"},
      {kTexts, "sokoban/help.txt", SOKOBAN, "xhxq"},
      {kWords, "vjesalo/rijeci.txt", MENU, "2\rabcdefghijklmnopqrstuvwxyz *\x1bn3\ry\r"},
      {kLevels, "labirint/lvl1.txt", LABIRINT, "xwasddsawrwdq"},
      {kSokobanLevels, "sokoban/lvl1.txt", SOKOBAN, "xwasddsawrwdq"},
  };
  for (int n = 1; n <= 8; ++n) {
    all.push_back({kMonsters, "labirint/" + std::to_string(n) + ".txt", LABIRINT, "xx12q", n});
    all.push_back(
        {kMonsters, "labirint/" + std::to_string(n) + "attack.txt", LABIRINT, "xx34q", n});
  }
  for (Target& target : all) {
    if (target.kind != LUMANO_FUZZ_FILES) continue;
    target.original = Slurp(target.path);
    g_targets.push_back(target);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  Target& target = g_targets[bytes[0] % g_targets.size()];
  Spill(target.path, bytes + 1, size - 1);
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.clock_ms = target.monster ? g_battle_clock[target.monster] : 1000;
  script.Keys(target.keys);
  try {
    target.play();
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
