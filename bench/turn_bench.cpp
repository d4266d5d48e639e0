// Turn benchmark: the cost of one Sokoban and one Labirint turn, and its bytes to the terminal
// against the fewest bytes that could show the same change.
//
//   build/bench/turn_bench build/lumano data [turns]
//
// In process, each game runs through the scripted console: the time from one key read to the
// next, and the cells each turn changes, which give the fewest bytes an ideal terminal writer
// would need (a cursor move only where the next changed cell is not under the cursor, the
// cheapest of the xterm moves; a colour code only where the colour changes; each glyph in UTF-8;
// the final cursor placement). Then the real lumano runs in a pseudo-terminal of 80 x 25: one key
// written, its answer read until the output goes quiet; the time runs from the write to the last
// byte of the answer. The moves walk back and forth on level 1, so every turn changes the screen.
// Turns that start a Labirint battle are left out.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/script.h"
#include "console/window.h"
#include "games/games.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"

namespace {

using bench::Clock;
using bench::ReadUntilQuiet;
using bench::Send;

constexpr int kCols = 80, kRows = 25;
constexpr int kWarmTurns = 20;
// An answer is complete when nothing more has come for this long.
constexpr int kQuietMs = 20;
// Every colour code the presenter can need: ESC [ 3n m or ESC [ 9n m.
constexpr int kColourBytes = 5;

int Digits(int n) {
  return static_cast<int>(std::to_string(n).size());
}

int GlyphBytes(const con::Cell& cell) {
  return static_cast<int>(con::Cp437ToUtf8(cell.ch).size());
}

// Where the terminal's cursor and pen stand while the fewest bytes are counted.
struct Pen {
  int x = 0, y = 0;  // x 0: not known (after a glyph in the last column)
  int colour = -1;
};

// The fewest bytes that take the cursor from `pen` to (x, y) on the screen `after`.
int MoveBytes(const Pen& pen, int x, int y, const con::Window& after) {
  if (pen.x == x && pen.y == y) return 0;
  int best = (x == 1 ? (y == 1 ? 3 : 3 + Digits(y)) : 4 + Digits(y) + Digits(x));  // CUP
  if (pen.x == 0) return best;
  if (pen.y == y) {
    best = std::min(best, 3 + Digits(x));  // HPA
    if (x == 1) best = 1;                  // CR
    int k = x - pen.x;
    if (k < 0) best = std::min({best, -k, k == -1 ? 3 : 3 + Digits(-k)});  // BS, CUB
    if (k > 0) {
      best = std::min(best, k == 1 ? 3 : 3 + Digits(k));  // CUF
      // Or write the cells in between again, when the pen has their colour already.
      int again = 0;
      bool same = true;
      for (int cx = pen.x; cx < x; ++cx) {
        same = same && after.At(cx, y).colour == pen.colour;
        again += GlyphBytes(after.At(cx, y));
      }
      if (same) best = std::min(best, again);
    }
  } else if (pen.x == x) {
    int k = std::abs(y - pen.y);
    best = std::min({best, 3 + Digits(y), k == 1 ? 3 : 3 + Digits(k)});  // VPA, CUU, CUD
  }
  return best;
}

// The fewest bytes that turn the terminal's picture of `before` into `after`.
int MinimumBytes(const con::Window& before, const con::Window& after, Pen& pen) {
  int bytes = 0;
  pen.x = before.X();
  pen.y = before.Y();
  for (int y = 1; y <= after.Rows(); ++y) {
    for (int x = 1; x <= after.Cols(); ++x) {
      const con::Cell& cell = after.At(x, y);
      if (cell == before.At(x, y)) continue;
      bytes += MoveBytes(pen, x, y, after);
      if (cell.colour != pen.colour) bytes += kColourBytes;
      pen.colour = cell.colour;
      bytes += GlyphBytes(cell);
      pen.x = x < after.Cols() ? x + 1 : 0;
      pen.y = y;
    }
  }
  return bytes + MoveBytes(pen, after.X(), after.Y(), after);
}

bool ShowsBattle(const con::Window& w) {
  for (int y = 1; y <= w.Rows(); ++y)
    if (w.Row(y).find("Keys: 1") != std::string::npos) return true;
  return false;
}

struct Game {
  const char* name;
  void (*routine)();
  char menu_key;
  char first_move, back_move;
};

constexpr Game kGames[] = {{"Sokoban", SOKOBAN, '1', 'a', 'd'},
                           {"Labirint", LABIRINT, '4', 'd', 'a'}};

struct InProcess {
  std::vector<double> turn_us;
  std::vector<int> min_bytes;
};

// Runs the game through the scripted console, answering each key read from what the screen shows.
InProcess RunInProcess(const Game& game, int turns) {
  InProcess result;
  con::ScriptBackend& script = con::InstallScript(kCols, kRows);
  con::Window before;
  Pen pen;
  int moves = 0;
  bool measured = false;
  Clock::time_point resumed;
  script.on_key = [&](const con::Window& w) {
    Clock::time_point now = Clock::now();
    bool battle = ShowsBattle(w);
    // A turn that ended in a battle is not an ordinary turn: its sample is dropped.
    if (measured && !battle) {
      result.turn_us.push_back(std::chrono::duration<double, std::micro>(now - resumed).count());
      result.min_bytes.push_back(MinimumBytes(before, w, pen));
    }
    measured = false;
    if (battle) {
      script.Keys("1");
    } else if (moves == 0 && script.keys_read == 0) {
      script.Keys(" ");  // the help screen
      ++moves;
    } else if (moves <= kWarmTurns + turns) {
      script.Keys(std::string(1, moves % 2 ? game.first_move : game.back_move));
      measured = moves > kWarmTurns;
      ++moves;
    } else {
      script.Keys("q");
    }
    before = w;
    resumed = Clock::now();
  };
  try {
    game.routine();
  } catch (const con::RuntimeError& error) {
    std::fprintf(stderr, "%s: %s", game.name, con::FormatRuntimeError(error).c_str());
  }
  con::Uninstall();
  return result;
}

struct InTerminal {
  std::vector<double> turn_us;
  std::vector<int> bytes;
  int battles = 0;
};

InTerminal RunInTerminal(int master, const Game& game, int turns) {
  InTerminal result;
  Send(master, std::string(1, game.menu_key) + "\r");
  ReadUntilQuiet(master, 300);  // the help screen
  Send(master, " ");
  ReadUntilQuiet(master, 300);
  for (int move = 1; move <= kWarmTurns + turns; ++move) {
    Clock::time_point sent = Clock::now(), last = sent;
    Send(master, std::string(1, move % 2 ? game.first_move : game.back_move));
    std::string answer = ReadUntilQuiet(master, kQuietMs, &last);
    if (answer.find("tackle") != std::string::npos) {
      // A battle: attacks until the monster is defeated, then the pause before the map.
      ++result.battles;
      std::string battle;
      while (battle.find("defeated") == std::string::npos) {
        Send(master, "1");
        battle += ReadUntilQuiet(master, 1500);
      }
      ReadUntilQuiet(master, 2500);
      continue;
    }
    if (move <= kWarmTurns) continue;
    result.turn_us.push_back(std::chrono::duration<double, std::micro>(last - sent).count());
    result.bytes.push_back(static_cast<int>(answer.size()));
  }
  Send(master, "q");
  ReadUntilQuiet(master, 300);
  return result;
}

template <typename T>
T Percentile(std::vector<T> values, double p) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void PrintTimes(const char* what, const std::vector<double>& us) {
  std::printf("  %-22s median %8.1f us  p10 %8.1f  p90 %8.1f  p99 %8.1f  max %8.1f  (%zu turns)\n",
              what, Percentile(us, 0.5), Percentile(us, 0.1), Percentile(us, 0.9),
              Percentile(us, 0.99), Percentile(us, 1.0), us.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LUMANO DATA_DIR [TURNS]\n", argv[0]);
    return 2;
  }
  const int turns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 500;
  // The games read their data from the working directory, so the program's path must not depend
  // on it.
  char* lumano = realpath(argv[1], nullptr);
  if (!lumano) {
    std::perror(argv[1]);
    return 2;
  }
  if (chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 2;
  }

  std::vector<InProcess> local;
  for (const Game& game : kGames) local.push_back(RunInProcess(game, turns));

  bench::PtySession session = bench::StartInPty(lumano, ".");
  if (session.pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  int master = session.master;
  ReadUntilQuiet(master, 300);  // the menu
  std::vector<InTerminal> remote;
  for (const Game& game : kGames) remote.push_back(RunInTerminal(master, game, turns));
  Send(master, std::string(1, games::kMenu.ExitChoice()) + "\r");  // the farewell
  ReadUntilQuiet(master, 3000);
  bench::Stop(session);
  std::free(lumano);

  for (std::size_t g = 0; g < std::size(kGames); ++g) {
    const InProcess& in = local[g];
    const InTerminal& out = remote[g];
    std::printf("%s, level 1, '%c' and '%c' in turn:\n", kGames[g].name, kGames[g].first_move,
                kGames[g].back_move);
    PrintTimes("in process (no screen)", in.turn_us);
    PrintTimes("through the terminal", out.turn_us);
    int sent = Percentile(out.bytes, 0.5), fewest = Percentile(in.min_bytes, 0.5);
    std::printf(
        "  bytes per turn: median %d (min %d, max %d); fewest possible %d (min %d, max %d);"
        " ratio %.2f\n",
        sent, Percentile(out.bytes, 0.0), Percentile(out.bytes, 1.0), fewest,
        Percentile(in.min_bytes, 0.0), Percentile(in.min_bytes, 1.0),
        fewest > 0 ? static_cast<double>(sent) / fewest : 0.0);
    if (out.battles) std::printf("  %d battle(s) left out\n", out.battles);
  }
  return 0;
}
