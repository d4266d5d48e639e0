// lumano-generate: makes a Sokoban level from a seed and a few shape parameters, proves it with
// the solver and prints it in the level file format, with its figures on standard error; or
// measures a level file.
//
//   lumano-generate [--width W] [--height H] [--rooms R] [--boxes B] [--min-pushes P]
//                   [--max-run N] [--pulls N] [--tries T] [--max-nodes N] [--trap-nodes N]
//                   [--trim PERCENT] [--seconds S] SEED > lvl.txt
//   lumano-generate --measure lvl.txt
//
// Status 0 with a level (or a solved level measured), 1 when no try gave one (or the time ran
// out, or the measured level is not solved), 2 for a wrong command line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "games/grid/level_check.h"
#include "games/sokoban/generator.h"
#include "games/sokoban/solver.h"

namespace {

std::string Describe(const sokoban::Figures& f) {
  return std::to_string(f.solve.pushes) + " pushes, " + std::to_string(f.trap_steps) +
         " trap steps (" + std::to_string(f.goal_order_steps) + " with a goal filled too early), " +
         std::to_string(f.switches) + " box switches, longest straight push " +
         std::to_string(f.longest_run) + ", " + std::to_string(f.solve.nodes) + " positions" +
         (f.undecided > 0 ? " (" + std::to_string(f.undecided) + " pushes left undecided)" : "");
}

int MeasureFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lumano-generate: %s cannot be read\n", path.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const sokoban::Board board = sokoban::BoardFromRows(grid::SplitRows(text));
  const sokoban::Figures figures = sokoban::Measure(board);
  if (figures.solve.status != sokoban::SolveStatus::kSolved) {
    std::printf("%s: not solved (%zu positions)\n", path.c_str(), figures.solve.nodes);
    return 1;
  }
  std::printf("%s: %s\n", path.c_str(), Describe(figures).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  generator::Options options;
  std::string error;
  switch (generator::ParseArguments(argc, argv, options, error)) {
    case generator::Command::kHelp:
      std::printf("%s\n", generator::Usage().c_str());
      return 0;
    case generator::Command::kMeasure:
      return MeasureFile(options.measure);
    case generator::Command::kWrong:
      std::fprintf(stderr, "lumano-generate: %s\n%s\n", error.c_str(), generator::Usage().c_str());
      return 2;
    case generator::Command::kGenerate:
      break;
  }
  const generator::Level level = generator::Generate(options);
  if (level.out_of_time) {
    std::fprintf(stderr, "lumano-generate: no level within %d seconds\n", options.seconds);
    return 1;
  }
  if (level.no_room) {
    std::fprintf(stderr,
                 "lumano-generate: no try's rooms had floor for %d boxes: give a larger map, "
                 "more rooms or fewer boxes\n",
                 options.boxes);
    return 1;
  }
  if (level.pushes < 0) {
    std::fprintf(stderr,
                 "lumano-generate: no level of at least %d pushes, %d box switches and no "
                 "straight push longer than %d in %d tries\n",
                 options.min_pushes, options.min_switches, options.max_run, options.tries);
    return 1;
  }
  for (const std::string& row : level.rows) std::printf("%s\n", row.c_str());
  std::fprintf(stderr, "%s (try %d, score %d)\n", Describe(level.figures).c_str(), level.try_number,
               level.score);
  return 0;
}
