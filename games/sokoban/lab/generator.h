// The Sokoban level generator: rooms and corridors from a seed in the shape of a template, boxes
// pulled away from their goals, the solver's proof, and the figures of what makes a level hard to
// think through as its measure; edits of the kept level refine it and clean its outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "games/sokoban/lab/figures.h"
#include "games/sokoban/lab/solver.h"

namespace generator {

// The shape of the rooms and where the goals and boxes go.
enum class Template {
  kRooms,  // rooms of one or two rectangles joined by corridors, a few pillars
  kStore,  // rooms, and a store room with one door that holds every goal
  kTrade,  // two rooms joined by a short corridor, each with half the goals, whose boxes start
           // in the other room
  kHall,   // one room round a block of wall, the goals on one side of it
};

struct Options {
  std::uint32_t seed = 1;
  Template shape = Template::kRooms;
  int width = 20;             // columns of the map, walls included (the file adds three blank ones)
  int height = 10;            // rows of the map, walls included (the file adds two blank ones)
  int rooms = 2;              // rooms, each joined to the one before by a corridor
  int boxes = 3;              // boxes and as many goals
  int min_pushes = 0;         // a level needing fewer pushes is no result
  int max_run = 10;           // nor is one whose solution pushes a box straight further
  int min_switches = 0;       // nor one whose solution switches boxes fewer times
  int min_excess = 0;         // nor one whose fewest pushes exceed their lower bound by less
  int min_traps = 0;          // nor one with fewer distinct trap moves
  int max_floor = 99;         // nor one with more floor squares per box
  int min_positions = 0;      // nor one that plain A* proves in fewer positions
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
// The names of the templates, in the order of Template.
const std::vector<std::string>& TemplateNames();

enum class Command { kGenerate, kMeasure, kHelp, kWrong };
// Reads "[--template NAME] [--width W] [--height H] ... SEED", "[--max-nodes N] [--trap-nodes N]
// [--seconds S] --measure FILE" (no time bound unless --seconds is given) or "-h"/"--help". On a
// fault (an unknown or repeated option, a value out of range, no seed or two, more boxes than the
// map has room for) returns kWrong with one line in `error`.
Command ParseArguments(int argc, const char* const* argv, Options& options, std::string& error);
std::string Usage();
// The most boxes a map of that size has room for.
int MostBoxes(int width, int height);
// The generator's measure of a proven level: 8 for each push past the lower bound, 4 for each
// distinct trap move, 4 for each doubling of the positions plain A* searched.
int Score(const sokoban::LevelFigures& figures);

// What of a level's outline may be noise: wall cells with open squares on three or four sides
// (stubs), walls that stand free of the outline (pillars, each a group of walls touching
// diagonally at least), and plain floor with walls on three sides (notches). Rows and columns
// counted from 0.
struct Outline {
  struct Spot {
    int row, col;
  };
  std::vector<Spot> stubs, notches;
  std::vector<std::vector<Spot>> pillars;
  std::size_t Count() const { return stubs.size() + notches.size() + pillars.size(); }
};
Outline FindOutline(const std::vector<std::string>& rows);
// The rows with walls round every open square and void outside them, cut to them, with a blank
// first row and last row, two blank columns on the left and one on the right: every cell the
// game redraws around the player is in the file. Open squares are what a player or a box can
// stand on.
std::vector<std::string> Frame(const std::vector<std::string>& rows);
// The rows with piece `piece` of `outline` (stubs, then notches, then pillars) taken away: a stub
// or a pillar made floor, a notch made wall; framed again.
std::vector<std::string> WithoutPiece(std::vector<std::string> rows, const Outline& outline,
                                      std::size_t piece);
// Whether a level's figures are no easier than `than`'s: the fewest pushes and the positions
// plain A* searches both at least as many. A piece of outline whose removal leaves the level
// no easier plays no part.
bool NoEasier(const sokoban::LevelFigures& figures, const sokoban::LevelFigures& than);

struct Level {
  std::vector<std::string> rows;  // the file's lines, the blank first row included
  int pushes = -1;                // the fewest pushes that solve it; -1: no level was made
  sokoban::LevelFigures figures;  // what makes it hard to think through
  int try_number = 0;             // which try gave it, counted from 1
  int edits = 0;                  // refining edits kept
  int cleaned = 0;                // pieces of outline taken away as playing no part
  int score = 0;                  // Score(figures)
  bool out_of_time = false;       // the time bound ended the tries: no level
  bool no_room = false;           // no try's rooms had floor enough for the boxes
};

// Of the tries that the solver proves (with at least `min_pushes`, `min_switches`, `min_excess`,
// `min_traps` and `min_positions`, no straight run longer than `max_run`, at most `max_floor`
// floor squares per box and every box pushed by the fixed solution), the one with the highest
// Score; then `refine` random edits of it (a wall made floor or floor made wall, a box, a goal or
// the player moved), each kept when the level still counts, scores no less and its outline has no
// more noise; then every stub, pillar and notch whose removal leaves it counting and no easier is
// removed. The same options always give the same level, byte for byte.
Level Generate(const Options& options);

}  // namespace generator
