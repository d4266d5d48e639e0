// How a proof shares the machine among the searches it runs side by side: their count, which
// divides its memory and threads, and the time kept to give the memory back.
#pragma once

namespace sokoban::prover {

// How many searches a proof runs side by side, each on a thread of its own.
inline constexpr unsigned kSearches = 5;

// The seconds it takes to give back a byte a search kept, with room to spare (about 0.06 s a
// GiB was measured); a search bound by time stops early by that much for what all the searches
// of its proof are likely to keep, so that the proof still ends by its bound.
inline constexpr double kFreeSecondsPerByte = 0.15 / (1 << 30);

}  // namespace sokoban::prover
