// The prover on classic level sets written in XSB (Microban, XSokoban, Sasquatch from the Debian
// package cavepacker-data): each level converted as `lumano-check --from-xsb` does, then searched
// for any solution with a time bound, side by side on a few threads, sharing the memory given
// (three quarters of the free memory unless told); one line a level, then the count proven.
//
//   build/bench/sokoban_classic [--seconds S] [--threads T] [--memory MIB] FILE.sok...
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "games/sokoban/board.h"
#include "games/sokoban/lab/solver.h"
#include "games/sokoban/lab/xsb.h"

namespace {

// One level to search, named after its file; a file holding several levels gives "name#1",
// "name#2" and so on, counted from 1.
struct Job {
  std::string name;
  std::vector<std::string> rows;  // LuMaNo's
};

// One slot per job, written by the thread that claimed the job and read by main once the threads
// have been joined.
struct Outcome {
  sokoban::SolveResult result;
  double seconds = 0;
  bool bad = false;  // solved, but the keys do not solve it
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  unsigned threads = 4;
  std::size_t memory = sokoban::AvailableMemory() / 4 * 3;  // for the levels side by side
  std::vector<Job> jobs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (arg == "--memory" && i + 1 < argc) {
      memory = static_cast<std::size_t>(std::atoll(argv[++i])) << 20;
    } else {
      std::ifstream in(arg, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      const std::string base = arg.substr(arg.find_last_of('/') + 1);
      const auto levels = sokoban::xsb::Read(text);
      for (std::size_t k = 0; k < levels.size(); ++k)
        jobs.push_back({base + (levels.size() > 1 ? "#" + std::to_string(k + 1) : ""),
                        sokoban::xsb::ToLumano(levels[k].rows)});
    }
  }
  if (memory == 0) memory = std::size_t{1} << 30;
  if (jobs.empty() || threads == 0 || !(seconds > 0)) {
    std::fprintf(stderr,
                 "usage: sokoban_classic [--seconds S] [--threads T] [--memory MIB] FILE.sok...\n");
    return 2;
  }
  std::vector<Outcome> outcomes(jobs.size());
  std::atomic<std::size_t> next{0};
  std::mutex print;
  auto work = [&] {
    for (std::size_t k; (k = next++) < jobs.size();) {
      const auto start = std::chrono::steady_clock::now();
      const sokoban::Board board = sokoban::BoardFromRows(jobs[k].rows);
      outcomes[k].result = sokoban::Solve(board, {.max_nodes = 1'000'000'000,
                                                  .max_seconds = seconds,
                                                  .fewest = false,
                                                  .max_bytes = memory / threads});
      outcomes[k].seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // The keys found must solve the level through the game's own moves.
      if (outcomes[k].result.status == sokoban::SolveStatus::kSolved) {
        sokoban::Board play = board;
        for (char key : outcomes[k].result.moves) {
          sokoban::Player player;
          if (sokoban::FindPlayer(play, player)) sokoban::MovePlayer(play, player, key);
        }
        if (sokoban::CountLooseBoxes(play) != 0)
          outcomes[k].result.status = sokoban::SolveStatus::kNotProven, outcomes[k].bad = true;
      }
      const std::lock_guard<std::mutex> lock(print);
      const auto& r = outcomes[k].result;
      std::printf("%-28s %-12s %8.2f s %10zu positions %5d pushes\n", jobs[k].name.c_str(),
                  outcomes[k].bad                                 ? "WRONG KEYS"
                  : r.status == sokoban::SolveStatus::kSolved     ? "solved"
                  : r.status == sokoban::SolveStatus::kNoSolution ? "NO SOLUTION"
                                                                  : "not proven",
                  outcomes[k].seconds, r.nodes, r.pushes);
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  int proven = 0;
  double slowest = 0;
  std::string list;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    if (outcomes[k].result.status != sokoban::SolveStatus::kSolved) continue;
    ++proven;
    slowest = std::max(slowest, outcomes[k].seconds);
    list += (list.empty() ? "" : " ") + jobs[k].name;
  }
  std::printf("proven %d of %zu within %g s each (slowest %.2f s)\n", proven, jobs.size(), seconds,
              slowest);
  std::printf("proven: %s\n", list.c_str());
  return 0;
}
