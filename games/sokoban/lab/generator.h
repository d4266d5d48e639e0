// The Sokoban level generator: rooms and corridors from a seed, boxes pulled away from their goals,
// the solver's proof, and the figures of what makes a level hard to think through as its measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "games/sokoban/lab/figures.h"
#include "games/sokoban/lab/solver.h"

namespace generator {

struct Options {
  std::uint32_t seed = 1;
  int width = 20;             // columns of the map, walls included (the file adds two blank ones)
  int height = 10;            // rows of the map, walls included (the file adds a blank first row)
  int rooms = 2;              // rooms, each joined to the one before by a corridor
  int boxes = 3;              // boxes and as many goals
  int min_pushes = 0;         // a level needing fewer pushes is no result
  int max_run = 10;           // nor is one whose solution pushes a box straight further
  int min_switches = 0;       // nor one whose solution switches boxes fewer times
  int min_excess = 0;         // nor one whose fewest pushes exceed their lower bound by less
  int min_traps = 0;          // nor one with fewer distinct trap moves
  int max_floor = 99;         // nor one with more floor squares per box
  int pulls = 6;              // runs of pulls per box when the boxes leave their goals
  int tries = 20;             // levels made; the hardest to think through is kept
  int max_nodes = 2'000'000;  // solver positions per try
  int trap_nodes = 5'000;     // solver positions for each push tried off the solution
  int trim = 0;               // percent of the floor the solution does not use made wall
  int refine = 0;             // edits tried on the kept level, each kept when it scores no less
  int seconds = 300;          // for all tries together; past it there is no level rather than
                              // another one, so the same options never give two levels
  std::string measure;        // --measure: the level file to measure instead
};

// One accepted option's bounds, for the usage text and the checks.
struct Bound {
  const char* name;
  int Options::*field;
  int low, high;
};
const std::vector<Bound>& Bounds();

enum class Command { kGenerate, kMeasure, kHelp, kWrong };
// Reads "[--width W] [--height H] ... SEED", "[--max-nodes N] [--trap-nodes N] [--seconds S]
// --measure FILE" (no time bound unless --seconds is given) or "-h"/"--help". On a fault
// (an unknown or repeated option, a value out of range, no seed or two, more boxes than the
// map has room for) returns kWrong with one line in `error`.
Command ParseArguments(int argc, const char* const* argv, Options& options, std::string& error);
std::string Usage();
// The most boxes a map of that size has room for.
int MostBoxes(int width, int height);
// The generator's measure of a proven level: 8 for each push past the lower bound, 4 for each
// distinct trap move, 1 for each doubling of the positions plain A* searched.
int Score(const sokoban::LevelFigures& figures);

struct Level {
  std::vector<std::string> rows;  // the file's lines, the blank first row included
  int pushes = -1;                // the fewest pushes that solve it; -1: no level was made
  sokoban::LevelFigures figures;  // what makes it hard to think through
  int try_number = 0;             // which try gave it, counted from 1
  int edits = 0;                  // refining edits kept
  int score = 0;                  // Score(figures)
  bool out_of_time = false;       // the time bound ended the tries: no level
  bool no_room = false;           // no try's rooms had floor enough for the boxes
};

// Of the tries that the solver proves (with at least `min_pushes`, `min_switches`, `min_excess`
// and `min_traps`, no straight run longer than `max_run` and at most `max_floor` floor squares per
// box), the one with the highest Score; then `refine` random edits of it (a wall made floor or
// floor made wall, a box moved by one square), each kept when the level still counts and scores
// no less. The same options always give the same level,
// byte for byte.
Level Generate(const Options& options);

}  // namespace generator
