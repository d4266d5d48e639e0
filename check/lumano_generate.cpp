// lumano-generate: makes a Sokoban level from a seed and a few shape parameters, proves it with
// the solver and prints it in the level file format, with its fewest pushes on standard error.
//
//   lumano-generate [--width W] [--height H] [--rooms R] [--boxes B] [--min-pushes P]
//                   [--tries T] [--max-nodes N] [--trim PERCENT] [--seconds S] SEED > lvl.txt
//
// Status 0 with a level, 1 when no try gave one (or the time ran out), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "games/sokoban/generator.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("%s\n", generator::Usage().c_str());
    return 0;
  }
  generator::Options options;
  std::string error;
  if (!generator::ParseArguments(argc, argv, options, error)) {
    std::fprintf(stderr, "lumano-generate: %s\n", error.c_str());
    return 2;
  }
  const generator::Level level = generator::Generate(options);
  if (level.out_of_time) {
    std::fprintf(stderr, "lumano-generate: no level within %d seconds\n", options.seconds);
    return 1;
  }
  if (level.pushes < 0) {
    std::fprintf(stderr, "lumano-generate: no level of at least %d pushes in %d tries\n",
                 options.min_pushes, options.tries);
    return 1;
  }
  for (const std::string& row : level.rows) std::printf("%s\n", row.c_str());
  std::fprintf(stderr, "%d pushes, %d of them beyond the boxes' own ways (try %d, %zu positions)\n",
               level.pushes, level.detour, level.try_number, level.nodes);
  return 0;
}
