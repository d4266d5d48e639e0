// Fuzz target: random key streams played into every game and the launcher through the scripted
// console, with the shipped data. The first byte picks the routine; each further byte is a key
// (0xE0 followed by a byte is an extended key). Waits are recorded, not slept, so nothing hangs.
// One routine takes the bytes as a terminal sends them instead (escape sequences, UTF-8, the
// background answer, in reads of a size the first byte picks): they go through the key decoder,
// which must take them the same way however they are split, and its keys go to the launcher.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/background.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/keys.h"
#include "console/script.h"
#include "games/games.h"
#include "graphics/graph.h"
#include "launcher/launcher.h"
#include "tests/console/hear.h"
#include "tests/fuzz/work_folder.h"

namespace {

// The shipped data, entered for each input (tests/fuzz/work_folder.h).
const fuzz::WorkFolder* g_folder = nullptr;

using hear::Hear;
using hear::Heard;

// The routines the first byte picks: each game of the game list, the launcher, and the launcher
// fed with terminal bytes.
constexpr std::size_t kGameCount = std::size(games::kGames);
constexpr std::size_t kRoutines = kGameCount + 2;

void FeedTerminalBytes(con::ScriptBackend& script, std::string_view stream, std::size_t chunk) {
  Heard heard = Hear(stream, chunk);
  if (!(Hear(stream, 1) == heard) || !(Hear(stream, stream.size() + 1) == heard)) std::abort();
  for (const std::string& colour : heard.backgrounds) {
    if (colour.size() > 64) std::abort();
    con::ColourShade(colour);
  }
  for (const con::KeyEvent& key : heard.keys) {
    if (key.extended)
      script.Extended(key.code);
    else
      script.Keys(std::string(1, static_cast<char>(key.code)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::AbsoluteArtifactPaths(argc, argv);
  graph::UseWindow(false);
  const char* data = std::getenv("LUMANO_DATA_DIR");
  g_folder = new fuzz::WorkFolder(data ? data : LUMANO_DATA_DIR, /*copy=*/false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Inside inside(*g_folder);
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.clock_ms = bytes[0];
  const std::size_t routine = bytes[0] % kRoutines;
  if (routine == kGameCount + 1) {
    std::string_view stream(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    FeedTerminalBytes(script, stream, bytes[0] / kRoutines % 8 + 1);
  } else {
    for (std::size_t i = 1; i < size; ++i) {
      if (bytes[i] == 0xE0 && i + 1 < size) {
        script.Extended(bytes[++i]);
      } else {
        script.Keys(std::string(1, static_cast<char>(bytes[i])));
      }
    }
  }
  try {
    if (routine < kGameCount)
      games::kGames[routine].play();
    else
      LUMANO();
  } catch (const con::RuntimeError& error) {
    // The keys running out (100) is the only ordinary end here: a typo asks again.
    if (error.code != con::kReadFault) {
      std::fprintf(stderr, "runtime error %d\n", error.code);
      std::abort();
    }
  }
  CloseGraph();
  return 0;
}
