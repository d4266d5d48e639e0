// Fuzz target: random key streams played into every game and the launcher through the scripted
// console, with the shipped data. The first byte picks the routine; each further byte is a key
// (0xE0 followed by a byte is an extended key). Waits are recorded, not slept, so nothing hangs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/script.h"
#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"
#include "graphics/graph.h"
#include "launcher/launcher.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  graph::UseWindow(false);
  const char* data = std::getenv("LUMANO_DATA_DIR");
  if (chdir(data ? data : LUMANO_DATA_DIR) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.clock_ms = bytes[0];
  for (std::size_t i = 1; i < size; ++i) {
    if (bytes[i] == 0xE0 && i + 1 < size) {
      script.Extended(bytes[++i]);
    } else {
      script.Keys(std::string(1, static_cast<char>(bytes[i])));
    }
  }
  try {
    switch (bytes[0] % 6) {
      case 0:
        SOKOBAN();
        break;
      case 1:
        PRAVILA();
        ODABIR_IGRACA(A, B);
        POZICIJA_ZNAKA_U_POLJU(A, B);
        break;
      case 2:
        MENU();
        break;
      case 3:
        LABIRINT();
        break;
      default:
        LUMANO();
        break;
    }
  } catch (const con::RuntimeError& error) {
    // The keys running out (100) and a typed non-number (106) are the ordinary ends here.
    if (error.code != con::kReadFault && error.code != con::kInvalidNumber) {
      std::fprintf(stderr, "runtime error %d\n", error.code);
      std::abort();
    }
  }
  CloseGraph();
  return 0;
}
