// The tic-tac-toe board without a screen: the winning lines and where numbers and signs are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tictactoe {

// A set of cells as bits: bit p stands for cell p (1-9, row by row from the top-left).
using Cells = std::uint16_t;

constexpr Cells Bit(int cell) {
  return static_cast<Cells>(1u << cell);
}

// True when `cells` holds all three cells of a row, a column or a diagonal.
bool HasLine(Cells cells);

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

// Top-left corner of the small cell number, kept 2 pixels off the grid lines.
Point NumberPosition(int cell);
// Top-left corner of a player's sign in the cell.
Point SignPosition(int cell);

// What a line typed at a cell prompt holds: nothing but blanks; a whole number as its first word
// (`number`; the rest of the line is dropped); or a first word that is no whole number.
enum class Entry { kEmpty, kNumber, kNoNumber };
Entry ReadEntry(std::string_view line, std::int32_t& number);

// The board in words, for a screen reader: each cell 1-9 with its sign or "prazno".
std::string BoardText(Cells first, char first_sign, Cells second, char second_sign);

}  // namespace tictactoe
