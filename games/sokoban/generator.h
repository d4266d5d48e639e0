// The Sokoban level generator: rooms and corridors from a seed, boxes pulled away from their goals,
// and the solver's fewest pushes as the proof and the measure of each level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace generator {

struct Options {
  std::uint32_t seed = 1;
  int width = 20;             // columns of the map, walls included (the file adds two blank ones)
  int height = 10;            // rows of the map, walls included (the file adds a blank first row)
  int rooms = 2;              // rooms, each joined to the one before by a corridor
  int boxes = 3;              // boxes and as many goals
  int min_pushes = 0;         // a level needing fewer pushes is no result
  int tries = 20;             // levels made; the one needing the most pushes is kept
  int max_nodes = 2'000'000;  // solver positions per try
  int trim = 0;               // percent of the floor the solution does not use made wall
  int seconds = 300;          // for all tries together; past it there is no level rather than
                              // another one, so the same options never give two levels
};

// One accepted option's bounds, for the usage text and the checks.
struct Bound {
  const char* name;
  int Options::*field;
  int low, high;
};
const std::vector<Bound>& Bounds();

// Reads "[--width W] [--height H] ... SEED". On a fault returns false with one line in `error`.
bool ParseArguments(int argc, const char* const* argv, Options& options, std::string& error);
std::string Usage();

struct Level {
  std::vector<std::string> rows;  // the file's lines, the blank first row included
  int pushes = -1;                // the fewest pushes that solve it; -1: no level was made
  int detour = 0;                 // pushes beyond the boxes' own shortest ways to their goals
  int try_number = 0;             // which try gave it, counted from 1
  std::size_t nodes = 0;          // positions the solver expanded to prove it
  bool out_of_time = false;       // the time bound ended the tries: no level
};

// Of the tries that the solver proves, the one with the most pushes, detours counted double.
// The same options always give the same level, byte for byte.
Level Generate(const Options& options);

}  // namespace generator
