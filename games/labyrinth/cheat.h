// The cheat prompt shared by the labyrinth and Sokoban: a typed word, its answer on the message
// line.
#pragma once

#include <string_view>

namespace labyrinth {

// The cheat words in the order they are tried; kNoCheat is any other word.
enum class Cheat {
  kNoCheat = 0,
  kZup,         // "zup"
  kBluvotanek,  // "bluvotanek"
  kTesd,        // "tesd"
  kVob,         // "vob"
  kFidrun,      // "fidrun"
  kWune,        // "wune"
  kYHashHash,   // "y##"
  kTrimbel,     // "trimbel"
};

// Reads the typed word on row `row` (the message line), writes the word's answer there with its
// waits and returns the word. `trimbel_answer` is the calling game's own answer to "trimbel";
// `player_row` is what "wune" divides by zero. The caller applies the word's effect.
Cheat CheatPrompt(int row, int player_row, std::string_view trimbel_answer);

// Which word a typed line is: capital letters are made small, nothing is trimmed.
Cheat MatchCheat(std::string_view typed);

}  // namespace labyrinth
