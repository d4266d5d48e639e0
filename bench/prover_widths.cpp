// Sokoban prover benchmark: positions searched per second of processor time on open rooms of one
// height and growing width, with the same boxes and goals, and how long a proof bound by time
// takes past its bound. The room is lumano-check's test room: 18 boxes in two columns on the left,
// their goals mirrored on the right.
//
//   build/bench/prover_widths [POSITIONS]   (the positions each search of a proof may expand,
//                                             1024 unless given)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/sokoban/board.h"
#include "games/sokoban/lab/solver.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `width` columns by 22 rows, walls around, 18 boxes in columns 5 and 9 of every other row from
// row 4, their goals as far from the right wall, the player in the top-left corner.
sokoban::Board Room(int width) {
  std::vector<std::string> rows(22, "#" + std::string(width - 2, '.') + "#");
  rows.front() = rows.back() = std::string(width, '#');
  for (int r = 3; r < 20; r += 2)
    for (int c : {4, 8}) rows[r][c] = '*', rows[r][width - 1 - c] = '+';
  rows[1][1] = 'o';
  return sokoban::BoardFromRows(rows);
}

}  // namespace

int main(int argc, char** argv) {
  const long positions = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1024;
  if (argc > 2 || positions <= 0) {
    std::fprintf(stderr, "usage: prover_widths [POSITIONS]\n");
    return 2;
  }
  std::printf("%-6s %10s %9s %12s %8s\n", "width", "positions", "cpu s", "per cpu s", "ratio");
  double first = 0;
  for (int width : {40, 60, 79}) {
    const double cpu = CpuSeconds();
    const sokoban::SolveResult r = sokoban::Solve(
        Room(width), {.max_nodes = static_cast<std::size_t>(positions), .fewest = false});
    const double spent = CpuSeconds() - cpu;
    const double rate = static_cast<double>(r.nodes) / spent;
    if (first == 0) first = rate;
    std::printf("%-6d %10zu %9.2f %12.0f %8.2f\n", width, r.nodes, spent, rate, rate / first);
  }
  // A bound of time holds: the wall time of a proof bound by S seconds, past S.
  std::printf("\n%-6s %8s %10s %10s\n", "width", "bound s", "took s", "past s");
  for (int width : {40, 79})
    for (double bound : {0.001, 0.5, 2.0}) {
      const auto start = std::chrono::steady_clock::now();
      sokoban::Solve(Room(width), {.max_nodes = 50'000'000, .max_seconds = bound, .fewest = false});
      const double took = Since(start);
      std::printf("%-6d %8.3f %10.3f %10.3f\n", width, bound, took, took - bound);
    }
  return 0;
}
