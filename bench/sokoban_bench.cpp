// Sokoban solver benchmark: for each shipped level (run in the data folder), the positions and
// time of the proof of the fewest pushes, of a search for any solution (what lumano-check asks)
// and of the whole measure of its figures (what its test recomputes); then the same two searches
// on a large open room, side by side; then the search for any solution on large open rooms with
// their goals packed together.
//
//   build/bench/sokoban_bench data
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "games/sokoban/board.h"
#include "games/sokoban/lab/solver.h"
#include "games/sokoban/sokoban.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Row(const char* name, const sokoban::Board& board, bool measure) {
  auto start = std::chrono::steady_clock::now();
  const sokoban::SolveResult fewest = sokoban::Solve(board, {.max_nodes = 2'000'000});
  const double fewest_s = Seconds(start);
  start = std::chrono::steady_clock::now();
  const sokoban::SolveResult any = sokoban::Solve(board, {.max_nodes = 2'000'000, .fewest = false});
  const double any_s = Seconds(start);
  double measure_s = 0;
  if (measure) {
    start = std::chrono::steady_clock::now();
    sokoban::Measure(board);
    measure_s = Seconds(start);
  }
  std::printf("%-10s %9zu %8.3f %9zu %8.3f %8.1f %9.2f\n", name, fewest.nodes, fewest_s, any.nodes,
              any_s, fewest_s / (any_s > 0 ? any_s : 1e-9), measure_s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: sokoban_bench DATA_FOLDER\n");
    return 2;
  }
  std::printf("%-10s %9s %8s %9s %8s %8s %9s\n", "level", "fewest", "s", "any", "s", "ratio",
              "measure s");
  for (int level = 1; level <= sokoban::kLastLevel; ++level) {
    sokoban::Board board;
    sokoban::ReadLevel(board, sokoban::LevelPath(level));
    Row(("lvl" + std::to_string(level)).c_str(), board, true);
  }
  // 12 boxes on the left of a 28 x 10 floor, their goals on the right.
  const std::vector<std::string> room{
      "##############################", "#o...........................#",
      "#...*....*.*......++.+.......#", "#........*.*..........+......#",
      "#..........*.................#", "#......**...........+....+...#",
      "#.....................++.....#", "#.....*...............+......#",
      "#.....*..*.........+.+....+..#", "#..*.........................#",
      "#............................#", "##############################",
  };
  Row("open room", sokoban::BoardFromRows(room), false);

  // Large open rooms, 30 x 12 with 12 to 20 boxes strewn over the left part and their goals
  // packed in one block on the right: the search for any solution (what lumano-check asks).
  // Box cells: rows 2, 4, 6, 8 and columns 2 to 12 even, 24 in all.
  std::printf("\n%-14s %-10s %8s %10s\n", "room", "any", "s", "positions");
  for (int boxes : {12, 16, 20})
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::vector<std::string> rows(12, "#" + std::string(28, '.') + "#");
      rows.front() = rows.back() = std::string(30, '#');
      std::mt19937 random(seed);
      for (int placed = 0; placed < boxes;) {
        // On every other row and column, so that no two boxes start side by side.
        const int r = 2 + 2 * static_cast<int>(random() % 4);
        const int c = 2 + 2 * static_cast<int>(random() % 6);
        if (rows[r][c] != '.') continue;
        rows[r][c] = '*';
        ++placed;
      }
      for (int k = 0; k < boxes; ++k) rows[3 + k % 5][20 + k / 5] = '+';
      rows[1][1] = 'o';
      const auto start = std::chrono::steady_clock::now();
      const sokoban::SolveResult any =
          sokoban::Solve(sokoban::BoardFromRows(rows), {.max_nodes = 50'000'000, .fewest = false});
      std::printf("%2d boxes, #%u  %-10s %8.3f %10zu\n", boxes, seed,
                  any.status == sokoban::SolveStatus::kSolved ? "solved" : "NOT SOLVED",
                  Seconds(start), any.nodes);
    }
  return 0;
}
